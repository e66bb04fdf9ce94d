// The GUI base: initialisation against the host and the instance's effect-parameters object,
// attach and detach sequences, and tear-down in any order with the module's live count back to 0.
#include "AAX_CEffectGUI.h"
#include "AAX_IViewContainer.h"
#include "CACFUnknown.h"

#include "test_effect_fakehost.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Events = std::vector<std::string>;

namespace
{
    /** Records the derived-class operations as the framework's GUI would fill them. */
    class RecordingGUI : public AAX_CEffectGUI
    {
    public:
        // Holds a reference to the caller's log, which must outlive the GUI; Instance keeps the
        // log as a member and releases the GUI before its members are destroyed.
        explicit RecordingGUI (Events& log) : events (log) {}
        // Logged last, so a test can tell destruction apart from a detach.
        ~RecordingGUI() override { events.push_back ("destroyed"); }

        // Logs before throwing, so a failing Initialize still leaves "contents" in the log.
        void CreateViewContents() override
        {
            events.push_back ("contents");
            if (throwInContents)
                throw std::runtime_error ("no editor");
        }

        void CreateViewContainer() override
        {
            // Records the container type and whether a native pointer came with it, giving "attach
            // type 3 with window" for the fake view.
            events.push_back ("attach type " + std::to_string (GetViewContainerType())
                              + (GetViewContainerPtr() != nullptr ? " with window" : " without window"));
        }

        void DeleteViewContainer() override
        {
            // Tells apart a detach while the base still holds a container from one with nothing
            // set: Uninitialize gives the first, SetViewContainer(nullptr) on an empty GUI the
            // second.
            events.push_back (std::string ("detach") + (GetViewContainer() != nullptr ? " while attached" : ""));
        }

        AAX_Result ParameterUpdated (AAX_CParamID id) override
        {
            // Each attach produces one entry per parameter in registration order, as
            // kEveryParameter lists them.
            events.push_back (std::string ("updated ") + id);
            return AAX_SUCCESS;
        }

        Events& events;
        bool throwInContents = false;
    };

    /** The host side of one instance: effect created and initialised, its GUI created. */
    struct Instance
    {
        // The effect is initialised before host.effect is set, so the host can hand this effect to
        // the GUI when it initialises; QueryInterface must return exactly the AAX_IACFEffectGUI
        // base.
        Instance()
        {
            effect = sample::CreateReferenced();
            EXPECT_EQ (effect->Initialize (&host), AAX_SUCCESS);
            host.effect = static_cast<AAX_IACFEffectParameters*> (effect);
            gui = new RecordingGUI (events);
            void* out = nullptr;
            EXPECT_EQ (gui->QueryInterface (IID_IAAXEffectGUIV1, &out), ACF_OK);
            EXPECT_EQ (out, static_cast<AAX_IACFEffectGUI*> (gui));
        }

        // Uninitialises, then drops the reference from CreateReferenced; the null check makes a
        // second call, such as the destructor's, do nothing.
        void ReleaseEffect()
        {
            if (effect != nullptr)
            {
                effect->Uninitialize();
                static_cast<AAX_IACFEffectParameters*> (effect)->Release();
                effect = nullptr;
                host.effect = nullptr;
            }
        }

        // Drops the GUI's reference without Uninitialize, leaving tear-down to the base's release
        // path.
        void ReleaseGUI()
        {
            if (gui != nullptr)
            {
                static_cast<AAX_IACFEffectGUI*> (gui)->Release();
                gui = nullptr;
            }
        }

        ~Instance()
        {
            // The GUI goes first, while the events it logs into still exist; then the effect.
            ReleaseGUI();
            ReleaseEffect();
        }

        fakehost::Host host;
        fakehost::ViewContainer view;
        Events events;
        sample::Effect* effect = nullptr;
        RecordingGUI* gui = nullptr;
    };

    // Order matches the sample's EffectInit: the four specs, then the bypass.
    const Events kEveryParameter { "updated FlushOn", "updated FlushDepth", "updated FlushGain",
                                   "updated TimeRateSync", "updated MasterBypassID" };

    // The first list comes by value so it can be appended to and returned without touching the
    // caller's copy.
    Events Concat (Events a, const Events& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }
}

TEST (GUIBase, initialise_builds_the_contents_and_finds_the_effect)
{
    // Baseline of live ACF objects; after the block every object the instance made must be gone.
    const auto before = CACFUnknown::LiveObjectCount();
    {
        Instance instance;
        EXPECT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);
        // Initialize builds the contents once but attaches nothing, so no ParameterUpdated entries
        // appear.
        EXPECT_EQ (instance.events, (Events { "contents" }));
        EXPECT_EQ (instance.gui->GetEffectParameters(), static_cast<AAX_IACFEffectParameters*> (instance.effect));
        EXPECT_EQ (dynamic_cast<sample::Effect*> (instance.gui->GetEffectParameters()), instance.effect);
        EXPECT_NE (instance.gui->GetController(), nullptr);
        EXPECT_NE (instance.gui->GetTransport(), nullptr);
        EXPECT_EQ (instance.gui->GetViewContainer(), nullptr);
        EXPECT_EQ (instance.gui->GetViewContainerType(), 0);
        EXPECT_EQ (instance.gui->GetViewContainerPtr(), nullptr);
        // The other reference is the one CreateReferenced took.
        EXPECT_EQ (instance.effect->GetRefCount(), 2) << "the GUI holds one reference";

        AAX_CString label;
        AAX_Point size { 1, 2 };
        // With no custom label the base answers AAX_ERROR_NULL_OBJECT; the other base hooks answer
        // success.
        EXPECT_EQ (instance.gui->GetCustomLabel (0, &label), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ (instance.gui->GetViewSize (&size), AAX_SUCCESS);
        EXPECT_EQ (instance.gui->Draw (nullptr), AAX_SUCCESS);
        EXPECT_EQ (instance.gui->TimerWakeup(), AAX_SUCCESS);
        EXPECT_EQ (instance.gui->NotificationReceived (0, nullptr, 0), AAX_SUCCESS);
        EXPECT_EQ (instance.gui->SetControlHighlightInfo ("FlushGain", 1, AAX_eHighlightColor_Red), AAX_SUCCESS);
    }
    EXPECT_EQ (CACFUnknown::LiveObjectCount(), before);
}

TEST (GUIBase, initialise_without_a_host_answers_not_initialised)
{
    Events events;
    RecordingGUI gui (events);
    // A null host fails before CreateViewContents, so nothing is logged and no effect is found.
    EXPECT_EQ (gui.Initialize (nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (gui.GetEffectParameters(), nullptr);
    // The controller wrapper survives the failed Initialize and is cleared only by Uninitialize,
    // as the next checks show.
    EXPECT_NE (gui.GetController(), nullptr) << "the controller wrapper stays";
    EXPECT_EQ (gui.Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (gui.GetController(), nullptr);
}

TEST (GUIBase, attach_detach_sequences)
{
    Instance instance;
    ASSERT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);
    instance.events.clear();

    // detach with nothing attached still tells the derived class once
    EXPECT_EQ (instance.gui->SetViewContainer (nullptr), AAX_SUCCESS);
    EXPECT_EQ (instance.events, (Events { "detach" }));
    instance.events.clear();

    // Attach and detach repeat cleanly: each attach reports type 3 from the fake view and pushes
    // every parameter, each detach still sees the container set.
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ (instance.gui->SetViewContainer (&instance.view), AAX_SUCCESS);
        EXPECT_EQ (instance.gui->GetViewContainerType(), 3);
        EXPECT_NE (instance.gui->GetViewContainer(), nullptr);
        EXPECT_EQ (instance.gui->SetViewContainer (nullptr), AAX_SUCCESS);
        EXPECT_EQ (instance.gui->GetViewContainer(), nullptr);
        EXPECT_EQ (instance.events, Concat (Concat ({ "attach type 3 with window" }, kEveryParameter), { "detach while attached" }))
            << "round " << round;
        instance.events.clear();
    }

    // attach while attached replaces the container
    EXPECT_EQ (instance.gui->SetViewContainer (&instance.view), AAX_SUCCESS);
    EXPECT_EQ (instance.gui->SetViewContainer (&instance.view), AAX_SUCCESS);
    // No detach is logged between the two attaches; the base replaces the container and pushes
    // every parameter again.
    EXPECT_EQ (instance.events, Concat (Concat (Concat ({ "attach type 3 with window" }, kEveryParameter),
                                                { "attach type 3 with window" }), kEveryParameter));
    instance.events.clear();

    // uninitialise detaches through the derived class, twice is harmless
    EXPECT_EQ (instance.gui->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (instance.events, (Events { "detach while attached" }));
    EXPECT_EQ (instance.gui->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (instance.events, (Events { "detach while attached" }));
    EXPECT_EQ (instance.gui->GetEffectParameters(), nullptr);
    // Uninitialize also returned the GUI's reference, leaving only the host's.
    EXPECT_EQ (instance.effect->GetRefCount(), 1);
}

TEST (GUIBase, gui_released_before_the_effect)
{
    const auto before = CACFUnknown::LiveObjectCount();
    {
        Instance instance;
        ASSERT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);
        ASSERT_EQ (instance.gui->SetViewContainer (&instance.view), AAX_SUCCESS);
        instance.events.clear();

        instance.ReleaseGUI();   // without uninitialising, with a view attached
        // Only "destroyed" appears: releasing with a view attached does not reach the derived
        // DeleteViewContainer.
        EXPECT_EQ (instance.events, (Events { "destroyed" }));
        EXPECT_EQ (instance.effect->GetRefCount(), 1);
        // The effect alone is left, since the GUI returned its reference on destruction.
        EXPECT_EQ (CACFUnknown::LiveObjectCount(), before + 1);

        instance.ReleaseEffect();
        EXPECT_EQ (CACFUnknown::LiveObjectCount(), before);
        // Both the controller and the host itself end with no references held.
        EXPECT_EQ (instance.host.controller.refs.load(), 0);
        EXPECT_EQ (instance.host.refs.load(), 0);
    }
}

TEST (GUIBase, effect_released_before_the_gui)
{
    const auto before = CACFUnknown::LiveObjectCount();
    {
        Instance instance;
        ASSERT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);

        instance.ReleaseEffect();   // the host's reference goes; the GUI's keeps the object
        // Two objects remain over the baseline: the GUI and the effect it keeps alive.
        EXPECT_EQ (CACFUnknown::LiveObjectCount(), before + 2);

        ASSERT_EQ (instance.gui->SetViewContainer (&instance.view), AAX_SUCCESS);   // still safe to update
        EXPECT_EQ (instance.gui->Uninitialize(), AAX_SUCCESS);
        EXPECT_EQ (CACFUnknown::LiveObjectCount(), before + 1) << "the GUI gave its reference back";

        instance.ReleaseGUI();
        EXPECT_EQ (CACFUnknown::LiveObjectCount(), before);
    }
}

TEST (GUIBase, initialise_twice_keeps_one_reference)
{
    Instance instance;
    ASSERT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);
    ASSERT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);
    // A second Initialize adds no reference: still the host's plus one from the GUI.
    EXPECT_EQ (instance.effect->GetRefCount(), 2);
    instance.ReleaseGUI();
    // Release without Uninitialize still returned the GUI's reference.
    EXPECT_EQ (instance.effect->GetRefCount(), 1);
}

TEST (GUIBase, exceptions_from_the_derived_class_do_not_reach_the_host)
{
    Instance instance;
    instance.gui->throwInContents = true;
    // An exception thrown in CreateViewContents comes back as AAX_ERROR_UNKNOWN_EXCEPTION instead
    // of propagating.
    EXPECT_EQ (instance.gui->Initialize (&instance.host), AAX_ERROR_UNKNOWN_EXCEPTION);
    instance.gui->throwInContents = false;
    EXPECT_EQ (instance.gui->Initialize (&instance.host), AAX_SUCCESS);
    // After the failed attempt and the retry the GUI holds one reference, not two.
    EXPECT_EQ (instance.effect->GetRefCount(), 2);
}
