// The UI side of the small LV2 host: the plug-in's X11 UI as a DAW embeds it. The UI that the bundle
// describes (ui:X11UI, its ui:binary) is loaded and made with the host's window as ui:parent, ui:resize
// both ways (the host records and acts on what the UI asks for; the host resizes the UI through the
// UI's own ui:resize), instance-access and data-access to the running instance, urid:map and unmap,
// the options (sample rate, and a scale factor when given) and the idle interface, which the host
// calls from its UI thread. No framework, no toolkit: the window is the caller's.
#pragma once

#include "LV2Host.h"

#include <lv2/data-access/data-access.h>
#include <lv2/ui/ui.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::lv2host
{
class PluginUI
{
public:
    /** What the host does when the UI asks for a new size: usually it resizes the window the UI is
        in. Its result goes back to the UI (0: done). */
    using ResizeHandler = std::function<int (int width, int height)>;

    /** Makes the X11 UI of the plug-in of `instance` inside the X11 window `parentWindow`, on the
        calling thread, which is from then on the host's UI thread for it. ok() says whether the UI
        was made; error() says why not. */
    PluginUI (World& world, Instance& instance, unsigned long parentWindow, ResizeHandler onResizeRequest,
              std::optional<float> scaleFactor = {});
    ~PluginUI();
    PluginUI (const PluginUI&) = delete;
    PluginUI& operator= (const PluginUI&) = delete;

    bool ok() const noexcept { return handle != nullptr; }
    const std::string& error() const noexcept { return failure; }
    const std::string& uri() const noexcept { return uiUri; }

    /** The UI's own X11 window, which the UI put into the parent. */
    unsigned long window() const noexcept { return widget; }

    /** Lets the UI handle its events, as a host does from its UI loop; false when the UI has no idle
        interface or asks to be closed. */
    bool idle();
    bool hasIdleInterface() const noexcept { return idleInterface != nullptr; }

    /** The host resizes the UI through the UI's ui:resize interface; the UI's answer (0: taken), or
        nullopt when the UI offers no such interface. */
    std::optional<int> resize (int width, int height);

    /** Every size the UI asked the host for, in order. */
    std::vector<std::pair<int, int>> resizeRequests() const { return requests; }

private:
    static void writeFunction (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    static int resizeFunction (LV2UI_Feature_Handle handle, int width, int height);
    bool load (World& world, Instance& instance, unsigned long parentWindow, std::optional<float> scaleFactor);

    ResizeHandler resizeHandler;
    std::string failure, uiUri;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    unsigned long widget = 0;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2UI_Resize* uiResize = nullptr;
    std::vector<std::pair<int, int>> requests;

    // What the features point at; they live as long as the UI.
    UridMap* urids = nullptr;
    float rateOption = 0.0f, scaleOption = 1.0f;
    std::vector<LV2_Options_Option> options;
    LV2UI_Resize hostResize {};
    LV2_Extension_Data_Feature dataAccess {};
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;
};
} // namespace vorn2::lv2host
