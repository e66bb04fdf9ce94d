// The stand-in for the Windows mutex and thread-ID calls.
#include <Win32StandIn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace win32 = vorn2::win32;

namespace
{
    TEST (Win32StandIn, MutexIsRecursiveForItsOwnerAndRefusesOthers)
    {
        // The count is compared relative to its earlier value, so the check does not depend on
        // mutexes that other tests in the process left open.
        const int liveBefore = win32::LiveMutexCount();
        win32::MutexHandle mutex = win32::CreateMutex();
        ASSERT_NE (nullptr, mutex);
        EXPECT_EQ (liveBefore + 1, win32::LiveMutexCount());

        // A new mutex has no owner, so releasing it fails.
        EXPECT_FALSE (win32::ReleaseMutex (mutex)) << "not owned yet";
        EXPECT_EQ (win32::kWaitObject0, win32::WaitForSingleObject (mutex, win32::kInfinite));
        // The second wait by the owner succeeds, making the ownership two deep.
        EXPECT_EQ (win32::kWaitObject0, win32::WaitForSingleObject (mutex, win32::kInfinite)) << "the owner may wait again";

        bool otherGotIt = true;
        bool otherReleased = true;
        std::thread other ([&] {
            // The 10 ms timeout makes the other thread give up instead of blocking forever. Its
            // release then fails because it does not own the mutex.
            otherGotIt = win32::WaitForSingleObject (mutex, 10) == win32::kWaitObject0;
            otherReleased = win32::ReleaseMutex (mutex);
        });
        other.join();
        EXPECT_FALSE (otherGotIt);
        EXPECT_FALSE (otherReleased);

        // Two waits need exactly two releases, after which the mutex has no owner again.
        EXPECT_TRUE (win32::ReleaseMutex (mutex));
        EXPECT_TRUE (win32::ReleaseMutex (mutex));
        EXPECT_FALSE (win32::ReleaseMutex (mutex)) << "released as often as taken";

        EXPECT_TRUE (win32::CloseHandle (mutex));
        EXPECT_EQ (liveBefore, win32::LiveMutexCount());
    }

    TEST (Win32StandIn, NullHandlesFailEveryCall)
    {
        EXPECT_EQ (win32::kWaitFailed, win32::WaitForSingleObject (nullptr, win32::kInfinite));
        EXPECT_FALSE (win32::ReleaseMutex (nullptr));
        EXPECT_FALSE (win32::CloseHandle (nullptr));
    }

    TEST (Win32StandIn, CreationFailsWhileSwitchedOff)
    {
        win32::SetMutexCreationFails (true);
        EXPECT_EQ (nullptr, win32::CreateMutex());
        // Creation failure is switched back off straight away, so later tests can create mutexes.
        win32::SetMutexCreationFails (false);
        win32::MutexHandle mutex = win32::CreateMutex();
        EXPECT_NE (nullptr, mutex);
        win32::CloseHandle (mutex);
    }

    TEST (Win32StandIn, SerialisesThreadsAndGivesEachItsOwnId)
    {
        win32::MutexHandle mutex = win32::CreateMutex();
        ASSERT_NE (nullptr, mutex);
        // counter is a plain int, so a lost update would show up as a total below 40000 (4 threads
        // × 10000).
        int counter = 0; // guarded by the mutex only
        std::vector<uint32_t> ids (4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back ([&, t] {
                ids[(size_t) t] = win32::GetCurrentThreadId();
                for (int i = 0; i < 10000; ++i)
                {
                    win32::WaitForSingleObject (mutex, win32::kInfinite);
                    ++counter;
                    win32::ReleaseMutex (mutex);
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ (40000, counter);

        std::set<uint32_t> distinct (ids.begin(), ids.end());
        distinct.insert (win32::GetCurrentThreadId());
        // The four worker IDs plus the main thread's must give five distinct values, and none of
        // them may be 0.
        EXPECT_EQ (5u, distinct.size());
        EXPECT_EQ (0u, distinct.count (0u));
        EXPECT_EQ (win32::GetCurrentThreadId(), win32::GetCurrentThreadId());
        win32::CloseHandle (mutex);
    }
}
