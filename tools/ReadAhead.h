#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn2::cli
{
/** Makes the render's input (read from a file or a stream, or made by the loop) ahead of the module on
    one thread of its own, into a bounded queue of stretches: memory stays the same whatever the length,
    and a slow source never waits on the module nor the module on a fast one. */
class ReadAhead
{
public:
    /** Fills up to numSamples samples of each channel; answers how many it made, fewer only at the end. */
    using Source = std::function<int (float* const* into, int numSamples)>;

    /** Asks the source for stretches of `stretchFrames` (the last one shorter) up to `totalFrames` in
        all, keeping at most `depth` of them made ahead. */
    ReadAhead (Source source, int channels, int stretchFrames, int64_t totalFrames, int depth = 3);

    /** Stops the thread, ending a wait of its source on a stream. */
    ~ReadAhead();

    ReadAhead (const ReadAhead&) = delete;
    ReadAhead& operator= (const ReadAhead&) = delete;

    /** Hands over the next stretch, which must be numSamples long (or shorter at the end of the input);
        answers its length. A stretch of another length is a RunError, and so is whatever the source threw
        (thrown here again). */
    int read (float* const* into, int numSamples);

private:
    struct Stretch
    {
        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
        int frames = 0;
        bool last = false;
        std::exception_ptr failure;
    };

    void run();

    Source source;
    const int stretchFrames;
    const int64_t totalFrames;
    std::vector<Stretch> stretches;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Stretch*> empty;
    std::deque<Stretch*> made;
    bool stopping = false, finished = false, inSource = false;
    std::thread reader;   // last: started once everything it uses is there
};
} // namespace vorn2::cli
