#include "DefaultSignal.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

namespace vorn2::cli
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// Am - F - C - G, one bar each.
constexpr int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 55, 64 }, { 55, 59, 62 } };
constexpr int bassRoots[4] = { 33, 29, 36, 31 };

/** The library's sine: what the loop has always been made of. */
struct LibrarySine
{
    double operator() (double x) const { return std::sin (x); }
};

// A sine within 1e-15 of the library's for |x| below 1e8, several times cheaper. The argument is reduced
// by pi/2 in three parts: the first two have 27 bits, so that n times each is exact for n below 2^26,
// and the third carries the rest; fdlibm's kernels take it from there. Four at a time, without branches.
// Four-lane values never cross a call (everything using them is inlined), so the calling convention
// the compiler warns about does not arise.
#pragma GCC diagnostic ignored "-Wpsabi"
using Double4 = double __attribute__ ((vector_size (32)));
using Int4 = int64_t __attribute__ ((vector_size (32)));

constexpr double quickSineLargest = 1.0e8;   // n stays below 2^26

[[gnu::always_inline]] inline Double4 quickSine4 (Double4 x)
{
    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double part1 = 0x1.921fb54000000p+0, part2 = 0x1.10b4610000000p-30, part3 = 0x1.a62633145c06ep-58;
    constexpr double shifter = 0x1.8p52;   // adding it rounds to a whole number, kept in the low bits

    const Double4 shifted = x * twoOverPi + shifter;
    const Double4 n = shifted - shifter;
    const Int4 quadrant = (Int4) shifted;

    const Double4 r = ((x - n * part1) - n * part2) - n * part3;
    const Double4 z = r * r;

    const Double4 sine = r + r * z * (-1.66666666666666324348e-01 + z * (8.33333333332248946124e-03 + z * (-1.98412698298579493134e-04
                         + z * (2.75573137070700676789e-06 + z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const Double4 cosine = 1.0 - 0.5 * z + z * z * (4.16666666666666019037e-02 + z * (-1.38888888888741095749e-03 + z * (2.48015872894767294178e-05
                           + z * (-2.75573143513906633035e-07 + z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));

    // Masks made by integer arithmetic alone, which every SIMD set has: all ones where the quadrant is
    // odd, and the sign bit where it is the third or fourth.
    const Int4 odd = 0 - (quadrant & 1);
    const Int4 negative = (quadrant & 2) << 62;
    return (Double4) ((((Int4) cosine & odd) | ((Int4) sine & ~odd)) ^ negative);
}

struct QuickSine
{
    [[gnu::always_inline]] double operator() (double x) const
    {
        if (! (std::abs (x) < quickSineLargest))
            return std::sin (x);
        return quickSine4 (Double4 { x, 0.0, 0.0, 0.0 })[0];
    }

    /** The soft sawtooth's eight harmonics at once; 1/k by multiplication, well within the tolerance. */
    [[gnu::always_inline]] double softSawSum (double phase) const
    {
        const Double4 low = twoPiLow * phase, high = twoPiHigh * phase;
        if (! (std::abs (high[3]) < quickSineLargest))
        {
            double sum = 0.0;
            for (int k = 1; k <= 8; ++k)
                sum += std::sin (twoPi * k * phase) / k;
            return sum;
        }
        const Double4 terms = quickSine4 (low) * Double4 { 1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4 }
                              + quickSine4 (high) * Double4 { 1.0 / 5, 1.0 / 6, 1.0 / 7, 1.0 / 8 };
        return (terms[0] + terms[1]) + (terms[2] + terms[3]);
    }

    // twoPi * k exactly as the library path rounds it.
    inline static const Double4 twoPiLow { twoPi * 1, twoPi * 2, twoPi * 3, twoPi * 4 };
    inline static const Double4 twoPiHigh { twoPi * 5, twoPi * 6, twoPi * 7, twoPi * 8 };
};

/** A band-limited-enough sawtooth from a few harmonics: soft, and free of aliasing at any rate. */
template <class Sine>
[[gnu::always_inline]] inline double softSaw (double phase, Sine sine)
{
    if constexpr (std::is_same_v<Sine, QuickSine>)
        return sine.softSawSum (phase) * 0.55;

    double sum = 0.0;
    for (int k = 1; k <= 8; ++k)
        sum += sine (twoPi * k * phase) / k;
    return sum * 0.55;
}

/** What every channel shares at one sample: kick, bass and hats. */
template <class Sine>
[[gnu::always_inline]] inline double sharedPart (int bar, double beats, double beatPhase, double t, double beatTime, double hatNoise,
                   double samplesPerBeat, double sampleRate, const double* bassHz, Sine sine)
{
    // Kick: a falling sine on every beat.
    const double kickFrequency = 50.0 + 110.0 * std::exp (-beatTime * 30.0);
    const double kick = sine (twoPi * kickFrequency * beatTime) * std::exp (-beatTime * 9.0) * 0.8;

    // Bass: eighth notes on the chord's root.
    const double eighthPhase = beats * 2.0 - std::floor (beats * 2.0);
    const double bassEnvelope = std::exp (-eighthPhase * 3.0);
    const double bass = softSaw (bassHz[bar] * t, sine) * bassEnvelope * 0.22;

    // Hats on the off-beats.
    const double offBeat = beatPhase >= 0.5 ? (beatPhase - 0.5) * samplesPerBeat / sampleRate : 1.0;
    const double hat = hatNoise * std::exp (-offBeat * 60.0) * 0.12;

    return kick + bass + hat;
}

template <class Sine>
[[gnu::always_inline]] inline double channelSample (double shared, const double (&voicesHz)[3][2], int channel, double t, Sine sine)
{
    double pad = 0.0;
    for (int voice = 0; voice < 3; ++voice)
        pad += softSaw (voicesHz[voice][channel] * t, sine);

    return (shared + pad * 0.09) * 0.8;
}
/** What making a stretch of the loop reads. */
struct LoopState
{
    const double* hatNoise;   // one value a sample of the stretch
    int64_t position;         // of the stretch's first sample
    double sampleRate, samplesPerBeat;
    int numChannels;
    const double (*chordHz)[3][2];
    const double* bassHz;
};

// Where the processor has them, the quick sine runs four lanes wide; the library's path is the same
// in every version, as the file is built without fused multiply-adds.
// (Not under the thread sanitizer, whose runtime is not yet there when the version is chosen.)
#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define VORN2_THREAD_SANITIZER 1
 #endif
#endif
#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__)) && ! defined (__SANITIZE_THREAD__) && ! defined (VORN2_THREAD_SANITIZER)
 #define VORN2_WIDEST_SIMD __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VORN2_WIDEST_SIMD
#endif

VORN2_WIDEST_SIMD
void fillLoop (const LoopState& loop, float* const* channels, int from, int to)
{
    // The quick sine differs from the library's by far less than this at the output; where the output's
    // float rounding could fall either way within it, the sample is made again with the library's sine,
    // so that the loop stays the same to the bit.
    constexpr double tolerance = 1.0e-11;

    for (int i = from; i < to; ++i)
    {
        const auto at = loop.position + i;
        const double beats = (double) at / loop.samplesPerBeat;
        const int bar = static_cast<int> (beats / 4.0) % 4;
        const double beatPhase = beats - std::floor (beats);
        const double t = (double) at / loop.sampleRate;
        const double beatTime = beatPhase * loop.samplesPerBeat / loop.sampleRate;
        const double noiseValue = loop.hatNoise[i];

        const double quickShared = sharedPart (bar, beats, beatPhase, t, beatTime, noiseValue, loop.samplesPerBeat, loop.sampleRate, loop.bassHz, QuickSine());
        double exactShared = 0.0;
        bool exactSharedMade = false;

        for (int channel = 0; channel < loop.numChannels; ++channel)
        {
            const double quick = channelSample (quickShared, loop.chordHz[bar], channel, t, QuickSine());

            if (static_cast<float> (quick - tolerance) == static_cast<float> (quick + tolerance))
            {
                channels[channel][i] = static_cast<float> (quick);
                continue;
            }

            if (! exactSharedMade)
            {
                exactShared = sharedPart (bar, beats, beatPhase, t, beatTime, noiseValue, loop.samplesPerBeat, loop.sampleRate, loop.bassHz, LibrarySine());
                exactSharedMade = true;
            }
            channels[channel][i] = static_cast<float> (channelSample (exactShared, loop.chordHz[bar], channel, t, LibrarySine()));
        }
    }
}

} // namespace

/** A few threads that make parts of one block alongside the caller. */
class DefaultSignal::Workers
{
public:
    explicit Workers (int count)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([this, i] { run (i + 1); });
    }

    ~Workers()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            quit = true;
        }
        wake.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    int parts() const { return (int) threads.size() + 1; }

    /** Runs job (part) for every part, the first on the calling thread; returns when all are done. */
    void runAll (const std::function<void (int)>& job)
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            current = &job;
            pending = (int) threads.size();
            ++round;
        }
        wake.notify_all();
        job (0);

        std::unique_lock<std::mutex> hold (lock);
        finished.wait (hold, [this] { return pending == 0; });
        current = nullptr;
    }

private:
    void run (int part)
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> hold (lock);
        for (;;)
        {
            wake.wait (hold, [&] { return quit || round != seen; });
            if (quit)
                return;
            seen = round;
            const auto* job = current;
            hold.unlock();
            (*job) (part);
            hold.lock();
            if (--pending == 0)
                finished.notify_one();
        }
    }

    std::mutex lock;
    std::condition_variable wake, finished;
    const std::function<void (int)>* current = nullptr;
    uint64_t round = 0;
    int pending = 0;
    bool quit = false;
    std::vector<std::thread> threads;
};

DefaultSignal::DefaultSignal (double rate, int channels, double tempoBpm)
    : sampleRate (rate), samplesPerBeat (rate * 60.0 / tempoBpm), numChannels (channels)
{
    for (int bar = 0; bar < 4; ++bar)
    {
        bassHz[bar] = midiToHz (bassRoots[bar]);
        for (int voice = 0; voice < 3; ++voice)
            for (int channel = 0; channel < 2; ++channel)
                chordHz[bar][voice][channel] = midiToHz (chords[bar][voice]) * (channel == 0 ? 0.998 : 1.002);
    }
}

DefaultSignal::~DefaultSignal() = default;

void DefaultSignal::fill (float* const* channels, int numSamples)
{
    // The hats' noise is one sequence; everything else depends on the position alone, so that long
    // blocks are shared out among a few threads (the loop is made as fast as the plug-in takes it).
    hatNoise.resize ((size_t) std::max (0, numSamples));
    for (auto& value : hatNoise)
        value = noise.nextFloat() * 2.0 - 1.0;

    constexpr int shortestShared = 4096;
    if (workers == nullptr && numSamples >= shortestShared)
    {
        const auto cores = (int) std::thread::hardware_concurrency();
        if (cores > 1)
            workers = std::make_unique<Workers> (std::min (cores - 1, 7));
    }

    if (workers == nullptr || numSamples < shortestShared)
    {
        fillRange (channels, 0, numSamples);
    }
    else
    {
        const int parts = workers->parts();
        workers->runAll ([&] (int part)
        {
            fillRange (channels, (int) ((int64_t) numSamples * part / parts), (int) ((int64_t) numSamples * (part + 1) / parts));
        });
    }

    position += numSamples;
}

void DefaultSignal::fillRange (float* const* channels, int from, int to) const
{
    fillLoop ({ hatNoise.data(), position, sampleRate, samplesPerBeat, numChannels, chordHz, bassHz }, channels, from, to);
}

juce::AudioBuffer<float> makeDefaultSignal (double sampleRate, int numChannels, int numSamples, double tempoBpm)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    DefaultSignal (sampleRate, numChannels, tempoBpm).fill (buffer.getArrayOfWritePointers(), numSamples);
    return buffer;
}
} // namespace vorn2::cli
