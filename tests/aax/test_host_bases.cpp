// The host-processor and direct-data bases: default behaviour, initialisation and its references.
#include <AAX_CEffectDirectData.h>
#include <AAX_CHostProcessor.h>
#include <AAX_Errors.h>
#include <AAX_IController.h>
#include <AAX_IPrivateDataAccess.h>
#include <FakeHost.h>

#include <gtest/gtest.h>

using namespace vorn2::testhost;

namespace
{
    // OutstandingReferences lists references not yet given back, so an empty list means every
    // AddRef was balanced.
    const std::vector<std::string> kBalanced;

    /** Holds a component object through one reference, as a host does. */
    template <class T>
    struct Held
    {
        // Takes the single reference a host would hold. There is no delete, so ending the object
        // is left to the Release in the destructor.
        Held() : object (new T()) { object->GetPrivateUnknown()->AddRef(); }
        ~Held() { object->GetPrivateUnknown()->Release(); }
        T* operator->() const { return object; }
        T* object;
    };

    TEST (HostProcessorBase, TranslatesOutputBoundsUnchangedAndRecordsBothRanges)
    {
        Held<AAX_CHostProcessor> processor;
        int64_t start = -1, length = -1;
        // With the default translation the output bounds equal the input ones, and both the source
        // and destination ranges are recorded.
        EXPECT_EQ (0, processor->InitOutputBounds (5, 10, &start, &length));
        EXPECT_EQ (5, start);
        EXPECT_EQ (10, length);
        EXPECT_EQ (5, processor->GetSrcStart());
        EXPECT_EQ (10, processor->GetSrcLength());
        EXPECT_EQ (5, processor->GetDstStart());
        EXPECT_EQ (10, processor->GetDstLength());

        // A null out pointer fails before anything is recorded, so the source start below is still
        // the 5 from the first call.
        EXPECT_EQ (AAX_ERROR_PLUGIN_NULL_PARAMETER, processor->InitOutputBounds (7, 8, nullptr, &length));
        EXPECT_EQ (AAX_ERROR_PLUGIN_NULL_PARAMETER, processor->InitOutputBounds (7, 8, &start, nullptr));
        EXPECT_EQ (5, processor->GetSrcStart()) << "nothing recorded";

        EXPECT_EQ (0, processor->SetLocation (1234));
        EXPECT_EQ (1234, processor->GetLocation());
    }

    TEST (HostProcessorBase, UsesTheDerivedTranslationOfBounds)
    {
        struct Doubling : AAX_CHostProcessor
        {
            // Doubles the length and returns -1. The test can then see that InitOutputBounds uses
            // the translated values but ignores the translation's result.
            AAX_Result TranslateOutputBounds (int64_t s, int64_t l, int64_t& os, int64_t& ol) override { os = s; ol = 2 * l; return -1; }
        };
        Held<Doubling> processor;
        int64_t start = 0, length = 0;
        EXPECT_EQ (0, processor->InitOutputBounds (3, 4, &start, &length)) << "whatever the translation answers";
        // 4 doubled gives 8, both in the out parameter and in the recorded destination length.
        EXPECT_EQ (8, length);
        EXPECT_EQ (8, processor->GetDstLength());
    }

    TEST (HostProcessorBase, AnswersTheDefaultHooks)
    {
        Held<AAX_CHostProcessor> processor;
        int32_t window = 0;
        // The render, analyse and clip-name hooks answer -20009 by default, while the pre and post
        // hooks answer 0. The raw codes are compared as numbers.
        EXPECT_EQ (-20009, processor->RenderAudio (nullptr, 0, nullptr, 0, &window));
        EXPECT_EQ (0, processor->PreRender (1, 1, 64));
        EXPECT_EQ (0, processor->PostRender());
        EXPECT_EQ (-20009, processor->AnalyzeAudio (nullptr, 0, &window));
        EXPECT_EQ (0, processor->PreAnalyze (1, 64));
        EXPECT_EQ (0, processor->PostAnalyze());
        EXPECT_EQ (-20009, processor->GetClipNameSuffix (8, nullptr));
    }

    TEST (HostProcessorBase, DelegateOperationsBeforeInitialisationAnswerWithoutCrashing)
    {
        Held<AAX_CHostProcessor> processor;
        int32_t samples = 0;
        // Before Initialize there is no host delegate to forward to, so GetAudio answers
        // AAX_ERROR_NULL_OBJECT and the side-chain count is 0.
        EXPECT_EQ (AAX_ERROR_NULL_OBJECT, processor->GetAudio (nullptr, 0, 0, &samples));
        EXPECT_EQ (0, processor->GetSideChainInputNum());
    }

    TEST (HostProcessorBase, InitialisesOverTheHostAndForwardsToItsDelegate)
    {
        // The session outlives the processor so references can still be counted after the
        // processor is released.
        HostSession session;
        {
            Held<AAX_CHostProcessor> processor;
            EXPECT_EQ (0, processor->Initialize (session.HostUnknown()));
            ASSERT_NE (nullptr, processor->Controller());
            AAX_CSampleRate rate = 0;
            EXPECT_EQ (0, processor->Controller()->GetSampleRate (&rate));
            EXPECT_EQ (nullptr, processor->EffectParameters()) << "this host has no effect-parameters object to hand out";
            int32_t samples = 32;
            // The call reaches the session's host-processor delegate, which records its arguments.
            // That delegate's side-chain count of 2 comes back unchanged.
            EXPECT_EQ (0, processor->GetAudio (nullptr, 2, 48, &samples));
            EXPECT_EQ (2, processor->GetSideChainInputNum());
            const std::vector<std::string> expected = { "GetAudio(2,48)", "GetSideChainInputNum" };
            EXPECT_EQ (expected, session.HostProcessorDelegate().calls);
            // Uninitialize drops the controller and gives back every host reference. The check
            // after the inner scope confirms that destruction adds nothing.
            EXPECT_EQ (0, processor->Uninitialize());
            EXPECT_EQ (nullptr, processor->Controller());
            EXPECT_EQ (kBalanced, session.OutstandingReferences());
        }
        EXPECT_EQ (kBalanced, session.OutstandingReferences());
    }

    TEST (HostProcessorBase, ASecondInitialisationLeaksNothing)
    {
        HostSession first, second;
        {
            Held<AAX_CHostProcessor> processor;
            EXPECT_EQ (0, processor->Initialize (first.HostUnknown()));
            // Initialising over a second host releases everything taken from the first before
            // holding the second's interfaces.
            EXPECT_EQ (0, processor->Initialize (second.HostUnknown()));
            EXPECT_EQ (kBalanced, first.OutstandingReferences()) << "the first host's interfaces are given back";
            EXPECT_FALSE (second.OutstandingReferences().empty());
        }
        EXPECT_EQ (kBalanced, second.OutstandingReferences()) << "the destructor releases what it still holds";
    }

    TEST (HostProcessorBase, InitialisationWithANullUnknownIsNotInitialised)
    {
        Held<AAX_CHostProcessor> processor;
        // With a null unknown, Initialize reports AAX_ERROR_NOT_INITIALIZED, yet Controller()
        // still returns a wrapper whose calls answer -20004 because nothing is behind it.
        EXPECT_EQ (AAX_ERROR_NOT_INITIALIZED, processor->Initialize (nullptr));
        ASSERT_NE (nullptr, processor->Controller()) << "the controller wrapper exists but holds nothing";
        AAX_CSampleRate rate = 0;
        EXPECT_EQ (-20004, processor->Controller()->GetSampleRate (&rate));
        int32_t samples = 0;
        EXPECT_EQ (AAX_ERROR_NULL_OBJECT, processor->GetAudio (nullptr, 0, 0, &samples));
    }

    //==============================================================================
    TEST (DirectDataBase, InitialisesAndCallsItsHooks)
    {
        struct Recording : AAX_CEffectDirectData
        {
            // Answers 17 so the test can see Initialize pass the hook's result through. The
            // counter shows whether the hook ran.
            AAX_Result Initialize_PrivateDataAccess() override { ++initialised; return 17; }
            AAX_Result TimerWakeup_PrivateDataAccess (AAX_IPrivateDataAccess* access) override
            {
                char buffer[4] = {};
                // Reads 4 bytes at port 2, offset 0, which the session's access object records as
                // one call.
                return access->ReadPortDirect (2, 0, 4, buffer);
            }
            int initialised = 0;
        };

        HostSession session;
        {
            Held<Recording> directData;
            // A null unknown fails before the hook, so the counter stays 0.
            EXPECT_EQ (AAX_ERROR_NOT_INITIALIZED, directData->Initialize (nullptr));
            EXPECT_EQ (0, directData->initialised);
            EXPECT_EQ (17, directData->Initialize (session.HostUnknown())) << "answers the hook";
            EXPECT_EQ (1, directData->initialised);

            // The session's access object is handed over as the IACFUnknown that TimerWakeup
            // takes, upcast through AAX_IACFPrivateDataAccess.
            IACFUnknown* access = static_cast<AAX_IACFPrivateDataAccess*> (&session.PrivateDataAccess());
            EXPECT_EQ (0, directData->TimerWakeup (access));
            EXPECT_EQ (std::vector<std::string> { "Read(2,0,4)" }, session.PrivateDataAccess().calls);
            // Without an access object the hook is not reached and the call answers -20004.
            EXPECT_EQ (-20004, directData->TimerWakeup (nullptr)) << "a timer call without an access object";
            EXPECT_EQ (0, directData->NotificationReceived (1, nullptr, 0));
            EXPECT_EQ (0, directData->Uninitialize());
        }
    }

    TEST (DirectDataBase, DefaultsAnswerZero)
    {
        // Both hooks answer 0 when a derived class does not override them.
        Held<AAX_CEffectDirectData> directData;
        EXPECT_EQ (0, directData->Initialize_PrivateDataAccess());
        EXPECT_EQ (0, directData->TimerWakeup_PrivateDataAccess (nullptr));
    }
}
