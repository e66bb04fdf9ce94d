#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn2::cli
{
/** Writes the render's output (encoding and writing it out) behind the module, on one thread of its
    own: finished stretches are handed over into a fixed ring of buffers made once, and the module waits
    only when every buffer of the ring is still to be written. Memory stays the same whatever the
    length. The first failure of the sink stops the writing; it is thrown again to the module's side at
    its next hand-over or at finish(). */
class WriteBehind
{
public:
    /** Writes numSamples samples of each channel (at most a stretch); throws to fail. */
    using Sink = std::function<void (const float* const* from, int numSamples)>;

    /** Takes stretches of at most `stretchFrames` samples of `channels` channels, keeping at most
        `depth` of them waiting to be written. */
    WriteBehind (Sink sink, int channels, int stretchFrames, int depth = 3);

    /** Stops the thread; what was handed over and not yet written is dropped. A sink waiting on a
        stream (a pipe nobody reads) is woken to end. */
    ~WriteBehind();

    WriteBehind (const WriteBehind&) = delete;
    WriteBehind& operator= (const WriteBehind&) = delete;

    /** Hands a stretch over (copied): returns at once while the ring has room, else waits for a buffer
        to be written. Throws what the sink threw, once it failed, and a RunError for a stretch longer
        than the buffers. */
    void write (const float* const* from, int numSamples);

    /** Waits until everything handed over is written; throws what the sink threw. */
    void finish();

private:
    struct Stretch
    {
        std::vector<std::vector<float>> channels;
        std::vector<const float*> pointers;
        int frames = 0;
    };

    void run();

    Sink sink;
    const int stretchFrames;
    std::vector<Stretch> stretches;
    std::mutex lock;
    std::condition_variable changed;
    uint64_t handedOver = 0, written = 0;   // stretches; the ring holds those in between, in order
    std::exception_ptr failure;
    bool stopping = false, inSink = false;
    std::thread writer;   // last: started once everything it uses is there
};
} // namespace vorn2::cli
