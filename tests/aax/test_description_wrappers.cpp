// Description-side host-interface wrappers: collection, descriptors, property maps, the description
// host and feature info, the process-procedure fallback and the property-map rules.
#include <AAX_Errors.h>
#include <AAX_Init.h>
#include <AAX_UIDs.h>
#include <AAX_VCollection.h>
#include <AAX_VComponentDescriptor.h>
#include <AAX_VEffectDescriptor.h>
#include <AAX_VPropertyMap.h>
#include <FakeHost.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorn2::testhost;

namespace
{
    // OutstandingReferences lists host objects not yet released; an empty list means every
    // reference taken was given back.
    const std::vector<std::string> kBalanced;

    // Do-nothing procedures whose addresses are stored as pointer property values and compared
    // afterwards.
    void AAX_CALLBACK nativeProc (void* const[], const void*) {}
    int32_t AAX_CALLBACK initProc (const void*, int32_t) { return 0; }

    //==============================================================================
    struct StemCase { AAX_EProperty id; uint32_t value; bool refused; };

    // Parameterised over a property ID, a value, and whether the map wrapper must refuse that
    // pair.
    class StemFormatGuard : public ::testing::TestWithParam<StemCase> {};

    TEST_P (StemFormatGuard, RefusesFormatsTheHostCannotKnowWithoutADescriptionHost)
    {
        // Without a description host the wrapper has no way to ask which stem formats the host
        // supports, so it refuses some values itself.
        HostConfig config;
        config.offersDescriptionHost = false;
        HostSession session (config);
        {
            // Scoped so that the map wrapper, and its reference to the host map, is gone before
            // the balance check.
            std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (session.HostUnknown()));
            ASSERT_NE (nullptr, map);
            const AAX_Result result = map->AddProperty (GetParam().id, (AAX_CPropertyValue) GetParam().value);
            // Find maps the wrapper's host-side IUnknown back to the fake object, so the test can
            // read what actually reached the host.
            auto* host = dynamic_cast<FakePropertyMap*> (session.Find (map->GetIUnknown()));
            ASSERT_NE (nullptr, host);
            if (GetParam().refused)
            {
                EXPECT_EQ (AAX_ERROR_PROPERTY_UNDEFINED, result);
                // A refused value must not be stored on the host side either.
                EXPECT_EQ (0u, host->values.count (GetParam().id));
            }
            else
            {
                EXPECT_EQ (0, result);
                EXPECT_EQ ((AAX_CPropertyValue) GetParam().value, host->values.at (GetParam().id));
            }
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    // Reading the high half as the index and the low half as the channel count, the table shows
    // the following. Index 13 with 2 channels is refused for input and output, and index 12 is
    // accepted. Indexes -1 and -100 pass with 0 channels, but -100 with one channel is refused.
    // Property 50 is not checked at all.
    INSTANTIATE_TEST_SUITE_P (Table, StemFormatGuard, ::testing::Values (
        StemCase { AAX_eProperty_InputStemFormat, 0x000D0002u, true },
        StemCase { AAX_eProperty_OutputStemFormat, 0x000D0002u, true },
        StemCase { AAX_eProperty_InputStemFormat, 0x000C0002u, false },
        StemCase { AAX_eProperty_InputStemFormat, 0xFFFF0000u, false },
        StemCase { AAX_eProperty_InputStemFormat, 0xFF9C0000u, false },
        StemCase { AAX_eProperty_InputStemFormat, 0xFF9C0001u, true },   // an index of -100 read unsigned, with channels
        StemCase { (AAX_EProperty) 50, 0x000D0002u, false }));

    TEST (StemFormatGuard, LetsEveryFormatThroughWithADescriptionHost)
    {
        HostSession session;
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (session.HostUnknown()));
        // With a description host offered, as in the default configuration, the wrapper does not
        // refuse this format.
        EXPECT_EQ (0, map->AddProperty (AAX_eProperty_InputStemFormat, AAX_eStemFormat_7_1_2));
    }

    //==============================================================================
    TEST (PropertyMap, KeepsPointerPropertiesLocallyWithoutVersion3)
    {
        // Property map version 2 has no pointer properties, so the wrapper keeps them in its own
        // store.
        HostConfig config;
        config.propertyMapVersion = 2;
        HostSession session (config);
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (session.HostUnknown()));
        int target = 0;
        EXPECT_EQ (0, map->AddPointerProperty (AAX_eProperty_NativeProcessProc, &target));
        const void* read = nullptr;
        // GetPointerProperty returns nonzero when the property is found and zero when it is not.
        EXPECT_NE (0, map->GetPointerProperty (AAX_eProperty_NativeProcessProc, &read));
        EXPECT_EQ (&target, read);
        // Adding again under the same ID replaces the stored pointer.
        EXPECT_EQ (0, map->AddPointerProperty (AAX_eProperty_NativeProcessProc, "replaced"));
        EXPECT_NE (0, map->GetPointerProperty (AAX_eProperty_NativeProcessProc, &read));
        EXPECT_STREQ ("replaced", static_cast<const char*> (read));

        // The local store accepts some IDs and answers others with UNIMPLEMENTED. Here 35 and 43
        // are refused, while 42 and the native process procedure are kept.
        EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, map->AddPointerProperty ((AAX_EProperty) 35, &target));
        read = &target;
        EXPECT_EQ (0, map->GetPointerProperty ((AAX_EProperty) 35, &read));
        EXPECT_EQ (&target, read) << "a missing property leaves the out value alone";
        // A null out pointer makes the lookup answer zero, even for a stored property.
        EXPECT_EQ (0, map->GetPointerProperty (AAX_eProperty_NativeProcessProc, nullptr));
        EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, map->AddPointerProperty ((AAX_EProperty) 43, &target));
        EXPECT_EQ (0, map->AddPointerProperty ((AAX_EProperty) 42, &target));

        auto* host = dynamic_cast<FakePropertyMap*> (session.Find (map->GetIUnknown()));
        ASSERT_NE (nullptr, host);
        EXPECT_TRUE (host->pointers.empty()) << "nothing reaches a host map without version 3";
    }

    TEST (PropertyMap, ForwardsPointerPropertiesWithVersion3)
    {
        HostSession session;
        std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (session.HostUnknown()));
        int target = 0;
        // With version 3 the call goes to the host map, so ID 35, which the local store refuses,
        // is accepted and recorded there.
        EXPECT_EQ (0, map->AddPointerProperty ((AAX_EProperty) 35, &target));
        auto* host = dynamic_cast<FakePropertyMap*> (session.Find (map->GetIUnknown()));
        ASSERT_NE (nullptr, host);
        EXPECT_EQ (&target, host->pointers.at (35));
    }

    TEST (PropertyMap, WithoutAFactoryIsNotMadeAndWithANullFactoryHasNoHostObject)
    {
        HostConfig config;
        config.factory = HostConfig::Factory::absent;
        HostSession noFactory (config);
        // Without a factory the wrapper cannot be built at all, so Create answers null.
        EXPECT_EQ (nullptr, AAX_VPropertyMap::Create (noFactory.HostUnknown()));

        // A factory that hands back null still gives a wrapper, but one without a host object.
        config.factory = HostConfig::Factory::answersNull;
        HostSession nullFactory (config);
        {
            std::unique_ptr<AAX_VPropertyMap> map (AAX_VPropertyMap::Create (nullFactory.HostUnknown()));
            ASSERT_NE (nullptr, map);
            EXPECT_EQ (nullptr, map->GetIUnknown());
            // Writes report the missing object as NULL_OBJECT, reads just answer not found, and
            // the ID-array form answers UNIMPLEMENTED.
            EXPECT_EQ (AAX_ERROR_NULL_OBJECT, map->AddProperty (AAX_eProperty_ProductID, 1));
            AAX_CPropertyValue v = 0;
            EXPECT_EQ (0, map->GetProperty (AAX_eProperty_ProductID, &v));
            EXPECT_EQ (AAX_ERROR_UNIMPLEMENTED, map->AddPropertyWithIDArray (AAX_eProperty_ProductID, nullptr, 0));
        }
        EXPECT_EQ (kBalanced, nullFactory.OutstandingReferences());
    }

    //==============================================================================
    /** A component descriptor over a host without component-descriptor version 3, so that process
        procedures are registered by hand. */
    class ManualProcessProcs : public ::testing::Test
    {
    protected:
        // Component descriptor version 2 makes the wrapper register process procedures itself from
        // the property map. Property map version 3 lets pointer properties reach the host maps, so
        // the procedures stored in a map can be found there.
        static HostConfig config() { HostConfig c; c.componentDescriptorVersion = 2; c.propertyMapVersion = 3; return c; }
        ManualProcessProcs() : session (config()) {}
        // AAXStartup runs before each test, and the matching AAXShutdown runs in TearDown.
        void SetUp() override { ASSERT_EQ (0, AAXStartup (session.HostUnknown())); }
        void TearDown() override
        {
            // The descriptor is destroyed first, so it gives back its host objects before shutdown
            // and before the reference balance is checked.
            descriptor.reset();
            AAXShutdown (nullptr);
            EXPECT_EQ (kBalanced, session.OutstandingReferences());
        }

        FakeComponentDescriptor& host()
        {
            // The first fake component descriptor made in the session is the one behind the
            // fixture's descriptor; at(0) throws if none was made.
            auto created = session.Created<FakeComponentDescriptor>();
            return *created.at (0);
        }

        HostSession session;
        // Declared after session, so session is constructed first and destroyed last, and the
        // descriptor can be built from its host unknown.
        std::unique_ptr<AAX_VComponentDescriptor> descriptor = std::make_unique<AAX_VComponentDescriptor> (session.HostUnknown());
    };

    TEST_F (ManualProcessProcs, NeedRoomForEveryIdAndTheTerminatingZero)
    {
        AAX_IPropertyMap* map = descriptor->NewPropertyMap();
        // Two plug-in IDs, native and TI, mean two process procedures to register, with the
        // matching procedure, DLL name and symbol in the map.
        map->AddProperty (AAX_eProperty_PlugInID_Native, 0x6A636363);
        map->AddProperty (AAX_eProperty_PlugInID_TI, 0x6A746363);
        map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&nativeProc));
        map->AddPointerProperty (AAX_eProperty_TIDLLFileName, "Vorn2.dll");
        map->AddPointerProperty (AAX_eProperty_TIProcessProc, "Process");

        // Filled with 9 so that unwritten entries can be told from written ones.
        AAX_CSelector ids[3] = { 9, 9, 9 };
        // Two IDs need three slots, the third for the terminating zero, so a length of 2 is
        // refused with BUFFER_OVERFLOW.
        EXPECT_EQ (AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, descriptor->AddProcessProc (map, ids, 2));
        EXPECT_EQ (9u, ids[0]) << "nothing written";
        // The size check comes only after the host has registered both procedures, so they stay
        // registered even though the call fails.
        EXPECT_EQ (2u, host().processProcs.size()) << "the procedures stay registered";

        // With room for three, the second call registers two more (four in all) and writes their
        // IDs followed by the zero.
        EXPECT_EQ (0, descriptor->AddProcessProc (map, ids, 3));
        ASSERT_EQ (4u, host().processProcs.size());
        EXPECT_EQ ("native", host().processProcs[2].kind);
        EXPECT_EQ (reinterpret_cast<const void*> (&nativeProc), host().processProcs[2].procedure);
        EXPECT_EQ ("TI", host().processProcs[3].kind);
        EXPECT_EQ ("Process", host().processProcs[3].symbol);
        EXPECT_EQ (host().processProcs[2].id, ids[0]);
        EXPECT_EQ (host().processProcs[3].id, ids[1]);
        EXPECT_EQ (0u, ids[2]);
        // Every procedure was found, so nothing was traced.
        EXPECT_TRUE (session.Traces().empty());
    }

    TEST_F (ManualProcessProcs, RegisterNothingAndWriteOneZeroWithoutPlugInIds)
    {
        AAX_IPropertyMap* map = descriptor->NewPropertyMap();
        AAX_CSelector ids[1] = { 9 };
        // With no plug-in IDs nothing is registered, and the buffer gets only the terminating
        // zero.
        EXPECT_EQ (0, descriptor->AddProcessProc (map, ids, 1));
        EXPECT_EQ (0u, ids[0]);
        EXPECT_TRUE (host().processProcs.empty());
        // A null buffer with length zero is accepted when there is nothing to register.
        EXPECT_EQ (0, descriptor->AddProcessProc (map, nullptr, 0));
    }

    TEST_F (ManualProcessProcs, TraceMissingProceduresAndGoOnWithNull)
    {
        AAX_IPropertyMap* map = descriptor->NewPropertyMap();
        // The AudioSuite and TI IDs lead to two registrations, but the map holds none of the
        // procedures, the DLL name or the symbol.
        map->AddProperty (AAX_eProperty_PlugInID_AudioSuite, 1);
        map->AddProperty (AAX_eProperty_PlugInID_TI, 2);
        EXPECT_EQ (0, descriptor->AddProcessProc (map, nullptr, 0));
        ASSERT_EQ (2u, host().processProcs.size());
        // A missing procedure is registered as null rather than stopping the registration.
        EXPECT_EQ (nullptr, host().processProcs[0].procedure);

        const auto traces = session.Traces();
        // One trace per missing property, in this order, all at the same priority.
        ASSERT_EQ (3u, traces.size());
        for (const auto& t : traces)
            EXPECT_EQ (0x08000000, t.priority);
        EXPECT_EQ ("AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_NativeProcessProc", traces[0].text);
        EXPECT_EQ ("AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIDLLFileName", traces[1].text);
        EXPECT_EQ ("AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for AAX_eProperty_TIProcessProc", traces[2].text);
    }

    TEST_F (ManualProcessProcs, PassACopyWithoutTheBufferLengthToTheNativeRegistration)
    {
        AAX_IPropertyMap* map = descriptor->NewPropertyMap();
        map->AddProperty (AAX_eProperty_PlugInID_Native, 7);
        // The buffer length is set in the caller's map to check that it is left out of what the
        // native registration sees.
        map->AddProperty (AAX_eProperty_AudioBufferLength, 6);
        map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&nativeProc));
        map->AddPointerProperty (AAX_eProperty_NativeInstanceInitProc, reinterpret_cast<const void*> (&initProc));
        EXPECT_EQ (0, descriptor->AddProcessProc (map, nullptr, 0));
        ASSERT_EQ (1u, host().processProcs.size());
        const auto& registered = host().processProcs[0].properties;
        // The host's registration holds a copy: the plug-in ID is there, but the buffer length was
        // taken out.
        EXPECT_EQ (0u, registered.count (AAX_eProperty_AudioBufferLength));
        EXPECT_EQ (7, registered.at (AAX_eProperty_PlugInID_Native));

        AAX_CPropertyValue original = 0;
        // Nonzero means found, so the caller's original map still holds the length.
        EXPECT_NE (0, map->GetProperty (AAX_eProperty_AudioBufferLength, &original)) << "the caller's map keeps it";
        // Both the copy and the removal worked, so no assertion was raised.
        EXPECT_TRUE (session.Assertions().empty());
    }

    // Each case names a failure in copying the map, the assertion line and text it raises, and
    // whether the copy or the original map is registered.
    struct BufferLengthCase { const char* name; bool refuseCopy; bool removalFails; int32_t line; const char* text; bool copyPassed; };

    class BufferLengthCopyFailures : public ::testing::TestWithParam<BufferLengthCase> {};

    TEST_P (BufferLengthCopyFailures, ReportTheAssertionAtItsLineAndChooseTheMap)
    {
        HostConfig config;
        config.componentDescriptorVersion = 2;
        // The host refuses to store the buffer length, so the duplicated map ends up without it.
        if (GetParam().refuseCopy)
            config.propertiesRefused = { AAX_eProperty_AudioBufferLength };
        config.propertyMapVersion = 3;
        HostSession session (config);
        ASSERT_EQ (0, AAXStartup (session.HostUnknown()));
        {
            AAX_VComponentDescriptor descriptor (session.HostUnknown());
            AAX_IPropertyMap* map = descriptor.NewPropertyMap();
            map->AddProperty (AAX_eProperty_PlugInID_Native, 7);
            map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&nativeProc));
            auto* original = dynamic_cast<FakePropertyMap*> (session.Find (map->GetIUnknown()));
            ASSERT_NE (nullptr, original);
            // Stored straight into the fake host map, bypassing the wrapper, so the original holds
            // the length even when the host refuses to set it through the copy.
            original->values[AAX_eProperty_AudioBufferLength] = 6; // put there by the host itself
            // Set after the map is built, so only the removal from the copy is affected.
            session.config.propertyRemovalFails = GetParam().removalFails;

            EXPECT_EQ (0, descriptor.AddProcessProc (map, nullptr, 0));

            const auto assertions = session.Assertions();
            ASSERT_EQ (1u, assertions.size());
            // The assertion carries the wrapper's source file and the line of the failing check,
            // which the case table fixes.
            EXPECT_EQ ("aax/Libs/AAXLibrary/source/AAX_VComponentDescriptor.cpp", assertions[0].file);
            EXPECT_EQ (GetParam().line, assertions[0].line);
            EXPECT_EQ (GetParam().text, assertions[0].text);
            EXPECT_EQ (1, assertions[0].flags);

            auto* host = session.Created<FakeComponentDescriptor>().at (0);
            ASSERT_EQ (1u, host->processProcs.size());
            const auto maps = session.Created<FakePropertyMap>();
            // Maps are listed in creation order: [0] is the caller's map and [1] the duplicate
            // made for the registration.
            ASSERT_EQ (2u, maps.size()) << "the original and its copy";
            // When the copy lacks the length, the original map is registered instead. When only
            // the removal fails, the copy is still registered, with the length left in.
            EXPECT_EQ (GetParam().copyPassed ? maps[1]->values : maps[0]->values, host->processProcs[0].properties);
        }
        AAXShutdown (nullptr);
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    INSTANTIATE_TEST_SUITE_P (Table, BufferLengthCopyFailures, ::testing::Values (
        BufferLengthCase { "copy lacks the length", true, false, 89, "0 != gotPropertySuccess", false },
        BufferLengthCase { "removal fails", false, true, 93, "AAX_SUCCESS == removeNativeAudioBufferLengthResult", true }));

    TEST (ComponentDescriptor, WithVersion3HandsTheWholeRegistrationToTheHost)
    {
        HostSession session;
        {
            AAX_VComponentDescriptor descriptor (session.HostUnknown());
            AAX_IPropertyMap* map = descriptor.NewPropertyMap();
            map->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&nativeProc));
            AAX_CSelector ids[2] = {};
            // With version 3 the host does the whole registration from the map and writes the
            // procedure ID itself.
            EXPECT_EQ (0, descriptor.AddProcessProc (map, ids, 2));
            auto* host = session.Created<FakeComponentDescriptor>().at (0);
            ASSERT_EQ (1u, host->processProcs.size());
            EXPECT_EQ (host->processProcs[0].id, ids[0]);
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (ComponentDescriptor, DuplicatesProperties10To401)
    {
        HostSession session;
        {
            AAX_VComponentDescriptor descriptor (session.HostUnknown());
            AAX_IPropertyMap* source = descriptor.NewPropertyMap();
            // Each ID is stored with twice its value, so 10 gives 20 and 401 gives 802 below. IDs
            // 9 and 402 sit just outside the copied range.
            for (int32_t id : { 9, 10, 200, 401, 402 })
                source->AddProperty ((AAX_EProperty) id, id * 2);
            int target = 0;
            source->AddPointerProperty (AAX_eProperty_NativeProcessProc, &target);

            AAX_IPropertyMap* copy = descriptor.DuplicatePropertyMap (source);
            ASSERT_NE (nullptr, copy);
            ASSERT_NE (source, copy);
            AAX_CPropertyValue value = 0;
            EXPECT_EQ (0, copy->GetProperty ((AAX_EProperty) 9, &value));
            // ID 9 is missing from the copy, while 10 is present with value 20.
            EXPECT_NE (0, copy->GetProperty ((AAX_EProperty) 10, &value));
            EXPECT_EQ (20, value);
            EXPECT_NE (0, copy->GetProperty ((AAX_EProperty) 401, &value));
            EXPECT_EQ (802, value);
            EXPECT_EQ (0, copy->GetProperty ((AAX_EProperty) 402, &value));
            const void* pointer = nullptr;
            // The pointer property is copied as well.
            EXPECT_NE (0, copy->GetPointerProperty (AAX_eProperty_NativeProcessProc, &pointer));
            EXPECT_EQ (&target, pointer);
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (ComponentDescriptor, ForwardsFieldsToVersion1AndTemporaryDataToVersion2)
    {
        // Version 0 offers no component-descriptor interface, version 1 offers only the first, and
        // version 2 offers both.
        for (int version = 0; version <= 2; ++version)
        {
            HostConfig config;
            config.componentDescriptorVersion = version;
            HostSession session (config);
            {
                AAX_VComponentDescriptor wrapper (session.HostUnknown());
                // Calls go through the interface reference, so the default arguments come from the
                // interface's declarations: C++ binds default arguments by the static type.
                AAX_IComponentDescriptor& descriptor = wrapper; // with the interface's default arguments
                // Version 0 gives no host object, so every forwarded call answers -20004; version
                // 1 is enough for all of these calls.
                const AAX_Result need1 = version >= 1 ? 0 : -20004;
                EXPECT_EQ (need1, descriptor.AddAudioIn (0));
                EXPECT_EQ (need1, descriptor.AddAudioOut (1));
                EXPECT_EQ (need1, descriptor.AddAudioBufferLength (2));
                EXPECT_EQ (need1, descriptor.AddDataInPort (3, 4));
                EXPECT_EQ (need1, descriptor.AddPrivateData (4, 8));
                EXPECT_EQ (need1, descriptor.AddSampleRate (5));
                EXPECT_EQ (need1, descriptor.AddClock (6));
                EXPECT_EQ (need1, descriptor.AddSideChainIn (7));
                EXPECT_EQ (need1, descriptor.AddReservedField (8, 1));
                EXPECT_EQ (need1, descriptor.AddDMAInstance (9, 0));
                EXPECT_EQ (need1, descriptor.AddMIDINode (10, AAX_eMIDINodeType_LocalInput, "in", 1));
                const AAX_CTypeID meters[] = { 1 };
                EXPECT_EQ (need1, descriptor.AddMeters (11, meters, 1));
                EXPECT_EQ (need1, descriptor.AddAuxOutputStem (12, AAX_eStemFormat_Mono, "aux"));
                // Temporary data needs version 2. Below that it answers -20009, even when there is
                // no host object at all.
                EXPECT_EQ (version >= 2 ? 0 : -20009, descriptor.AddTemporaryData (13, 4));
                EXPECT_EQ (need1, descriptor.Clear());
                EXPECT_EQ (need1, descriptor.AddProcessProc_Native (&nativeProc, nullptr));
                EXPECT_EQ (need1, descriptor.AddProcessProc_TI ("a.dll", "p", nullptr));
                if (version >= 1)
                {
                    auto* host = session.Created<FakeComponentDescriptor>().at (0);
                    // The native and TI calls above are the two process procedures registered.
                    ASSERT_EQ (2u, host->processProcs.size());
                }
            }
            EXPECT_EQ (kBalanced, session.OutstandingReferences()) << "version " << version;
        }
    }

    //==============================================================================
    TEST (EffectDescriptor, ForwardsAndPassesTheHostObjectsOfItsComponents)
    {
        HostSession session;
        {
            AAX_VEffectDescriptor descriptor (session.HostUnknown());
            EXPECT_EQ (0, descriptor.AddName ("Vorn2"));
            EXPECT_EQ (0, descriptor.AddCategory (AAX_ePlugInCategory_Dynamics));
            EXPECT_EQ (0, descriptor.AddProcPtr (reinterpret_cast<void*> (&initProc), kAAX_ProcPtrID_Create_EffectGUI));
            AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
            ASSERT_NE (nullptr, component);
            EXPECT_EQ (0, descriptor.AddComponent (component));
            EXPECT_EQ (-20004, descriptor.AddComponent (nullptr)) << "the host refuses a null component";
            EXPECT_EQ (0, descriptor.AddResourceInfo (AAX_eResourceType_PageTable, "table.xml"));
            EXPECT_EQ (0, descriptor.AddMeterDescription (1, "meter", descriptor.NewPropertyMap()));
            EXPECT_EQ (0, descriptor.AddControlMIDINode (1, AAX_eMIDINodeType_Global, "ctl", 1));

            auto* host = session.Created<FakeEffectDescriptor>().at (0);
            EXPECT_EQ (std::vector<std::string> { "Vorn2" }, host->names);
            EXPECT_EQ ((uint32_t) AAX_ePlugInCategory_Dynamics, host->categories);
            ASSERT_EQ (1u, host->components.size());
            // The host receives its own component-descriptor object, not the wrapper, so the
            // wrapper hands over the host object behind the component.
            EXPECT_EQ (session.Created<FakeComponentDescriptor>().at (0), host->components[0]);
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (EffectDescriptor, WithoutVersion2RefusesOnlyTheControlMidiNode)
    {
        HostConfig config;
        // Only the version-1 effect descriptor interface is offered.
        config.effectDescriptorVersion = 1;
        HostSession session (config);
        AAX_VEffectDescriptor descriptor (session.HostUnknown());
        EXPECT_EQ (0, descriptor.AddName ("x"));
        // Control MIDI nodes need version 2, so this call alone is refused with -20009.
        EXPECT_EQ (-20009, descriptor.AddControlMIDINode (1, AAX_eMIDINodeType_Global, "ctl", 1));
    }

    //==============================================================================
    TEST (Collection, MakesDistinctDescriptorsAndDeletesThemWithItself)
    {
        HostSession session;
        {
            AAX_VCollection collection (session.HostUnknown());
            // Each NewDescriptor returns a new descriptor owned by the collection. Leaving the
            // scope deletes them with it, which the balance check confirms.
            AAX_IEffectDescriptor* first = collection.NewDescriptor();
            AAX_IEffectDescriptor* second = collection.NewDescriptor();
            EXPECT_NE (first, second);
            EXPECT_EQ (0, collection.AddEffect ("id", first));
            // The host refuses a null descriptor.
            EXPECT_EQ (-20004, collection.AddEffect ("id", nullptr));
            EXPECT_EQ (0, collection.SetManufacturerName ("Morvenlabs"));
            EXPECT_EQ (0, collection.AddPackageName ("Vorn2"));
            EXPECT_EQ (0, collection.SetPackageVersion (0x10200));
            // The collection's own property map is handed on as the collection's properties.
            EXPECT_EQ (0, collection.SetProperties (collection.NewPropertyMap()));
            EXPECT_NE (nullptr, collection.DescriptionHost());
            EXPECT_NE (nullptr, collection.HostDefinition());

            auto* host = session.Created<FakeCollection>().at (0);
            EXPECT_EQ ("Morvenlabs", host->manufacturerName);
            EXPECT_EQ (0x10200u, host->packageVersion);
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (Collection, WithoutAFactoryForwardsNothing)
    {
        HostConfig config;
        config.factory = HostConfig::Factory::absent;
        config.offersDescriptionHost = false;
        HostSession session (config);
        {
            AAX_VCollection collection (session.HostUnknown());
            // With no factory there is no host object, so writes answer -20004 and objects that
            // would come from the factory, such as property maps, are null.
            EXPECT_EQ (nullptr, collection.GetIUnknown());
            EXPECT_EQ (-20004, collection.SetManufacturerName ("x"));
            EXPECT_EQ (nullptr, collection.NewPropertyMap());
            EXPECT_EQ (nullptr, collection.DescriptionHost());
            // An effect descriptor is still made, but it too has no host object to forward to.
            AAX_IEffectDescriptor* descriptor = collection.NewDescriptor();
            ASSERT_NE (nullptr, descriptor);
            EXPECT_EQ (-20004, descriptor->AddName ("x"));
            EXPECT_EQ (nullptr, descriptor->NewPropertyMap());
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (Collection, ConstructorsThrowWhenTheFactoryIsPromisedButMissingAndLeakNothing)
    {
        HostConfig config;
        config.factory = HostConfig::Factory::answersNull;
        HostSession session (config);
        // The host promises a factory but it answers null, so each wrapper constructor throws the
        // acfResult. The balance check below shows that anything they had acquired was released.
        EXPECT_THROW (AAX_VCollection collection (session.HostUnknown()), acfResult);
        EXPECT_THROW (AAX_VEffectDescriptor effect (session.HostUnknown()), acfResult);
        EXPECT_THROW (AAX_VComponentDescriptor component (session.HostUnknown()), acfResult);
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (DescriptionHost, HandsOutFeatureInfoWithTheHostsSupportAndProperties)
    {
        HostConfig config;
        // The host reports stereo as supported and leaves every other stem format unset.
        config.stemFormatSupport = { { AAX_eStemFormat_Stereo, AAX_eSupportLevel_Supported } };
        HostSession session (config);
        {
            AAX_VCollection collection (session.HostUnknown());
            const AAX_IDescriptionHost* host = collection.DescriptionHost();
            ASSERT_NE (nullptr, host);
            std::unique_ptr<const AAX_IFeatureInfo> feature (host->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat));
            ASSERT_NE (nullptr, feature);
            EXPECT_TRUE (feature->ID() == AAXATTR_ClientFeature_StemFormat);
            AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;
            EXPECT_EQ (0, feature->SupportLevel (level));
            // For the stem-format feature the support level is ByProperty: the answers per format
            // are in the feature's property map.
            EXPECT_EQ (AAX_eSupportLevel_ByProperty, level);
            std::unique_ptr<const AAX_IPropertyMap> properties (feature->AcquireProperties());
            ASSERT_NE (nullptr, properties);
            AAX_CPropertyValue support = 0;
            // The property ID is the stem format itself, and its value is the support level.
            EXPECT_NE (0, properties->GetProperty ((AAX_EProperty) AAX_eStemFormat_Stereo, &support));
            EXPECT_EQ (AAX_eSupportLevel_Supported, support);
            // Unset formats are not found.
            EXPECT_EQ (0, properties->GetProperty ((AAX_EProperty) AAX_eStemFormat_7_1_2, &support));

            acfUID unknownFeature = AAXATTR_ClientFeature_StemFormat;
            // Changing one bit gives an unknown feature ID, for which the description host returns
            // null.
            unknownFeature.Data4[7] ^= 1;
            EXPECT_EQ (nullptr, host->AcquireFeatureProperties (unknownFeature));
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (DescriptionHost, FeatureInfoWithoutItsInterfaceAnswersNullObject)
    {
        HostConfig config;
        // Host objects are made without the feature-info interface.
        config.offersFeatureInfo = false;
        HostSession session (config);
        {
            AAX_VCollection collection (session.HostUnknown());
            std::unique_ptr<const AAX_IFeatureInfo> feature (collection.DescriptionHost()->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat));
            // The feature object is still handed out, but with no interface behind it SupportLevel
            // answers -20004 and AcquireProperties returns null.
            ASSERT_NE (nullptr, feature);
            AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;
            EXPECT_EQ (-20004, feature->SupportLevel (level));
            EXPECT_EQ (nullptr, feature->AcquireProperties());
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }
}
