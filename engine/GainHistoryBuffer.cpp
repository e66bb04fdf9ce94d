#include "GainHistoryBuffer.h"

#include <cstddef>

namespace
{
inline void advance (std::int32_t& index, std::int32_t size) noexcept
{
    index = index >= size - 1 ? 0 : index + 1;
}
} // namespace

GainHistoryBuffer::GainHistoryBuffer()
    : history (static_cast<std::size_t> (historySize), 1.0f),
      overflow (static_cast<std::size_t> (overflowSize), 1.0f)
{
}

void GainHistoryBuffer::push (float value) noexcept
{
    // The reader is the only other party that changes the flag, and only from a free state to held;
    // so one attempt tells whether a reader holds it, and a failed attempt is never retried.
    auto state = busy.load (std::memory_order_relaxed);

    if (state == held || ! busy.compare_exchange_strong (state, held, std::memory_order_acquire, std::memory_order_relaxed))
    {
        overflowPending = true;
        overflow[static_cast<std::size_t> (overflowWriteIndex)] = value;
        advance (overflowWriteIndex, overflowSize);
        return;
    }

    if (overflowPending)
    {
        for (std::int32_t j = 0; j < overflowWriteIndex; ++j)
        {
            history[static_cast<std::size_t> (writeIndex)] = overflow[static_cast<std::size_t> (j)];
            advance (writeIndex, historySize);
        }

        overflowWriteIndex = 0;
        overflowPending = false;
    }

    history[static_cast<std::size_t> (writeIndex)] = value;
    advance (writeIndex, historySize);

    busy.store (freeWithNewValues, std::memory_order_release);
}

bool GainHistoryBuffer::tryBeginRead() noexcept
{
    auto expected = static_cast<std::uint8_t> (freeWithNewValues);
    return busy.compare_exchange_strong (expected, held, std::memory_order_acquire, std::memory_order_relaxed);
}

void GainHistoryBuffer::endRead() noexcept
{
    readIndex += readStep;

    if (readIndex > historySize - 1)
        readIndex -= historySize;

    busy.store (freeNothingNew, std::memory_order_release);
}

bool GainHistoryBuffer::tryBeginPeek() noexcept
{
    // Either free state will do; the one found is put back at the end, so a peek neither uses up
    // nor invents the news of a push. A push made meanwhile goes to the overflow ring as during a
    // read, and the next push that finds the buffer free moves it and marks it new.
    auto state = busy.load (std::memory_order_relaxed);

    if (state == held || ! busy.compare_exchange_strong (state, held, std::memory_order_acquire, std::memory_order_relaxed))
        return false;

    stateBeforePeek = state;
    return true;
}

void GainHistoryBuffer::endPeek() noexcept
{
    busy.store (stateBeforePeek, std::memory_order_release);
}
