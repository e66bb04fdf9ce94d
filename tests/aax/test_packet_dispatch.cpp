// Packets: the bypass packet's bytes as the host receives them, dispatch order and sharing of
// fields, the instance mutex, and chunk and dispatch calls racing from several threads (run this
// under ThreadSanitizer too).
#include "AAX_CEffectParameters.h"
#include "AAX_CMutex.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_VController.h"
#include "Win32StandIn.h"

#include "test_chunk_record.h"
#include "test_effect_fakehost.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<unsigned char>;

namespace
{
    // Owns a fake host and the sample effect initialised against it. Every effect test below
    // starts from this state.
    struct Hosted
    {
        Hosted()
        {
            // The automation side sends set-value requests back to the effect as updates, so
            // parameter changes take effect. It is set before Initialize.
            host.automation.echoTo = &effect;
            EXPECT_EQ (effect.Initialize (&host), AAX_SUCCESS);
        }

        // Declared before the effect, so the host is built first and destroyed last.
        fakehost::Host host;
        sample::Effect effect;
    };
}

TEST (BypassPacket, first_coefficients_post_the_state_even_unchanged_then_only_changes)
{
    Hosted hosted;

    // The first coefficient pass posts the bypass packet even though nothing has changed since
    // initialisation.
    EXPECT_EQ (hosted.effect.GenerateCoefficients(), AAX_SUCCESS);
    auto posts = hosted.host.controller.TakePosts();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].field, 3);
    // Field 3 is the bypass port, and its initial value posts as four zero bytes.
    EXPECT_EQ (posts[0].bytes, (Bytes { 0x00, 0x00, 0x00, 0x00 }));

    EXPECT_EQ (hosted.effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_TRUE (hosted.host.controller.TakePosts().empty()) << "nothing dirty, nothing posted";

    hosted.effect.SetParameterNormalizedValue (cDefaultMasterBypassID, 1.0);   // host answers with the update
    // The bypass now at 1.0 makes the packet dirty, so this pass posts its new four bytes.
    EXPECT_EQ (hosted.effect.GenerateCoefficients(), AAX_SUCCESS);
    posts = hosted.host.controller.TakePosts();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].field, 3);
    EXPECT_EQ (posts[0].bytes, (Bytes { 0x00, 0x00, 0x80, 0x3F }));

    hosted.effect.SetParameterNormalizedValue ("FlushGain", 0.9);   // not a packet parameter
    EXPECT_EQ (hosted.effect.GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_TRUE (hosted.host.controller.TakePosts().empty());
}

TEST (BypassPacket, failed_post_is_reported_and_the_packet_is_clean)
{
    Hosted hosted;
    // The fake controller answers every post with this error until it is reset.
    hosted.host.controller.postResult = AAX_ERROR_POST_PACKET_FAILED;
    EXPECT_EQ (hosted.effect.GenerateCoefficients(), AAX_ERROR_POST_PACKET_FAILED);
    hosted.host.controller.postResult = AAX_SUCCESS;
    EXPECT_EQ (hosted.effect.GenerateCoefficients(), AAX_SUCCESS);
    // TakePosts has not been called since construction, so this count covers both coefficient
    // passes.
    EXPECT_EQ (hosted.host.controller.TakePosts().size(), 1u);
}

namespace
{
    /** Handlers that record their calls, for dispatcher tests without an effect. */
    struct Recorder
    {
        std::vector<std::string> calls;
        // Set only for Reentrant, which dispatches again through it.
        AAX_CPacketDispatcher* dispatcher = nullptr;
        // Counts Reentrant calls so that only the first one recurses.
        int nested = 0;

        AAX_Result First (AAX_CParamID id, AAX_CFieldPacket& packet)
        {
            // Sizes the packet to four bytes and writes 11, which the test later finds as the
            // posted bytes 11, 0, 0, 0.
            calls.push_back (std::string ("first ") + id);
            *static_cast<int32_t*> (packet.GetPtr (4)) = 11;
            return AAX_SUCCESS;
        }

        AAX_Result Second (AAX_CParamID id, AAX_CFieldPacket& packet)
        {
            calls.push_back (std::string ("second ") + id);
            *static_cast<int32_t*> (packet.GetPtr (4)) = 22;
            return AAX_SUCCESS;
        }

        // Returns an error without sizing the packet, so a post would have nothing to send.
        AAX_Result Failing (AAX_CFieldPacket&)
        {
            calls.push_back ("failing");
            return AAX_ERROR_NULL_OBJECT;
        }

        AAX_Result Reentrant (AAX_CParamID, AAX_CFieldPacket& packet)
        {
            calls.push_back ("reentrant");
            // Marks A dirty and dispatches from inside the handler. The nested call skips this
            // branch because nested is already 1, which stops the recursion.
            if (nested++ == 0)
            {
                dispatcher->SetDirty ("A");
                dispatcher->Dispatch();   // same thread: must not wait for itself
            }
            // Gives the packet one byte so each of the two calls has something to post.
            packet.GetPtr (1);
            return AAX_SUCCESS;
        }
    };

    struct ControllerOnly
    {
        fakehost::Host host;
        // Wraps the fake host declared just above, which is therefore built first.
        AAX_VController controller { &host };
    };
}

TEST (PacketDispatcher, registrations_sharing_a_field_post_it_once_from_the_first_in_identifier_order)
{
    ControllerOnly hostSide;
    Recorder recorder;
    AAX_CPacketDispatcher dispatcher;
    dispatcher.Initialize (&hostSide.controller, nullptr);

    // Registered in the order B then A, both on field 5.
    dispatcher.RegisterPacket ("B", 5, AAX_CPacketHandler<Recorder> (&recorder, &Recorder::Second));
    dispatcher.RegisterPacket ("A", 5, AAX_CPacketHandler<Recorder> (&recorder, &Recorder::First));

    // Handlers run in identifier order, so A's runs first. It posts the shared field's packet and
    // leaves it clean, and B's handler is never called.
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "first A" }));
    auto posts = hostSide.host.controller.TakePosts();
    ASSERT_EQ (posts.size(), 1u);
    EXPECT_EQ (posts[0].field, 5);
    EXPECT_EQ (posts[0].bytes, (Bytes { 11, 0, 0, 0 }));

    recorder.calls.clear();
    // Marking B dirty dirties the field's one packet, so A's handler is the one that runs again.
    EXPECT_EQ (dispatcher.SetDirty ("B"), AAX_SUCCESS);
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "first A" })) << "the shared packet is clean when B is reached";
    EXPECT_EQ (hostSide.host.controller.TakePosts().size(), 1u);

    recorder.calls.clear();
    // Unknown and null identifiers are accepted and mark nothing.
    EXPECT_EQ (dispatcher.SetDirty ("Never registered"), AAX_SUCCESS);
    EXPECT_EQ (dispatcher.SetDirty (nullptr), AAX_SUCCESS);
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_TRUE (hostSide.host.controller.TakePosts().empty());
}

TEST (PacketDispatcher, failing_handler_posts_nothing_and_cleans_its_packet)
{
    ControllerOnly hostSide;
    Recorder recorder;
    AAX_CPacketDispatcher dispatcher;
    dispatcher.Initialize (&hostSide.controller, nullptr);
    dispatcher.RegisterPacket ("F", 1, AAX_CPacketHandler<Recorder> (&recorder, &Recorder::Failing));

    // The handler fails and nothing is posted, but its packet is cleaned anyway, so the second
    // dispatch does not call it again.
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "failing" }));
    EXPECT_TRUE (hostSide.host.controller.TakePosts().empty());

    // the standard handler without an effect to read from fails the same way
    dispatcher.RegisterPacket ("S", 2);
    // The dispatcher was given no effect, so the standard handler for S fails and posts nothing.
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_TRUE (hostSide.host.controller.TakePosts().empty());
}

TEST (PacketDispatcher, dispatch_from_inside_a_handler_does_not_deadlock)
{
    ControllerOnly hostSide;
    Recorder recorder;
    AAX_CPacketDispatcher dispatcher;
    recorder.dispatcher = &dispatcher;
    dispatcher.Initialize (&hostSide.controller, nullptr);
    dispatcher.RegisterPacket ("A", 1, AAX_CPacketHandler<Recorder> (&recorder, &Recorder::Reentrant));

    // The result is two handler calls and two posts: the nested dispatch posts A after the outer
    // handler set it dirty.
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "reentrant", "reentrant" }));
    EXPECT_EQ (hostSide.host.controller.TakePosts().size(), 2u);
    // An owner of 0 means no thread holds the mutex.
    EXPECT_EQ (dispatcher.GetMutex()->GetOwner(), 0u) << "the outer dispatch released the mutex";
}

TEST (PacketDispatcher, without_a_controller_packets_wait)
{
    Recorder recorder;
    AAX_CPacketDispatcher dispatcher;
    dispatcher.RegisterPacket ("A", 1, AAX_CPacketHandler<Recorder> (&recorder, &Recorder::First));
    // Without a controller, Dispatch refuses before any handler runs, which leaves A's packet
    // dirty.
    EXPECT_EQ (dispatcher.Dispatch(), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE (recorder.calls.empty());

    ControllerOnly hostSide;
    dispatcher.Initialize (&hostSide.controller, nullptr);
    // Once a controller is present, the still-dirty packet is posted.
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (hostSide.host.controller.TakePosts().size(), 1u);
}

TEST (PacketDispatcher, packet_buffer_sizes)
{
    // A new packet starts dirty with no buffer.
    AAX_CFieldPacket packet (3);
    EXPECT_TRUE (packet.IsDirty());
    EXPECT_EQ (packet.GetSize(), 0u);
    // GetPtr (0) throws std::out_of_range rather than giving a zero-size buffer.
    EXPECT_THROW (packet.GetPtr (0), std::out_of_range);
    // Asking for 12 bytes sizes the buffer to 12 and zero-fills it.
    auto* bytes = static_cast<unsigned char*> (packet.GetPtr (12));
    EXPECT_EQ (Bytes (bytes, bytes + 12), Bytes (12, 0));
    EXPECT_EQ (packet.GetSize(), 12u);
}

//==============================================================================
TEST (OwnerMutex, records_its_owner_and_does_not_count_a_second_lock_on_the_same_thread)
{
    auto mutex = AAX_COwnerMutex::Create();
    ASSERT_NE (mutex, nullptr);
    EXPECT_EQ (mutex->GetOwner(), 0u);

    // The first Lock on a thread returns true and records that thread's ID as owner. A further
    // Lock from the owner returns false and is not counted.
    EXPECT_TRUE (mutex->Lock());
    EXPECT_EQ (mutex->GetOwner(), vorn2::win32::GetCurrentThreadId());
    EXPECT_FALSE (mutex->Lock());

    std::atomic<bool> otherGotIt { false };
    std::thread other ([&]
    {
        mutex->Unlock();   // not the owner: nothing happens
        otherGotIt = mutex->Lock();
        mutex->Unlock();
    });

    // Gives the other thread 20 ms to block in Lock. The check can only show that it has not got
    // the mutex yet.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (otherGotIt.load()) << "the other thread waits";
    EXPECT_EQ (mutex->GetOwner(), vorn2::win32::GetCurrentThreadId());
    // This release lets the waiting thread's Lock succeed. After that thread unlocks, the owner is
    // 0 again.
    mutex->Unlock();   // one unlock releases it: the second Lock counted nothing
    other.join();
    EXPECT_TRUE (otherGotIt.load());
    EXPECT_EQ (mutex->GetOwner(), 0u);
}

TEST (OwnerMutex, a_refused_mutex_leaves_the_dispatcher_running_unlocked)
{
    // Mutex creation fails from here until it is switched back, which covers both the direct
    // Create and the dispatcher's constructor.
    vorn2::win32::SetMutexCreationFails (true);
    auto mutex = AAX_COwnerMutex::Create();
    ControllerOnly hostSide;
    Recorder recorder;
    AAX_CPacketDispatcher dispatcher;
    // Switched back before Initialize, so only construction saw the failure.
    vorn2::win32::SetMutexCreationFails (false);

    EXPECT_EQ (mutex, nullptr);
    // The dispatcher keeps a null mutex and still dispatches and posts.
    EXPECT_EQ (dispatcher.GetMutex(), nullptr);
    dispatcher.Initialize (&hostSide.controller, nullptr);
    dispatcher.RegisterPacket ("A", 1, AAX_CPacketHandler<Recorder> (&recorder, &Recorder::First));
    EXPECT_EQ (dispatcher.Dispatch(), AAX_SUCCESS);
    EXPECT_EQ (hostSide.host.controller.TakePosts().size(), 1u);
}

TEST (OwnerMutex, every_mutex_is_closed_with_its_effect)
{
    // Counts the live mutexes first, so the check holds whatever earlier tests left open.
    const int before = vorn2::win32::LiveMutexCount();
    {
        Hosted hosted;
        // Each Hosted effect holds exactly one mutex, which is closed when the effect is
        // destroyed.
        EXPECT_EQ (vorn2::win32::LiveMutexCount(), before + 1);
    }
    EXPECT_EQ (vorn2::win32::LiveMutexCount(), before);
}

//==============================================================================
TEST (Concurrency, chunk_and_dispatch_calls_from_several_threads)
{
    Hosted hosted;
    auto& effect = hosted.effect;
    constexpr int kRounds = 300;
    std::atomic<int> failures { 0 };

    uint32_t size = 0;
    // The saving thread compares every later chunk size against this one, so the size must stay
    // constant while other threads run.
    ASSERT_EQ (effect.GetChunkSize (0x656C636Bu, &size), AAX_SUCCESS);
    chunktest::Record saved (size);
    // The chunk ID is set in the record before GetChunk fills it.
    saved.Get()->fChunkID = 0x656C636Bu;
    ASSERT_EQ (effect.GetChunk (0x656C636Bu, saved.Get()), AAX_SUCCESS);

    std::vector<std::thread> threads;

    threads.emplace_back ([&]   // the host saving the project
    {
        for (int i = 0; i < kRounds; ++i)
        {
            uint32_t n = 0;
            // A size that differs from the first one counts as a failure, as does any answer other
            // than success.
            if (effect.GetChunkSize (0x656C636Bu, &n) != AAX_SUCCESS || n != size)
                ++failures;
            chunktest::Record record (n);
            if (effect.GetChunk (0x656C636Bu, record.Get()) != AAX_SUCCESS)
                ++failures;
        }
    });

    threads.emplace_back ([&]   // the host comparing and restoring
    {
        for (int i = 0; i < kRounds; ++i)
        {
            AAX_CBoolean equal = 0;
            // Compares against the saved chunk and then restores it, racing with the saving and
            // automation threads.
            if (effect.CompareActiveChunk (saved.Get(), &equal) != AAX_SUCCESS)
                ++failures;
            if (effect.SetChunk (0x656C636Bu, saved.Get()) != AAX_SUCCESS)
                ++failures;
        }
    });

    threads.emplace_back ([&]   // automation of the bypass and coefficients for the audio side
    {
        for (int i = 0; i < kRounds; ++i)
        {
            // Odd rounds set the bypass to 1.0 and even rounds to 0.0, so each round after the
            // first flips it.
            effect.UpdateParameterNormalizedValue (cDefaultMasterBypassID, (i % 2) ? 1.0 : 0.0, AAX_eUpdateSource_Unspecified);
            effect.GenerateCoefficients();
            int32_t changes = 0;
            effect.GetNumberOfChanges (&changes);
        }
    });

    threads.emplace_back ([&]
    {
        for (int i = 0; i < kRounds; ++i)
        {
            effect.GenerateCoefficients();
            // Reads the mutex owner while other threads lock it, so ThreadSanitizer sees that
            // access too.
            hosted.effect.Dispatcher().GetMutex()->GetOwner();
        }
    });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);

    int32_t changes = 0;
    effect.GetNumberOfChanges (&changes);
    // Of the 300 rounds, the first may set the bypass it already has, so at least 299 changes are
    // expected.
    EXPECT_GE (changes, kRounds - 1);

    // every post is a whole bypass value
    for (const auto& post : hosted.host.controller.TakePosts())
    {
        // Each post is on the bypass field and carries exactly one of the two values seen in the
        // first test, never a mix of bytes from both.
        EXPECT_EQ (post.field, 3);
        EXPECT_TRUE (post.bytes == (Bytes { 0, 0, 0, 0 }) || post.bytes == (Bytes { 0, 0, 0x80, 0x3F }));
    }
}
