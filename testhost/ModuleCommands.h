// The three things the `vorn2` command does with the real module, without the framework: render a
// signal through it, check its registration against the product's external interfaces, and show its
// window in a real X11 window of the host. The command supplies signals, files and pictures.
#pragma once

#include "ModuleRender.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace vorn2::testhost
{
    /** One render through the module, as `vorn2 render` asks for it. */
    struct ModuleRenderJob
    {
        std::string modulePath;
        int channels = 2;                       // 1 or 2: the component used
        double sampleRate = 48000.0;
        int blockSize = 512;
        double tempo = 120.0;
        bool playing = true;
        bool bypass = false;                    // the host bypass, on for the whole render
        std::vector<std::pair<std::string, double>> settings;   // parameter ID, normalised value
        const std::vector<uint8_t>* stateIn = nullptr;          // a state file's bytes, restored before the settings
        bool wantStateOut = false;
        std::function<void (int64_t)> progress; // told the frames rendered so far after each block, if set
    };

    struct ModuleRenderResult
    {
        bool ok = false;
        std::string error;                      // one line when not ok
        std::vector<uint8_t> stateOut;          // the state file's bytes when asked for
        double processingSeconds = 0.0;         // time spent in the module's process procedure
        double startSeconds = 0.0;              // from the call to the first block: module, instance, state, settings
        /** Every parameter's normalised value as the blocks met it (state restored, settings made). */
        std::vector<std::pair<std::string, double>> parameters;
        /** The module took the state given in job.stateIn without a change to its own: its state is
            what it was before, and not what the state file holds. */
        bool stateIgnored = false;
    };

    /** Where a streamed render takes its input and leaves its output, a stretch of blocks at a time
        (renderStretchFrames samples, the last one shorter). Each answers false with a one-line reason in
        `error` to stop the render. `read` may lower numSamples to what the input still held: the render
        then ends after those samples. */
    struct ModuleRenderStream
    {
        std::function<bool (float* const* input, int& numSamples, std::string& error)> read;
        std::function<bool (const float* const* output, int numSamples, std::string& error)> write;
    };

    /** Start-up, registration, one instance (initialised, private data reset), state restored, settings
        through host automation, bypass, then every block through the native process procedure with the
        coefficients generated before it; the state saved; the instance released; the live count checked
        to be 0 before shut-down and no host reference left. input and output hold job.channels channels
        of numSamples samples (they may be the same buffers). */
    ModuleRenderResult renderWithModule (const ModuleRenderJob& job, const float* const* input, float* const* output, int64_t numSamples);

    /** The same render, streamed: at most numSamples samples are read from the stream, processed and
        written to it, with memory that does not grow with the length. */
    ModuleRenderResult renderWithModule (const ModuleRenderJob& job, int64_t numSamples, const ModuleRenderStream& stream);

    /** The samples a streamed render reads and writes at a time for a block size: whole blocks, about 64k. */
    int renderStretchFrames (int blockSize);

    /** Loads the module, checks its registration and one instance against the product's external
        interfaces and prints one "ok"/"MISMATCH" line per check to out. Answers the number of mismatches
        (0: all match); a module that cannot be loaded or registered answers 1 after one line on err. */
    int checkModuleAgainstExternalInterfaces (const std::string& modulePath, std::ostream& out, std::ostream& err);

    //==============================================================================
    /** The host's own top-level X11 window, into which a module puts its editor. Its contents live
        off screen as well (the Composite extension's redirection), so that the whole window can be read
        even where it is larger than the screen. From the first window on, an X error on the host's own
        connection is kept for the call that made it; one on any other connection of the process (the
        module's) goes to the handler the process had installed before (a test program's, which
        records it), or, where there was none, is reported in one line and passed over; a lost
        connection ends the process with one line and exit code 1. */
    class HostWindowX11
    {
    public:
        HostWindowX11 (int width, int height, const char* title);
        ~HostWindowX11();

        HostWindowX11 (const HostWindowX11&) = delete;
        HostWindowX11& operator= (const HostWindowX11&) = delete;

        bool IsOpen() const noexcept { return mDisplay != nullptr; }
        /** The X11 window ID, handed to the module as the native window of the view container. */
        unsigned long WindowID() const noexcept { return mWindow; }
        void Resize (int width, int height);
        /** Windows the module has put into this one. */
        unsigned int Children() const;
        /** Handles the window's own events; false once the user closed it. */
        bool Poll();
        /** Whether every pixel of the window has been drawn since it last changed size (true where the
            server cannot tell). Poll() collects what was drawn. */
        bool DrawnWhole() const;
        /** The whole window's pixels, 0xAARRGGBB row by row, however much of it the screen shows;
            empty, with `error` saying why, when they cannot be read. */
        std::vector<uint32_t> Capture (int& width, int& height, std::string& error) const;

    private:
        void* mDisplay = nullptr;
        unsigned long mWindow = 0;
        unsigned long mDeleteAtom = 0;
        bool mClosed = false;
        bool mOffScreenCopy = false;   // the server keeps the window's contents in a pixmap of its own
        unsigned long mDamage = 0;     // the server's record of drawing into the window (Damage extension)
        int mDamageEventBase = 0;
        void* mDrawn = nullptr;        // the region drawn since the last resize
    };

    /** The host's view container for one window: type HWND (3) with the X11 window ID as the native
        window; size requests may come from any thread (the module's message thread among them) and are
        kept for the host, which applies them to its window on its own thread. */
    class HostViewContainer : public AAX_IACFViewContainer_V2, public HostObject
    {
    public:
        explicit HostViewContainer (unsigned long window);
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        int32_t ACFMETHODCALLTYPE GetType() override;
        void* ACFMETHODCALLTYPE GetPtr() override;
        AAX_Result ACFMETHODCALLTYPE GetModifiers (uint32_t* oModifiers) override;
        AAX_Result ACFMETHODCALLTYPE SetViewSize (const AAX_Point& iSize) override;
        AAX_Result ACFMETHODCALLTYPE HandleParameterMouseDown (AAX_CParamID iParamID, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleParameterMouseDrag (AAX_CParamID iParamID, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleParameterMouseUp (AAX_CParamID iParamID, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseDown (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseDrag (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;
        AAX_Result ACFMETHODCALLTYPE HandleMultipleParametersMouseUp (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;

        /** Every size the module asked for, in order. */
        std::vector<AAX_Point> Requests() const;

    private:
        unsigned long mWindow;
        mutable std::mutex mLock;
        std::vector<AAX_Point> mRequests;
    };

    /** `vorn2 show` through the module: the editor in a host window while audio runs in real time. */
    struct ModuleShowJob
    {
        std::string modulePath;
        double sampleRate = 48000.0;
        double seconds = -1.0;                  // negative: until the window is closed
        std::vector<std::pair<std::string, double>> settings;   // parameter ID, normalised value
        const float* const* loop = nullptr;     // a stereo signal played in a loop while the window shows
        int loopSamples = 0;
        bool capture = false;                   // read the window's pixels before closing it
    };

    struct ModuleShowResult
    {
        bool ok = false;
        std::string error;
        int width = 0, height = 0;              // the editor's size as the module reported it
        std::vector<AAX_Point> sizeRequests;    // every SetViewSize of the module
        std::vector<uint32_t> pixels;           // the window's picture when asked for (0xAARRGGBB)
        int pictureWidth = 0, pictureHeight = 0;
    };

    ModuleShowResult showWithModule (const ModuleShowJob& job);
}
