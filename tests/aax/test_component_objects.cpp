// Component objects: interface IDs, reference counting, queries and the module's live-object count.
#include <AAX_CEffectDirectData.h>
#include <AAX_CHostProcessor.h>
#include <AAX_UIDs.h>
#include <CACFUnknown.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
    /** Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into an ID. */
    acfUID parseGuid (const char* text)
    {
        // Each field is read as hex with a width limit, so Data2 and Data3 never exceed four hex
        // digits and the later 16-bit casts lose nothing; Data4's eight bytes are read two digits
        // at a time.
        unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
        const int n = std::sscanf (text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3,
                                   &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]);
        // A well-formed text fills all eleven fields. EXPECT is used rather than ASSERT because
        // gtest's fatal assertions only compile in functions returning void. On a short parse the
        // unread fields stay zero.
        EXPECT_EQ (11, n) << text;
        acfUID id { d1, (uint16_t) d2, (uint16_t) d3, {} };
        for (int i = 0; i < 8; ++i)
            id.Data4[i] = (uint8_t) b[i];
        return id;
    }

    struct IdCase { const acfUID* id; const char* text; };

    class InterfaceIds : public ::testing::TestWithParam<IdCase> {};

    TEST_P (InterfaceIds, MatchTheirPublishedText)
    {
        // Compares the header's constant against its text form with acfUID's equality operator, so
        // a wrong byte anywhere in an ID fails with that text in the message.
        EXPECT_TRUE (*GetParam().id == parseGuid (GetParam().text)) << GetParam().text;
    }

    // Each entry pairs an ID constant with its text form and becomes one test instance.
    INSTANTIATE_TEST_SUITE_P (Table, InterfaceIds, ::testing::Values (
        IdCase { &IID_IACFUnknown, "{00000000-0000-0000-C000-000000000046}" },
        IdCase { &IID_IAAXEffectParametersV1, "{964E333D-334C-533F-C2C7-3834C3C23E3E}" },
        IdCase { &IID_IAAXEffectParametersV2, "{F1F47D06-308F-4CC5-9C7C-50A83F8AB813}" },
        IdCase { &IID_IAAXEffectParametersV3, "{D2540E9D-9163-42BB-A6FD-81E10EA32498}" },
        IdCase { &IID_IAAXEffectParametersV4, "{2E485536-31A3-4697-9C16-E59BF6B28A41}" },
        IdCase { &IID_IAAXEffectGUIV1, "{964E323D-424C-5E1A-2227-282423222E1E}" },
        IdCase { &IID_IAAXHostProcessorV1, "{964E3F3D-434C-5E3A-A2E7-E8F4F3D22E2E}" },
        IdCase { &IID_IAAXHostProcessorV2, "{457546C0-F6BC-4AF9-BFF7-EBDDC05E56DE}" },
        IdCase { &IID_IAAXEffectDirectDataV1, "{964E80AB-434C-5E22-A2E7-E8F4F3D22E2F}" },
        IdCase { &IID_IAAXEffectDirectDataV2, "{156EA622-BD2E-11E9-9CB5-2A2AE2DBCCE4}" },
        IdCase { &IID_IACFComponentFactory, "{382B6A96-7FD0-11D6-BCFE-00306542A024}" },
        IdCase { &IID_IACFPluginDefinition, "{00EEF015-7FD0-11D6-8485-00306542A024}" },
        IdCase { &IID_IACFDefinition, "{E51741F1-7FCF-11D6-AAC3-00306542A024}" },
        IdCase { &IID_IAAXHostServicesV1, "{96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA}" },
        IdCase { &IID_IAAXHostServicesV2, "{A207EE9E-B442-11E4-A71E-12E3F512A338}" },
        IdCase { &IID_IAAXHostServicesV3, "{12BEA399-9A4F-4353-8098-3916FA71898D}" },
        IdCase { &AAXCompID_HostServices, "{88882C2D-EBBC-42EF-C0AB-8981B0BD0CCA}" },
        IdCase { &IID_IAAXCollectionV1, "{96D42C2D-EBBC-41DF-B1AB-9991A2EE0CCA}" },
        IdCase { &AAXCompID_AAXCollection, "{89882C2D-77BC-42EF-707B-7981B7BD0CCA}" },
        IdCase { &IID_IAAXEffectDescriptorV1, "{96D42C2D-EBBC-41EF-D1CB-499442E40FDA}" },
        IdCase { &IID_IAAXEffectDescriptorV2, "{41ECCC52-416B-4072-84BD-40B05210A74C}" },
        IdCase { &AAXCompID_AAXEffectDescriptor, "{89872C2D-75BC-423F-401B-F9A1BAAD0CCA}" },
        IdCase { &IID_IAAXComponentDescriptorV1, "{96E42C2D-E2BC-51EF-61C7-48994AEB0CDA}" },
        IdCase { &IID_IAAXComponentDescriptorV2, "{1895259E-AAA9-4F0F-A985-149837B76F89}" },
        IdCase { &IID_IAAXComponentDescriptorV3, "{979CFCD4-2BCB-43AE-9CD0-2D0ECD2ADCD5}" },
        IdCase { &AAXCompID_AAXComponentDescriptor, "{94872C3D-95BC-413D-D0DB-D9B12AAD0CCA}" },
        IdCase { &IID_IAAXPropertyMapV1, "{96EE2C2D-EECC-5EFF-E2D7-E849E3E2EEEE}" },
        IdCase { &IID_IAAXPropertyMapV2, "{7177DF80-7C9C-11E2-B92A-0800200C9A66}" },
        IdCase { &IID_IAAXPropertyMapV3, "{6D4AB208-D34B-4368-B4F1-58BC243F45C9}" },
        IdCase { &AAXCompID_AAXPropertyMap, "{A587AD3D-D53C-4ADC-D0DD-D9D12DDDDCDA}" },
        IdCase { &IID_IAAXDescriptionHostV1, "{E5BC71DF-4C1F-4CC4-814A-5A7DD0E70EF5}" },
        IdCase { &IID_IAAXFeatureInfoV1, "{24545609-A7C4-44D4-ABB8-CF13EA9D0BDF}" },
        IdCase { &AAXATTR_ClientFeature_StemFormat, "{729DD3E6-D3DC-484C-9169-F064A012601D}" },
        IdCase { &IID_IAAXControllerV1, "{9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E}" },
        IdCase { &IID_IAAXControllerV2, "{4C59AA0E-D7C0-4205-8B6C-32468D42D202}" },
        IdCase { &IID_IAAXControllerV3, "{DD6F168C-DA86-44F8-B864-D6CD221926E7}" },
        IdCase { &IID_IAAXPageTableControllerV1, "{2E9D35FB-BACC-4B2C-B5D7-C6E851F569BD}" },
        IdCase { &IID_IAAXPageTableControllerV2, "{06C6B83E-9D87-4938-8A38-F8E45B10A24A}" },
        IdCase { &IID_IAAXPageTableV1, "{33C9E5BE-1CE3-4085-91A7-09D6F8EE4B64}" },
        IdCase { &IID_IAAXPageTableV2, "{D0F25D1B-9C5B-4D2E-8F1F-45BC934732F7}" },
        IdCase { &AAXCompID_PageTable, "{DBC22879-A24E-4AC6-9721-938B72D8E81B}" },
        IdCase { &IID_IAAXTransportV1, "{5CEE4EF4-6337-4359-B63B-FE58DC36543A}" },
        IdCase { &IID_IAAXTransportV2, "{203CBD9F-982C-4FE6-A827-07480257AEC3}" },
        IdCase { &IID_IAAXTransportV3, "{AF79E815-ECFE-1FB4-8A2E-24AB0EC08EF0}" },
        IdCase { &IID_IAAXAutomationDelegateV1, "{9D5E3D3D-42DC-5EFA-2217-EEE2E8E53E2E}" },
        IdCase { &IID_IAAXViewContainerV1, "{22DA0BBC-D550-4D5E-8CC6-734483B8837F}" },
        IdCase { &IID_IAAXViewContainerV2, "{9143A0BE-7A79-4D02-AE25-AADBA76A50B2}" },
        IdCase { &IID_IAAXHostProcessorDelegateV1, "{9D4E3D3D-43DC-5EDA-8227-E2F2F8D56E8E}" },
        IdCase { &IID_IAAXHostProcessorDelegateV2, "{FB6DE2C9-29D0-4683-B348-C778F4CD625B}" },
        IdCase { &IID_IAAXHostProcessorDelegateV3, "{5DFEF2B3-7027-46B5-AE3A-2794C6E0A8A0}" },
        IdCase { &IID_IAAXPrivateDataAccessV1, "{9D5E6E3F-52DE-5EFD-2218-DF1FE3E83F4C}" }));

    TEST (InterfaceIdEquality, ComparesAllSixteenBytes)
    {
        acfUID a = IID_IAAXControllerV1;
        acfUID b = a;
        EXPECT_TRUE (a == b);
        // Flipping the lowest bit of the last Data4 byte checks that equality reaches the very end
        // of the structure rather than stopping after the leading fields.
        b.Data4[7] ^= 1;
        EXPECT_FALSE (a == b) << "IDs that differ only in their last byte";
        b = a;
        // XOR with 0x100 toggles bit 8 of Data3, so IID_IAAXControllerV1's 0x5EFB becomes 0x5FFB:
        // a change confined to a middle field.
        b.Data3 ^= 0x100;
        EXPECT_FALSE (a == b);
    }

    //==============================================================================
    class BareInterface : public IACFUnknown
    {
    protected:
        // The protected non-virtual destructor stops code outside the hierarchy from deleting an
        // object through a BareInterface pointer, so lifetime is left to the reference count.
        ~BareInterface() = default;
    };

    /** A component object that answers only IACFUnknown and tells when it is destroyed. */
    class Probe : public BareInterface, public CACFUnknown
    {
    public:
        // The counter is held by reference, so it must outlive the probe; each test keeps it on
        // its stack for the probe's whole life.
        explicit Probe (std::atomic<int>& destroyed) : mDestroyed (destroyed) {}
        // Atomic because in the concurrent test the final Release, and with it this destructor,
        // may run on any worker thread.
        ~Probe() override { mDestroyed.fetch_add (1); }
        ACF_DECLARE_STANDARD_UNKNOWN()
    private:
        std::atomic<int>& mDestroyed;
    };

    TEST (ComponentObjects, AnswerIUnknownWithThePrivateUnknownAndDieOnTheLastRelease)
    {
        // The live count is global to the module and may already include other objects, so each
        // check is made relative to this baseline.
        const acfUInt32 liveBefore = CACFUnknown::LiveObjectCount();
        std::atomic<int> destroyed { 0 };
        auto* probe = new Probe (destroyed);
        EXPECT_EQ (liveBefore + 1, CACFUnknown::LiveObjectCount());
        // A new object starts at a count of zero. Construction counts it as live but gives the
        // creator no reference, so the first successful query raises the count to 1.
        EXPECT_EQ (0, probe->GetRefCount());

        // A non-null sentinel lets the test see that the query writes its out parameter, on
        // success as well as on failure.
        void* out = reinterpret_cast<void*> (0x1);
        ASSERT_EQ (ACF_OK, static_cast<IACFUnknown*> (probe)->QueryInterface (IID_IACFUnknown, &out));
        // The IACFUnknown query is answered with the private unknown rather than the BareInterface
        // base, so both routes lead to one identity pointer.
        EXPECT_EQ (probe->GetPrivateUnknown(), out);
        EXPECT_EQ (1, probe->GetRefCount());

        out = reinterpret_cast<void*> (0x1);
        // A query for an interface the probe does not answer fails, sets out to null and takes no
        // reference, so the count stays at 1.
        EXPECT_EQ (ACF_E_NOINTERFACE, probe->GetPrivateUnknown()->QueryInterface (IID_IAAXEffectGUIV1, &out));
        EXPECT_EQ (nullptr, out);
        EXPECT_EQ (1, probe->GetRefCount());

        // With out null as checked above, this releases through the private unknown. Dropping the
        // one reference taken by the successful query returns 0 and runs the destructor once,
        // which also takes the probe off the live count.
        EXPECT_EQ (0u, static_cast<IACFUnknown*> (out == nullptr ? probe->GetPrivateUnknown() : nullptr)->Release());
        EXPECT_EQ (1, destroyed.load());
        EXPECT_EQ (liveBefore, CACFUnknown::LiveObjectCount());
    }

    TEST (ComponentObjects, CountEveryLiveObject)
    {
        const acfUInt32 liveBefore = CACFUnknown::LiveObjectCount();
        std::atomic<int> destroyed { 0 };
        auto* a = new Probe (destroyed);
        auto* b = new AAX_CHostProcessor();
        // Both objects count as live from construction, even though neither holds a reference yet.
        EXPECT_EQ (liveBefore + 2, CACFUnknown::LiveObjectCount());
        // Each object goes from 0 to 1 on AddRef and back to 0 on Release, which deletes it.
        // Releasing a alone therefore lowers the live count by exactly one.
        static_cast<IACFUnknown*> (a)->AddRef();
        static_cast<IACFUnknown*> (b)->AddRef();
        static_cast<IACFUnknown*> (a)->Release();
        EXPECT_EQ (liveBefore + 1, CACFUnknown::LiveObjectCount());
        static_cast<IACFUnknown*> (b)->Release();
        EXPECT_EQ (liveBefore, CACFUnknown::LiveObjectCount());
    }

    TEST (ComponentObjects, ConcurrentReferencesDeleteTheObjectExactlyOnce)
    {
        // Repeating the run twenty times gives a race between the final releases more chances to
        // show up.
        for (int round = 0; round < 20; ++round)
        {
            std::atomic<int> destroyed { 0 };
            auto* probe = new Probe (destroyed);
            IACFUnknown* unknown = probe->GetPrivateUnknown();
            constexpr int threads = 8, perThread = 2000;
            unknown->AddRef(); // one per thread below, taken up front
            // Together with the reference above, this gives eight references before any worker
            // starts. The count therefore cannot reach zero while any worker is still in its loop,
            // however the threads are scheduled.
            for (int i = 1; i < threads; ++i)
                unknown->AddRef();

            std::atomic<bool> go { false };
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back ([&] {
                    // Busy-waiting on the flag holds every worker back until all are created, so
                    // their AddRef and Release calls overlap as much as possible.
                    while (! go.load()) {}
                    for (int i = 0; i < perThread; ++i)
                    {
                        // Each pair raises and lowers the count by one and leaves it unchanged;
                        // only the releases after the loops can bring it to zero.
                        unknown->AddRef();
                        unknown->Release();
                    }
                    unknown->Release(); // the thread's own reference: the last one deletes
                });
            go.store (true);
            for (auto& w : workers)
                w.join();
            // Exactly one destruction shows that no count update was lost. A lost update could
            // leave the probe undeleted (0) or delete it twice (2).
            EXPECT_EQ (1, destroyed.load()) << "round " << round;
        }
    }

    TEST (ComponentObjects, HostProcessorAnswersItsTwoIdsWithOnePointerAndRefusesOthers)
    {
        auto* processor = new AAX_CHostProcessor();
        // Queries go through the private unknown, and each success adds one reference.
        IACFUnknown* unknown = processor->GetPrivateUnknown();
        void* v1 = nullptr;
        void* v2 = nullptr;
        ASSERT_EQ (ACF_OK, unknown->QueryInterface (IID_IAAXHostProcessorV1, &v1));
        ASSERT_EQ (ACF_OK, unknown->QueryInterface (IID_IAAXHostProcessorV2, &v2));
        // Both version IDs are answered with one pointer, the object's AAX_IACFHostProcessor_V2
        // base, so a host may use either ID to reach the same object.
        EXPECT_EQ (v1, v2);
        EXPECT_EQ (static_cast<AAX_IACFHostProcessor_V2*> (processor), v1);
        // Two successful queries from a start of zero give two references.
        EXPECT_EQ (2, processor->GetRefCount());

        // These are effect interfaces the host processor must not answer. Each refusal must null
        // the out value and leave the count at two.
        for (const acfIID* refused : { &IID_IAAXEffectParametersV1, &IID_IAAXEffectParametersV4, &IID_IAAXEffectGUIV1, &IID_IAAXEffectDirectDataV1 })
        {
            void* out = reinterpret_cast<void*> (0x1);
            EXPECT_EQ (ACF_E_NOINTERFACE, unknown->QueryInterface (*refused, &out));
            EXPECT_EQ (nullptr, out);
        }
        EXPECT_EQ (2, processor->GetRefCount());

        // Every interface pointer the host holds ends in the one count.
        static_cast<AAX_IACFHostProcessor_V2*> (v1)->Release();
        // The first release leaves one reference; this second one reaches zero and deletes the
        // processor, so neither pointer may be used afterwards.
        static_cast<AAX_IACFHostProcessor_V2*> (v2)->Release();
    }

    TEST (ComponentObjects, DirectDataAnswersItsTwoIdsWithOnePointer)
    {
        const acfUInt32 liveBefore = CACFUnknown::LiveObjectCount();
        auto* directData = new AAX_CEffectDirectData();
        IACFUnknown* unknown = directData->GetPrivateUnknown();
        void* v1 = nullptr;
        void* v2 = nullptr;
        ASSERT_EQ (ACF_OK, unknown->QueryInterface (IID_IAAXEffectDirectDataV1, &v1));
        ASSERT_EQ (ACF_OK, unknown->QueryInterface (IID_IAAXEffectDirectDataV2, &v2));
        // As with the host processor, both DirectData IDs resolve to one pointer and each success
        // adds a reference.
        EXPECT_EQ (v1, v2);
        void* refused = nullptr;
        // A refused query takes no reference, so the two releases below are enough to delete the
        // object and restore the live count.
        EXPECT_EQ (ACF_E_NOINTERFACE, unknown->QueryInterface (IID_IAAXHostProcessorV1, &refused));
        static_cast<AAX_IACFEffectDirectData_V2*> (v1)->Release();
        static_cast<AAX_IACFEffectDirectData_V2*> (v2)->Release();
        EXPECT_EQ (liveBefore, CACFUnknown::LiveObjectCount());
    }
}
