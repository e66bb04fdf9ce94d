// Run-time host-interface wrappers: each operation forwards to the host interface version that carries
// it, or answers its fallback when the host lacks that version; references are balanced afterwards.
#include <AAX_CString.h>
#include <AAX_Errors.h>
#include <AAX_IPageTable.h>
#include <AAX_Init.h>
#include <AAX_UIDs.h>
#include <AAX_VAutomationDelegate.h>
#include <AAX_VController.h>
#include <AAX_VHostProcessorDelegate.h>
#include <AAX_VHostServices.h>
#include <AAX_VPageTable.h>
#include <AAX_VPrivateDataAccess.h>
#include <AAX_VTransport.h>
#include <AAX_VViewContainer.h>
#include <FakeHost.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorn2::testhost;

namespace
{
    // Empty list. Comparing OutstandingReferences against it passes only when every reference
    // taken from the host was released.
    const std::vector<std::string> kBalanced;

    /** One operation of a wrapper: the host interface version it needs, its fallback, and a call. */
    template <class Wrapper>
    struct Op
    {
        // Printed with the offered version when a check fails.
        const char* name;
        // Lowest offered interface version at which the operation reaches the host and answers the
        // host's 0.
        int version;
        // What the wrapper answers when that version is missing, such as -20004 or -20009 in the
        // tables below.
        AAX_Result fallback;
        // Performs the operation on the wrapper. Its arguments are fixed inside the lambda, so one
        // table serves every offered version.
        std::function<AAX_Result (Wrapper&)> call;
    };

    /** Calls every operation over hosts offering versions 0 to maxVersion; each answers the host's 0
        when its version is offered and its fallback otherwise. */
    template <class Wrapper>
    void checkForwardingTable (int maxVersion, const std::function<void (HostConfig&, int)>& offer,
                               const std::function<std::unique_ptr<Wrapper> (HostSession&)>& make,
                               const std::vector<Op<Wrapper>>& ops)
    {
        // Each offered version gets a fresh session, so neither host calls nor reference counts
        // carry over from one version to the next.
        for (int offered = 0; offered <= maxVersion; ++offered)
        {
            HostConfig config;
            // Writes the version into whichever HostConfig field the wrapper depends on, or, for
            // the automation delegate, turns the whole interface on or off.
            offer (config, offered);
            HostSession session (config);
            {
                // The inner block destroys the wrapper before references are counted, so the check
                // covers what its destructor releases.
                auto wrapper = make (session);
                // Example: with version 2 offered, an op of version 2 must answer 0 and one of
                // version 3 must answer its fallback.
                for (const auto& op : ops)
                    EXPECT_EQ (op.version <= offered ? AAX_Result (0) : op.fallback, op.call (*wrapper))
                        << op.name << " with version " << offered << " offered";
            }
            // An empty list means the wrapper released everything it took for this version. Any
            // entry left names a reference still held.
            EXPECT_EQ (kBalanced, session.OutstandingReferences()) << "version " << offered;
        }
    }

    //==============================================================================
    TEST (ControllerWrapper, ForwardsEachOperationToTheVersionThatCarriesIt)
    {
        using C = AAX_VController;
        // Outputs shared by reference among the lambdas. Only return codes are checked here, so
        // their contents are never read.
        AAX_CString text;
        AAX_CSampleRate rate;
        AAX_EStemFormat format;
        int32_t samples;
        AAX_CPropertyValue cycles;
        AAX_CTimeOfDay tod;
        float meter;
        uint32_t count;
        AAX_CBoolean flag;
        AAX_CTransportCounter stamp;
        AAX_CTargetPlatform platform;
        // The same which is passed by value to GetCycleCount and by address to SetCycleCount with
        // a count of 1.
        AAX_EProperty which = AAX_eProperty_NoID;
        // Version-1 operations fall back to -20004, while those needing versions 2 or 3 fall back
        // to -20009.
        const std::vector<Op<C>> ops = {
            { "GetEffectID", 1, -20004, [&] (C& c) { return c.GetEffectID (&text); } },
            { "GetSampleRate", 1, -20004, [&] (C& c) { return c.GetSampleRate (&rate); } },
            { "GetInputStemFormat", 1, -20004, [&] (C& c) { return c.GetInputStemFormat (&format); } },
            { "GetOutputStemFormat", 1, -20004, [&] (C& c) { return c.GetOutputStemFormat (&format); } },
            { "GetSignalLatency", 1, -20004, [&] (C& c) { return c.GetSignalLatency (&samples); } },
            { "GetCycleCount", 1, -20004, [&] (C& c) { return c.GetCycleCount (which, &cycles); } },
            { "GetTODLocation", 1, -20004, [&] (C& c) { return c.GetTODLocation (&tod); } },
            { "SetSignalLatency", 1, -20004, [&] (C& c) { return c.SetSignalLatency (64); } },
            { "SetCycleCount", 1, -20004, [&] (C& c) { return c.SetCycleCount (&which, &cycles, 1); } },
            { "PostPacket", 1, -20004, [&] (C& c) { return c.PostPacket (3, &samples, 4); } },
            { "SendNotification", 2, -20009, [&] (C& c) { return c.SendNotification (0x41535076); } },
            { "SendNotification+data", 2, -20009, [&] (C& c) { return c.SendNotification (1, &samples, 4); } },
            { "GetCurrentMeterValue", 1, -20004, [&] (C& c) { return c.GetCurrentMeterValue (1, &meter); } },
            { "GetMeterPeakValue", 1, -20004, [&] (C& c) { return c.GetMeterPeakValue (1, &meter); } },
            { "ClearMeterPeakValue", 1, -20004, [&] (C& c) { return c.ClearMeterPeakValue (1); } },
            { "GetMeterCount", 1, -20004, [&] (C& c) { return c.GetMeterCount (&count); } },
            { "GetMeterClipped", 1, -20004, [&] (C& c) { return c.GetMeterClipped (1, &flag); } },
            { "ClearMeterClipped", 1, -20004, [&] (C& c) { return c.ClearMeterClipped (1); } },
            { "GetHybridSignalLatency", 2, -20009, [&] (C& c) { return c.GetHybridSignalLatency (&samples); } },
            { "GetCurrentAutomationTimestamp", 2, -20009, [&] (C& c) { return c.GetCurrentAutomationTimestamp (&stamp); } },
            { "GetHostName", 2, -20009, [&] (C& c) { return c.GetHostName (&text); } },
            { "GetPlugInTargetPlatform", 3, -20009, [&] (C& c) { return c.GetPlugInTargetPlatform (&platform); } },
            { "GetIsAudioSuite", 3, -20009, [&] (C& c) { return c.GetIsAudioSuite (&flag); } },
        };
        // Offers controller versions 0 through 3, so every operation is seen both reaching the
        // host and falling back.
        checkForwardingTable<C> (3, [] (HostConfig& c, int v) { c.controllerVersion = v; },
                                 [] (HostSession& s) { return std::make_unique<C> (s.HostUnknown()); }, ops);
    }

    // Values cross in both directions: the host's sample rate comes back out, and a packet's field
    // index and four bytes reach the host unchanged.
    TEST (ControllerWrapper, ForwardsArgumentsAndTheHostsAnswers)
    {
        HostSession session;
        session.Controller().sampleRate = 44100.0;
        AAX_VController controller (session.HostUnknown());
        AAX_CSampleRate rate = 0;
        EXPECT_EQ (0, controller.GetSampleRate (&rate));
        EXPECT_EQ (44100.0, rate);
        const uint8_t payload[4] = { 0, 0, 0x80, 0x3F };
        EXPECT_EQ (0, controller.PostPacket (3, payload, 4));
        ASSERT_EQ (1u, session.Controller().packets.size());
        EXPECT_EQ (3, session.Controller().packets[0].field);
        EXPECT_EQ (std::vector<uint8_t> (payload, payload + 4), session.Controller().packets[0].bytes);
        // The one-argument SendNotification reaches the host as the data form with no data and
        // size 0, as the recorded call text shows.
        EXPECT_EQ (0, controller.SendNotification (7));
        EXPECT_EQ ("SendNotification(7,0)", session.Controller().calls.back()) << "no data and size 0";
    }

    // With no host interface, each call answers its fallback and the table copy is null. Some
    // outputs are still written: the automation timestamp and the AudioSuite flag both become 0.
    TEST (ControllerWrapper, OverANullUnknownAnswersFallbacksAndWritesDefinedOutputs)
    {
        AAX_VController controller (nullptr);
        AAX_CSampleRate rate = 0;
        EXPECT_EQ (-20004, controller.GetSampleRate (&rate));
        AAX_CString name;
        EXPECT_EQ (-20009, controller.GetHostName (&name));
        EXPECT_EQ (nullptr, controller.CreateTableCopyForEffect (1, 2, 3, 1));
        AAX_CTransportCounter stamp = 1234;
        EXPECT_EQ (-20009, controller.GetCurrentAutomationTimestamp (&stamp));
        EXPECT_EQ (0, stamp);
        AAX_CBoolean isAudioSuite = 7; // the framework reads this whatever the answer
        EXPECT_EQ (-20009, controller.GetIsAudioSuite (&isAudioSuite));
        // The flag is cleared to 0 even though the call failed, overwriting the 7 put there
        // beforehand.
        EXPECT_EQ (0, isAudioSuite);
    }

    // The default session offers a controller version that carries GetIsAudioSuite, so the host's
    // flag of 1 comes back with answer 0.
    TEST (ControllerWrapper, AnswersTheHostsAudioSuiteFlagWithVersion3)
    {
        HostSession session;
        session.Controller().isAudioSuite = 1;
        AAX_VController controller (session.HostUnknown());
        AAX_CBoolean isAudioSuite = 0;
        EXPECT_EQ (0, controller.GetIsAudioSuite (&isAudioSuite));
        EXPECT_EQ (1, isAudioSuite);
    }

    // One host setup for copying a page table: the page-table controller version, the factory
    // state, the host's answer, whether a wrapped table is expected, and the recorded host call.
    struct TableCopyCase
    {
        const char* name;
        int pageTableControllerVersion;
        // Factory state used in this file: present, absent or answersNull.
        HostConfig::Factory factory;
        // Stored as the fake controller's tableCopyResult, the answer its table copy gives.
        AAX_Result hostAnswer;
        bool wrapped;
        const char* hostCall; // what the page-table controller saw, or "" when it was not called
    };

    // Lets gtest print a case as its name in failure messages.
    void PrintTo (const TableCopyCase& c, std::ostream* os) { *os << c.name; }

    class ControllerTableCopies : public ::testing::TestWithParam<TableCopyCase> {};

    // A table comes back only when a page-table controller is offered, a factory exists and the
    // host answers 0. References balance in every case.
    TEST_P (ControllerTableCopies, WrapAFilledTableOnlyAndReleaseTheRawOne)
    {
        const auto& c = GetParam();
        HostConfig config;
        config.pageTableControllerVersion = c.pageTableControllerVersion;
        config.factory = c.factory;
        HostSession session (config);
        session.Controller().tableCopyResult = c.hostAnswer;
        {
            AAX_VController controller (session.HostUnknown());
            // The unique_ptr owns the returned table, so leaving the block deletes it and releases
            // what it held.
            std::unique_ptr<AAX_IPageTable> table (controller.CreateTableCopyForEffect (1, 2, 3, 1));
            EXPECT_EQ (c.wrapped, table != nullptr);
            const auto& calls = session.Controller().calls;
            // An empty hostCall means the page-table controller was never called, as when version
            // 0 is offered.
            if (std::string (c.hostCall).empty())
                EXPECT_TRUE (calls.empty());
            else
                ASSERT_EQ (std::vector<std::string> { c.hostCall }, calls);

            // A wrapped table works: one InsertPage on the copy makes its page count 1.
            if (table != nullptr)
            {
                EXPECT_EQ (0, table->InsertPage (0));
                int32_t pages = 0;
                EXPECT_EQ (0, table->GetNumPages (pages));
                EXPECT_EQ (1, pages);
            }
            // Copying from a layout file also needs page-table controller version 2. In the "only
            // version 1" case the effect copy is wrapped but this one is null.
            std::unique_ptr<AAX_IPageTable> fromFile (controller.CreateTableCopyForLayoutFromFile ("t.xml", AAX_eTextEncoding_UTF8, "L", 1));
            EXPECT_EQ (c.wrapped && c.pageTableControllerVersion >= 2, fromFile != nullptr);
        }
        // Both tables and the controller were destroyed at the end of the block above.
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    // With no factory, the host is still called but receives a null table. With a refusing host,
    // the created table is not wrapped. With version 0, nothing is called.
    INSTANTIATE_TEST_SUITE_P (Table, ControllerTableCopies, ::testing::Values (
        TableCopyCase { "filled", 2, HostConfig::Factory::present, 0, true, "CopyTableForEffect(table)" },
        TableCopyCase { "host refuses", 2, HostConfig::Factory::present, -20009, false, "CopyTableForEffect(table)" },
        TableCopyCase { "no factory", 2, HostConfig::Factory::absent, 0, false, "CopyTableForEffect(null)" },
        TableCopyCase { "only version 1", 1, HostConfig::Factory::present, 0, true, "CopyTableForEffect(table)" },
        TableCopyCase { "no page-table controller", 0, HostConfig::Factory::present, 0, false, "" }));

    //==============================================================================
    TEST (TransportWrapper, ForwardsEachOperationToTheVersionThatCarriesIt)
    {
        using T = AAX_VTransport;
        // Outputs only. As in the controller table, only return codes are checked.
        double tempo;
        int32_t n, d, i32;
        bool b;
        int64_t i64, a64, b64;
        uint32_t u32;
        AAX_EFrameRate rate;
        AAX_EFeetFramesRate feet;
        // Version-1 getters fall back to -20004, while version-2 and version-3 getters fall back
        // to -20009.
        const std::vector<Op<T>> ops = {
            { "GetCurrentTempo", 1, -20004, [&] (T& t) { return t.GetCurrentTempo (&tempo); } },
            { "GetCurrentMeter", 1, -20004, [&] (T& t) { return t.GetCurrentMeter (&n, &d); } },
            { "IsTransportPlaying", 1, -20004, [&] (T& t) { return t.IsTransportPlaying (&b); } },
            { "GetCurrentTickPosition", 1, -20004, [&] (T& t) { return t.GetCurrentTickPosition (&i64); } },
            { "GetCurrentLoopPosition", 1, -20004, [&] (T& t) { return t.GetCurrentLoopPosition (&b, &a64, &b64); } },
            { "GetCurrentNativeSampleLocation", 1, -20004, [&] (T& t) { return t.GetCurrentNativeSampleLocation (&i64); } },
            { "GetCustomTickPosition", 1, -20004, [&] (T& t) { return t.GetCustomTickPosition (&i64, 10); } },
            { "GetBarBeatPosition", 1, -20004, [&] (T& t) { return t.GetBarBeatPosition (&n, &d, &i64, 10); } },
            { "GetTicksPerQuarter", 1, -20004, [&] (T& t) { return t.GetTicksPerQuarter (&u32); } },
            { "GetCurrentTicksPerBeat", 1, -20004, [&] (T& t) { return t.GetCurrentTicksPerBeat (&u32); } },
            { "GetTimelineSelectionStartPosition", 2, -20009, [&] (T& t) { return t.GetTimelineSelectionStartPosition (&i64); } },
            { "GetTimeCodeInfo", 2, -20009, [&] (T& t) { return t.GetTimeCodeInfo (&rate, &i32); } },
            { "GetFeetFramesInfo", 2, -20009, [&] (T& t) { return t.GetFeetFramesInfo (&feet, &i64); } },
            { "IsMetronomeEnabled", 2, -20009, [&] (T& t) { return t.IsMetronomeEnabled (&i32); } },
            { "GetHDTimeCodeInfo", 3, -20009, [&] (T& t) { return t.GetHDTimeCodeInfo (&rate, &i64); } },
        };
        // Offers transport versions 0 through 3.
        checkForwardingTable<T> (3, [] (HostConfig& c, int v) { c.transportVersion = v; },
                                 [] (HostSession& s) { return std::make_unique<T> (s.HostUnknown()); }, ops);
    }

    // Offers transport version 2. The version-2 GetTimeCodeInfo returns the host's frame rate and
    // offset, while the version-3 GetHDTimeCodeInfo answers -20009.
    TEST (TransportWrapper, PassesTheHostsValuesThrough)
    {
        HostConfig config;
        config.transportVersion = 2;
        HostSession session (config);
        session.Transport().tempo = 98.5;
        session.Transport().playing = true;
        session.Transport().frameRate = AAX_eFrameRate_2997DropFrame;
        session.Transport().timeCodeOffset = 12;
        // Declared const, so these getters must be callable on a const wrapper.
        const AAX_VTransport transport (session.HostUnknown());
        double tempo = 0;
        bool playing = false;
        AAX_EFrameRate rate = AAX_eFrameRate_Undeclared;
        int32_t offset = 0;
        int64_t hdOffset = 0;
        EXPECT_EQ (0, transport.GetCurrentTempo (&tempo));
        EXPECT_EQ (98.5, tempo);
        EXPECT_EQ (0, transport.IsTransportPlaying (&playing));
        EXPECT_TRUE (playing);
        EXPECT_EQ (0, transport.GetTimeCodeInfo (&rate, &offset));
        EXPECT_EQ (AAX_eFrameRate_2997DropFrame, rate);
        EXPECT_EQ (12, offset);
        EXPECT_EQ (-20009, transport.GetHDTimeCodeInfo (&rate, &hdOffset));
    }

    //==============================================================================
    TEST (AutomationDelegateWrapper, ForwardsEveryRequestWithItsArguments)
    {
        using A = AAX_VAutomationDelegate;
        AAX_CBoolean touched;
        // Every request needs version 1 and falls back to -20004. Each passes the same parameter
        // ID.
        const std::vector<Op<A>> ops = {
            { "RegisterParameter", 1, -20004, [] (A& a) { return a.RegisterParameter ("Gain"); } },
            { "UnregisterParameter", 1, -20004, [] (A& a) { return a.UnregisterParameter ("Gain"); } },
            { "PostSetValueRequest", 1, -20004, [] (A& a) { return a.PostSetValueRequest ("Gain", 0.25); } },
            { "PostCurrentValue", 1, -20004, [] (A& a) { return a.PostCurrentValue ("Gain", 0.5); } },
            { "PostTouchRequest", 1, -20004, [] (A& a) { return a.PostTouchRequest ("Gain"); } },
            { "PostReleaseRequest", 1, -20004, [] (A& a) { return a.PostReleaseRequest ("Gain"); } },
            { "GetTouchState", 1, -20004, [&] (A& a) { return a.GetTouchState ("Gain", &touched); } },
        };
        // The delegate has no versions beyond presence: offering 0 removes the interface and
        // offering 1 supplies it.
        checkForwardingTable<A> (1, [] (HostConfig& c, int v) { c.offersAutomationDelegate = v >= 1; },
                                 [] (HostSession& s) { return std::make_unique<A> (s.HostUnknown()); }, ops);

        // The default session offers the delegate. Requests reach the host in call order, with the
        // value printed to six decimals.
        HostSession session;
        A delegate (session.HostUnknown());
        delegate.PostTouchRequest ("Gain");
        delegate.PostSetValueRequest ("Gain", 0.25);
        delegate.PostReleaseRequest ("Gain");
        const std::vector<std::string> expected = { "PostTouchRequest(Gain)", "PostSetValueRequest(Gain,0.250000)", "PostReleaseRequest(Gain)" };
        EXPECT_EQ (expected, session.AutomationDelegate().calls);

        // Over a null interface, requests answer -20004.
        A overNull (nullptr);
        EXPECT_EQ (-20004, overNull.RegisterParameter ("x"));
    }

    //==============================================================================
    TEST (ViewContainerWrapper, WithoutAHostContainerAnswersZeroNullOrUnimplemented)
    {
        // With no host container, GetType answers 0, GetPtr is null, and SetViewSize answers 0.
        // Modifier queries and every mouse handler answer -20009.
        AAX_VViewContainer container (nullptr);
        EXPECT_EQ (0, container.GetType());
        EXPECT_EQ (nullptr, container.GetPtr());
        uint32_t modifiers = 0;
        EXPECT_EQ (-20009, container.GetModifiers (&modifiers));
        EXPECT_EQ (0, container.SetViewSize (AAX_Point { 10.0f, 20.0f }));
        EXPECT_EQ (-20009, container.HandleParameterMouseDown ("Gain", 0));
        EXPECT_EQ (-20009, container.HandleParameterMouseDrag ("Gain", 0));
        EXPECT_EQ (-20009, container.HandleParameterMouseUp ("Gain", 0));
        const AAX_CParamID ids[] = { "A", "B" };
        EXPECT_EQ (-20009, container.HandleMultipleParametersMouseDown (ids, 2, 0));
    }

    TEST (ViewContainerWrapper, ForwardsToTheHostAndOnlyDetachesOnDeletion)
    {
        HostConfig config;
        config.viewContainerVersion = 1;
        HostSession session (config);
        auto& host = session.ViewContainer();
        int nativeView = 0;
        host.nativeView = &nativeView;
        host.modifiers = AAX_eModifiers_Shift;
        // The cast goes through AAX_IACFViewContainer, so the pointer handed to the wrapper is
        // that interface's view of the fake host.
        IACFUnknown* unknown = static_cast<AAX_IACFViewContainer*> (&host);

        auto container = std::make_unique<AAX_VViewContainer> (unknown);
        // Counted after the wrapper attached, so the later comparison isolates what deletion does.
        const int referencesWhileAttached = host.References();
        EXPECT_EQ (AAX_eViewContainer_Type_HWND, container->GetType());
        EXPECT_EQ (&nativeView, container->GetPtr());
        uint32_t modifiers = 0;
        EXPECT_EQ (0, container->GetModifiers (&modifiers));
        EXPECT_EQ ((uint32_t) AAX_eModifiers_Shift, modifiers);
        // The size's first component arrives in vert and its second in horz: 854 in vert, 401 in
        // horz.
        EXPECT_EQ (0, container->SetViewSize (AAX_Point { 854.0f, 401.0f }));
        ASSERT_EQ (1u, host.sizeRequests.size());
        EXPECT_EQ (854.0f, host.sizeRequests[0].vert);
        EXPECT_EQ (401.0f, host.sizeRequests[0].horz);
        EXPECT_EQ (0, container->HandleParameterMouseDown ("Gain", 0));
        const AAX_CParamID ids[] = { "A", "B" };
        // Multi-parameter mouse handling needs container version 2, and only version 1 is offered.
        EXPECT_EQ (-20009, container->HandleMultipleParametersMouseUp (ids, 2, 0)) << "version 2 not offered";

        // Deleting the wrapper must leave the host's count equal to the attached count, not one
        // less.
        container.reset();
        EXPECT_EQ (referencesWhileAttached, host.References()) << "deletion leaves the host's container alone";
    }

    //==============================================================================
    TEST (HostServicesWrapper, CreatesThreeComponentsAndForwardsByVersion)
    {
        using H = AAX_VHostServices;
        // Assertion handling needs version 3 and tracing version 1, both falling back to -20004.
        // Stack traces need version 2 and fall back to -20009.
        const std::vector<Op<H>> ops = {
            { "HandleAssertFailure", 3, -20004, [] (H& h) { return h.HandleAssertFailure ("f", 1, "c", 1); } },
            { "Trace", 1, -20004, [] (H& h) { return h.Trace (1, "t"); } },
            { "StackTrace", 2, -20009, [] (H& h) { return h.StackTrace (1, 2, "s"); } },
        };
        // Offers host-services versions 0 through 3.
        checkForwardingTable<H> (3, [] (HostConfig& c, int v) { c.hostServicesVersion = v; },
                                 [] (HostSession& s) { return std::make_unique<H> (s.HostUnknown()); }, ops);

        // In the default session, one wrapper creates three FakeHostServices objects, and leaving
        // the block releases every reference they hold.
        HostSession session;
        {
            H services (session.HostUnknown());
            EXPECT_EQ (3u, session.Created<FakeHostServices>().size());
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (HostServicesWrapper, ThrowsWhenTheFactoryIsPromisedButMissingAndLeaksNothing)
    {
        HostConfig config;
        // answersNull means a factory is offered but returns nothing. Construction then throws an
        // acfResult and must still release whatever it took first.
        config.factory = HostConfig::Factory::answersNull;
        HostSession session (config);
        try
        {
            AAX_VHostServices services (session.HostUnknown());
            FAIL() << "no exception";
        }
        catch (acfResult result)
        {
            EXPECT_EQ ((acfResult) 0x80000005u, result);
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());

        // With no factory at all, construction succeeds and the calls fall back to -20004 instead
        // of throwing.
        config.factory = HostConfig::Factory::absent;
        HostSession withoutFactory (config);
        AAX_VHostServices services (withoutFactory.HostUnknown());
        EXPECT_EQ (-20004, services.Trace (1, "x"));
        EXPECT_EQ (-20004, services.HandleAssertFailure ("f", 1, "c", 1));
    }

    //==============================================================================
    TEST (PageTableWrapper, AnswersUnimplementedForEveryOperationOfAMissingVersion)
    {
        using P = AAX_VPageTable;
        // Outputs only. Only return codes are checked.
        AAX_CBoolean empty;
        int32_t n, l;
        AAX_CString s;
        // Unlike the other wrappers, every missing version here falls back to -20009, including
        // the version-1 operations.
        const std::vector<Op<P>> ops = {
            { "Clear", 1, -20009, [] (P& p) { return p.Clear(); } },
            { "Empty", 1, -20009, [&] (P& p) { return p.Empty (empty); } },
            { "GetNumPages", 1, -20009, [&] (P& p) { return p.GetNumPages (n); } },
            { "InsertPage", 1, -20009, [] (P& p) { return p.InsertPage (0); } },
            { "GetNumMappedParameterIDs", 1, -20009, [&] (P& p) { return p.GetNumMappedParameterIDs (0, n); } },
            { "MapParameterID", 1, -20009, [] (P& p) { return p.MapParameterID ("Gain", 0, 0); } },
            { "GetMappedParameterID", 1, -20009, [&] (P& p) { return p.GetMappedParameterID (0, 0, s); } },
            { "ClearMappedParameter", 1, -20009, [] (P& p) { return p.ClearMappedParameter (0, 0); } },
            { "RemovePage", 1, -20009, [] (P& p) { return p.RemovePage (0); } },
            { "SetParameterNameVariation", 2, -20009, [] (P& p) { return p.SetParameterNameVariation ("Gain", AAX_CString ("Gn"), 2); } },
            { "GetNumParametersWithNameVariations", 2, -20009, [&] (P& p) { return p.GetNumParametersWithNameVariations (n); } },
            { "GetNameVariationParameterIDAtIndex", 2, -20009, [&] (P& p) { return p.GetNameVariationParameterIDAtIndex (0, s); } },
            { "GetNumNameVariationsForParameter", 2, -20009, [&] (P& p) { return p.GetNumNameVariationsForParameter ("Gain", n); } },
            { "GetParameterNameVariationAtIndex", 2, -20009, [&] (P& p) { return p.GetParameterNameVariationAtIndex ("Gain", 0, s, l); } },
            { "GetParameterNameVariationOfLength", 2, -20009, [&] (P& p) { return p.GetParameterNameVariationOfLength ("Gain", 2, s); } },
            { "ClearNameVariationsForParameter", 2, -20009, [] (P& p) { return p.ClearNameVariationsForParameter ("Gain"); } },
            { "ClearParameterNameVariations", 2, -20009, [] (P& p) { return p.ClearParameterNameVariations(); } },
        };
        // The wrapper is built directly over the session's page-table template interface, not from
        // the host unknown. Versions 0 through 2 are offered.
        checkForwardingTable<P> (2, [] (HostConfig& c, int v) { c.pageTableVersion = v; },
                                 [] (HostSession& s) { return std::make_unique<P> (static_cast<AAX_IACFPageTable*> (&s.PageTableTemplate())); }, ops);
    }

    //==============================================================================
    TEST (HostProcessorDelegateWrapper, ForwardsByVersionAndSharesANewerObject)
    {
        using D = AAX_VHostProcessorDelegate;
        // Passed by address to GetAudio. It starts at 16.
        int32_t samples = 16;
        const std::vector<Op<D>> ops = {
            { "GetAudio", 1, -20004, [&] (D& d) { return d.GetAudio (nullptr, 0, 5, &samples); } },
            { "GetSideChainInputNum", 1, -1, [] (D& d) { const int32_t n = d.GetSideChainInputNum(); return n == 2 ? 0 : (n == 0 ? -1 : -2); } },
            { "ForceAnalyze", 2, -20009, [] (D& d) { return d.ForceAnalyze(); } },
            { "ForceProcess", 3, -20009, [] (D& d) { return d.ForceProcess(); } },
        };
        // Offers host-processor-delegate versions 0 through 3.
        checkForwardingTable<D> (3, [] (HostConfig& c, int v) { c.hostProcessorDelegateVersion = v; },
                                 [] (HostSession& s) { return std::make_unique<D> (s.HostUnknown()); }, ops);

        HostSession session;
        {
            D delegate (session.HostUnknown());
            // All three references the wrapper takes go to the same host object, so its count
            // reaches 4 here.
            EXPECT_EQ (4, session.HostProcessorDelegate().References()) << "one object, three references of the wrapper";
            delegate.GetAudio (nullptr, 1, 9, &samples);
            delegate.ForceAnalyze();
            delegate.ForceProcess();
            // Calls are recorded in order. GetAudio is recorded with its second and third
            // arguments.
            const std::vector<std::string> expected = { "GetAudio(1,9)", "ForceAnalyze", "ForceProcess" };
            EXPECT_EQ (expected, session.HostProcessorDelegate().calls);
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (PrivateDataAccessWrapper, ForwardsAndLeavesTheInterfaceUnreleased)
    {
        HostSession session;
        auto& host = session.PrivateDataAccess();
        IACFUnknown* unknown = static_cast<AAX_IACFPrivateDataAccess*> (&host);
        auto access = std::make_unique<AAX_VPrivateDataAccess> (unknown);
        // Counted after construction. An unchanged count after reset shows deletion does not
        // release the interface.
        const int referencesWhileUsed = host.References();
        char buffer[4] = {};
        EXPECT_EQ (0, access->ReadPortDirect (4, 0, 4, buffer));
        EXPECT_EQ (0, access->WritePortDirect (4, 2, 2, buffer));
        // Each read and write reaches the host with its three integer arguments in order.
        const std::vector<std::string> expected = { "Read(4,0,4)", "Write(4,2,2)" };
        EXPECT_EQ (expected, host.calls);
        access.reset();
        EXPECT_EQ (referencesWhileUsed, host.References());

        // Over a null interface, both reads and writes answer -20004.
        AAX_VPrivateDataAccess overNull (nullptr);
        EXPECT_EQ (-20004, overNull.ReadPortDirect (0, 0, 4, buffer));
        EXPECT_EQ (-20004, overNull.WritePortDirect (0, 0, 4, buffer));
    }
}
