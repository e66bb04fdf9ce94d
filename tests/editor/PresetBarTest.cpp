// The preset bar: the menu built from the preset folder in the store's list order, stepping, picking
// from the menu, and saving and deleting through the real dialogs, also when the window goes while
// a dialog is open.
#include "EditorTestSupport.h"

#include <map>
#include <vector>

using namespace vorn2::test;

namespace
{
/** Waits for the preset dialog's modal loop and then does one thing to the dialog. */
class DialogDriver : private juce::Timer
{
public:
    using Action = std::function<void (juce::AlertWindow&)>;

    explicit DialogDriver (Action actionToTake) : action (std::move (actionToTake)) { startTimer (10); }
    ~DialogDriver() override { stopTimer(); }

    bool hasActed() const { return acted; }
    juce::String proposedName;   // what the name field held when the dialog came up
    juce::String dialogTitle;

private:
    void timerCallback() override
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            stopTimer();
            acted = true;
            dialogTitle = alert->getName();
            if (auto* field = alert->getTextEditor ("PresetName"))
                proposedName = field->getText();
            action (*alert);
        }
    }

    Action action;
    bool acted = false;
};

void clickButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* c : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (c); button != nullptr && button->getButtonText() == text)
        {
            button->triggerClick();
            return;
        }
    ADD_FAILURE() << "the dialog has no button " << text;
}

DialogDriver::Action typeAndClick (const juce::String& name, const juce::String& buttonText)
{
    return [name, buttonText] (juce::AlertWindow& alert)
    {
        if (auto* field = alert.getTextEditor ("PresetName"))
            field->setText (name, false);
        clickButton (alert, buttonText);
    };
}

juce::String presetText (float depth, float syncOn = 1.0f)
{
    juce::XmlElement root ("Vorn2");
    root.setAttribute ("presetName", "as saved");
    for (const auto& [id, value] : { std::pair { "FlushDepth", depth }, std::pair { "FlushSyncOn", syncOn } })
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    return root.toString();
}

/** Every file and folder below `folder` with its content ("/" for a folder). */
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::String> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entries[entry.getFile().getRelativePathFrom (folder)] = entry.isDirectory() ? juce::String ("/") : entry.getFile().loadFileAsString();
    return entries;
}

bool anAlertWindowIsOnTheDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->isVisible())
            return true;
    return false;
}

class PresetBar : public EditorTestBase
{
protected:
    void writePreset (const juce::String& relativePath, float depth, float syncOn = 1.0f)
    {
        const auto file = presetFolder.getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (presetText (depth, syncOn)));
    }

    float storedDepth (const juce::String& relativePath)
    {
        if (auto xml = juce::parseXML (presetFolder.getChildFile (relativePath)))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == "FlushDepth")
                    return (float) param->getDoubleAttribute ("value");
        return -1.0f;
    }

    juce::ComboBox& presetBox()
    {
        for (auto* c : editor->getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (c); box != nullptr && box->getBounds().getY() == 33)
                return *box;
        throw std::runtime_error ("no preset box");
    }

    /** What the box shows: the selected item's text, or "Default" when nothing is selected. */
    juce::String shownText()
    {
        auto& box = presetBox();
        return box.getSelectedItemIndex() < 0 && box.getText().isEmpty() ? box.getTextWhenNothingSelected() : box.getText();
    }

    juce::StringArray boxItems()
    {
        juce::StringArray items;
        for (int i = 0; i < presetBox().getNumItems(); ++i)
            items.add (presetBox().getItemText (i));
        return items;
    }

    PresetManager& store() { return *getProcessor().presetManager; }

    /** Clicks a preset-bar button as the user does and lets the dialog driver, if any, answer. */
    void click (const juce::String& buttonName, DialogDriver* driver = nullptr)
    {
        auto* button = child<juce::Button> (buttonName);
        ASSERT_NE (button, nullptr) << buttonName;
        button->triggerClick();
        if (driver != nullptr)
            ASSERT_TRUE (runUntil ([&] { return driver->hasActed() && juce::Component::getCurrentlyModalComponent() == nullptr; }));
        else
            pumpMessages (30);
    }

    /** Selects the item of that text as the keyboard's arrow keys do, without opening the menu. */
    void pick (const juce::String& name)
    {
        const auto index = boxItems().indexOf (name);
        ASSERT_GE (index, 0) << name;
        presetBox().setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    /** The menu windows on the screen, the box's own menu first and an open sub-menu after it. */
    static std::vector<juce::Component*> menuWindows()
    {
        std::vector<juce::Component*> windows;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window->isVisible())
                if (auto* handler = window->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu)
                    windows.push_back (window);
        return windows;
    }

    /** Presses the mouse on the box and lets it go, as the user opens the menu; waits for the menu. */
    void openMenuWithTheMouse()
    {
        auto& box = presetBox();
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = box.getLocalBounds().getCentre().toFloat();
        const auto event = [&] (juce::ModifierKeys buttons)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (mouse, centre, buttons, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &box, &box, now, centre, now, 1, false);
        };
        box.mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        box.mouseUp (event (juce::ModifierKeys()));
        ASSERT_TRUE (runUntil ([] { return ! menuWindows().empty(); })) << "no menu came up";
    }

    /** Opens the menu as the user does and picks the item along `path` (a sub-menu's title, then an
        item's text), the `occurrence`-th of that text in its menu; waits until the box has heard of it. */
    void pickFromMenu (const juce::StringArray& path, int occurrence = 0)
    {
        openMenuWithTheMouse();

        for (int level = 0; level < path.size(); ++level)
        {
            ASSERT_TRUE (runUntil ([level] { return (int) menuWindows().size() > level; })) << "no menu for " << path[level];
            juce::AccessibilityHandler* item = nullptr;
            int seen = 0;
            for (auto* c : menuWindows()[(size_t) level]->getChildren())
                if (auto* handler = c->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == path[level])
                    if (seen++ == (level == path.size() - 1 ? occurrence : 0))
                        item = handler;
            ASSERT_NE (item, nullptr) << "the menu has no item " << path[level];
            ASSERT_TRUE (item->getActions().invoke (juce::AccessibilityActionType::press)) << path[level];
        }

        ASSERT_TRUE (runUntil ([this] { return menuWindows().empty() && ! presetBox().isPopupActive(); })) << "the menu stayed open";
    }

    /** Opens the menu and dismisses it, which rebuilds the menu from the folder. */
    void openAndDismissTheMenu()
    {
        openMenuWithTheMouse();
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (runUntil ([this] { return menuWindows().empty() && ! presetBox().isPopupActive(); }));
    }
};
} // namespace

//==============================================================================
TEST_F (PresetBar, BuildsTheMenuFromTheFolderOneLevelDeepInTheStoresListOrder)
{
    writePreset ("B.preset", 0.1f);
    writePreset ("b.preset", 0.2f);
    writePreset ("c.PRESET", 0.3f);
    writePreset ("A/x.preset", 0.4f);
    writePreset ("A/y.preset", 0.5f);
    writePreset ("Deep/Deeper/z.preset", 0.6f);
    ASSERT_TRUE (presetFolder.getChildFile ("Empty").createDirectory());
    ASSERT_TRUE (presetFolder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    openEditor();

    struct Entry
    {
        juce::String text;
        int id;           // 0 for a sub-menu
        juce::StringArray subItems;
    };
    const std::vector<Entry> expected = {
        { "A", 0, { "x:1", "y:2" } },
        { "B", 3, {} },
        { "b", 4, {} },
        { "c", 5, {} },
        { "Deep", 0, {} },
        { "Empty", 0, {} },
    };
    // The framework shows a sub-menu without items as a disabled entry.
    const juce::StringArray disabled { "Deep", "Empty" };

    std::vector<Entry> actual;
    for (juce::PopupMenu::MenuItemIterator it (*presetBox().getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        Entry entry { item.text, item.itemID, {} };
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                entry.subItems.add (sub.getItem().text + ":" + juce::String (sub.getItem().itemID));
        EXPECT_EQ (item.isEnabled, ! disabled.contains (item.text)) << item.text;
        actual.push_back (entry);
    }

    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].text, expected[i].text);
        EXPECT_EQ (actual[i].id, expected[i].id) << expected[i].text;
        EXPECT_EQ (actual[i].subItems, expected[i].subItems) << expected[i].text;
    }

    // The box's items, counted across sub-menus, are the store's list.
    EXPECT_EQ (boxItems(), store().getAllPresets());
    EXPECT_EQ (shownText(), "Default");
}

TEST_F (PresetBar, ShowsTheCurrentPresetWhenTheWindowOpens)
{
    writePreset ("A.preset", 0.1f);
    writePreset ("default.preset", 0.2f);
    openEditor();
    EXPECT_EQ (store().getCurrentPreset(), "default");
    EXPECT_EQ (presetBox().getText(), "default");
    EXPECT_EQ (presetBox().getSelectedItemIndex(), 1);
}

TEST_F (PresetBar, MissingFolderGivesAnEmptyMenuShowingDefault)
{
    getProcessor();
    ASSERT_TRUE (presetFolder.deleteRecursively());
    openEditor();
    EXPECT_EQ (presetBox().getNumItems(), 0);
    EXPECT_EQ (shownText(), "Default");
    click ("Next Preset Button");
    EXPECT_EQ (shownText(), "Default");
    EXPECT_EQ (presetBox().getSelectedItemIndex(), -1);
}

TEST_F (PresetBar, StepsThroughThePresetsSelectingTheItemTheStoreLoaded)
{
    // Two names that differ only in case sit next to each other; stepping must land on each in turn.
    writePreset ("Loud.preset", 0.1f);
    writePreset ("loud.preset", 0.2f);
    writePreset ("Bank/Soft.preset", 0.3f);
    openEditor();
    ASSERT_EQ (boxItems(), juce::StringArray ({ "Soft", "Loud", "loud" }));

    const float depthOfItem[] = { 0.3f, 0.1f, 0.2f };
    const std::pair<const char*, int> steps[] = {
        { "Next Preset Button", 0 },
        { "Next Preset Button", 1 },
        { "Next Preset Button", 2 },
        { "Next Preset Button", 0 },     // wraps
        { "Previous Preset Button", 2 }, // wraps back
        { "Previous Preset Button", 1 },
    };

    for (const auto& [button, index] : steps)
    {
        SCOPED_TRACE (juce::String (button) + " to " + juce::String (index));
        click (button);
        EXPECT_EQ (presetBox().getSelectedItemIndex(), index);
        EXPECT_EQ (presetBox().getText(), store().getCurrentPreset());
        EXPECT_EQ (store().getCurrentPreset(), boxItems()[index]);
        EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), depthOfItem[index]) << "the values of the item shown";
    }

    click ("Previous Preset Button");
    EXPECT_EQ (presetBox().getText(), "Soft");
    EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), 0.3f);
}

struct OutsideChangeCase
{
    const char* what;
    std::vector<const char*> added, removed; // preset files changed by someone else while the window is open
    const char* button;
    const char* loaded;                      // what the store loads, and so what the box must show
    std::vector<const char*> menu;           // the menu afterwards
};

TEST_F (PresetBar, AStepNamesThePresetItLoadedWhenPresetsCameOrWentFromOutside)
{
    const OutsideChangeCase cases[] = {
        // The menu [Beta, Gamma] is stale: index 1 of the store's list is "Alpha", not "Gamma".
        { "added before the first", { "Ab", "Alpha" }, {}, "Previous Preset Button", "Alpha", { "Ab", "Alpha", "Beta", "Gamma" } },
        // Index 3 lies beyond the stale two-item menu, which would show "Default".
        { "added after the last", { "Zeta", "Zulu" }, {}, "Previous Preset Button", "Zulu", { "Beta", "Gamma", "Zeta", "Zulu" } },
        // Beta (current) and Gamma went: the store wraps round to "Delta" at index 0 of its list.
        { "removed", { "Delta" }, { "Beta", "Gamma" }, "Next Preset Button", "Delta", { "Delta" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        closeEditor();
        presetFolder.deleteRecursively();
        writePreset ("Beta.preset", 0.2f);
        writePreset ("Gamma.preset", 0.3f);
        openEditor();
        pick ("Beta");

        for (const auto* name : c.added)
            writePreset (juce::String (name) + ".preset", 0.5f);
        for (const auto* name : c.removed)
            ASSERT_TRUE (presetFolder.getChildFile (juce::String (name) + ".preset").deleteFile());

        click (c.button);
        const juce::String loaded (c.loaded);
        EXPECT_EQ (store().getCurrentPreset(), loaded);
        EXPECT_EQ (shownText(), loaded);
        EXPECT_EQ (presetBox().getText(), loaded);
        EXPECT_EQ (boxItems(), juce::StringArray (c.menu.data(), (int) c.menu.size()));
    }
}

TEST_F (PresetBar, StepsToTheRightOneOfTwoPresetsOfTheSameNameAfterAnOutsideChange)
{
    writePreset ("A/Same.preset", 0.1f);
    writePreset ("B/Same.preset", 0.2f);
    openEditor();
    writePreset ("0.preset", 0.3f); // sorts first: every index moves on by one

    const std::pair<const char*, float> steps[] = { { "0", 0.3f }, { "Same", 0.1f }, { "Same", 0.2f }, { "0", 0.3f } };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        click ("Next Preset Button");
        EXPECT_EQ (store().getCurrentPreset(), steps[i].first);
        EXPECT_EQ (presetBox().getSelectedItemIndex(), i % 3);
        EXPECT_EQ (presetBox().getText(), steps[i].first);
        EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), steps[i].second) << "the values of that entry's own file";
    }
}

struct MenuPick
{
    juce::StringArray path;
    int occurrence;
    float depth;  // of the file that the pick must load
    int index;    // of the item the box must show
};

TEST_F (PresetBar, EveryPickFromTheMenuLoadsThatItemsOwnFileAndShowsThatItem)
{
    writePreset ("A/Same.preset", 0.1f);
    writePreset ("B/Same.preset", 0.2f);
    writePreset ("Same.preset", 0.3f);
    openEditor();
    ASSERT_EQ (boxItems(), juce::StringArray ({ "Same", "Same", "Same" }));

    // With B's (or the top one's) loaded, the first item of the name is not the one shown: picking
    // A's must still load it; so must picking again the item that is shown, after a change.
    const MenuPick picks[] = {
        { { "B", "Same" }, 0, 0.2f, 1 },
        { { "A", "Same" }, 0, 0.1f, 0 },
        { { "A", "Same" }, 0, 0.1f, 0 },
        { { "Same" }, 0, 0.3f, 2 },
        { { "A", "Same" }, 0, 0.1f, 0 },
        { { "B", "Same" }, 0, 0.2f, 1 },
        { { "B", "Same" }, 0, 0.2f, 1 },
    };

    for (const auto& p : picks)
    {
        SCOPED_TRACE (p.path.joinIntoString ("/"));
        setParameter (getProcessor(), "FlushDepth", 0.9f);
        pickFromMenu (p.path, p.occurrence);
        EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), p.depth);
        EXPECT_EQ (store().getCurrentPreset(), "Same");
        EXPECT_EQ (presetBox().getSelectedItemIndex(), p.index);
        EXPECT_EQ (presetBox().getText(), "Same");

        // Opening the menu again rebuilds it and still shows the item that was loaded.
        openAndDismissTheMenu();
        EXPECT_EQ (presetBox().getSelectedItemIndex(), p.index);
        EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), p.depth) << "opening the menu loads nothing";
    }

    // A window opened afterwards shows the item of the preset loaded, too.
    closeEditor();
    openEditor();
    EXPECT_EQ (presetBox().getSelectedItemIndex(), 1);
}

struct PickThenStepCase
{
    juce::StringArray path;
    const char* button;
    int index;
    float depth;
    const char* name;
};

TEST_F (PresetBar, StepsGoOnFromTheItemPickedFromTheMenu)
{
    writePreset ("a.preset", 0.1f);
    writePreset ("Same.preset", 0.2f);
    writePreset ("sub/Same.preset", 0.3f);
    writePreset ("sub/z.preset", 0.4f);
    openEditor();
    ASSERT_EQ (boxItems(), juce::StringArray ({ "a", "Same", "Same", "z" }));

    const PickThenStepCase cases[] = {
        { { "sub", "Same" }, "Next Preset Button", 3, 0.4f, "z" },
        { { "sub", "Same" }, "Previous Preset Button", 1, 0.2f, "Same" },
        { { "Same" }, "Next Preset Button", 2, 0.3f, "Same" },
        { { "Same" }, "Previous Preset Button", 0, 0.1f, "a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.joinIntoString ("/") + " then " + c.button);
        pickFromMenu (c.path);
        click (c.button);
        EXPECT_EQ (presetBox().getSelectedItemIndex(), c.index);
        EXPECT_EQ (store().getCurrentPreset(), c.name);
        EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), c.depth);
    }
}

TEST_F (PresetBar, PickingAnItemWhoseFileWentShowsThePresetStillLoaded)
{
    writePreset ("A.preset", 0.1f);
    writePreset ("Gone.preset", 0.2f);
    openEditor();
    pick ("A");
    ASSERT_TRUE (presetFolder.getChildFile ("Gone.preset").deleteFile());

    pick ("Gone");
    EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), 0.1f);
    EXPECT_EQ (store().getCurrentPreset(), "A");
    EXPECT_EQ (boxItems(), juce::StringArray ({ "A" }));
    EXPECT_EQ (presetBox().getText(), "A");
    EXPECT_EQ (presetBox().getSelectedItemIndex(), 0);
}

TEST_F (PresetBar, OpeningTheMenuShowsTheFolderAsItIsNow)
{
    writePreset ("Beta.preset", 0.2f);
    openEditor();
    pick ("Beta");

    writePreset ("Alpha.preset", 0.1f);
    writePreset ("Bank/Deep.preset", 0.4f);
    ASSERT_EQ (boxItems(), juce::StringArray ({ "Beta" }));

    presetBox().showPopup();
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (30);

    EXPECT_EQ (boxItems(), juce::StringArray ({ "Alpha", "Deep", "Beta" }));
    EXPECT_EQ (presetBox().getText(), "Beta");
    EXPECT_EQ (presetBox().getSelectedItemIndex(), 2);
}

TEST_F (PresetBar, PickingAnItemLoadsItsPresetAndMovesTheControls)
{
    writePreset ("Free.preset", 0.7f, 0.0f);
    writePreset ("Synced.preset", 0.2f, 1.0f);
    openEditor();

    pick ("Free");
    EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), 0.7f);
    EXPECT_EQ (store().getCurrentPreset(), "Free");
    EXPECT_NEAR (child<juce::Slider> ("depthKnob")->getValue(), 0.7, 1e-6);
    EXPECT_TRUE (child ("rateKnob")->isVisible());
    EXPECT_FALSE (child ("syncRateKnob")->isVisible());

    pick ("Synced");
    EXPECT_FLOAT_EQ (parameterValue (getProcessor(), "FlushDepth"), 0.2f);
    EXPECT_FALSE (child ("rateKnob")->isVisible());
    EXPECT_TRUE (child ("syncRateKnob")->isVisible());
}

//==============================================================================
TEST_F (PresetBar, SavesUnderANewNameAndShowsItInTheRebuiltMenu)
{
    writePreset ("A.preset", 0.1f);
    openEditor();
    setParameter (getProcessor(), "FlushDepth", 0.33f);

    DialogDriver driver (typeAndClick ("Wide", "Save"));
    click ("Save Button", &driver);

    EXPECT_EQ (driver.dialogTitle, "Save Preset");
    EXPECT_EQ (driver.proposedName, "");
    EXPECT_TRUE (presetFolder.getChildFile ("Wide.preset").existsAsFile());
    EXPECT_FLOAT_EQ (storedDepth ("Wide.preset"), 0.33f);
    EXPECT_EQ (boxItems(), juce::StringArray ({ "A", "Wide" }));
    EXPECT_EQ (presetBox().getText(), "Wide");
    EXPECT_EQ (presetBox().getSelectedItemIndex(), 1);
    EXPECT_EQ (store().getCurrentPreset(), "Wide");
}

TEST_F (PresetBar, SavesOverTheCurrentPresetWithoutRebuildingTheMenu)
{
    writePreset ("A.preset", 0.1f);
    writePreset ("B.preset", 0.2f);
    openEditor();
    pick ("A");
    setParameter (getProcessor(), "FlushDepth", 0.9f);

    // A file that appears behind the window's back shows only after the next rebuild.
    writePreset ("Later.preset", 0.5f);

    DialogDriver driver (typeAndClick ("A", "Save"));
    click ("Save Button", &driver);

    EXPECT_EQ (driver.proposedName, "A");
    EXPECT_FLOAT_EQ (storedDepth ("A.preset"), 0.9f);
    EXPECT_EQ (boxItems(), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (presetBox().getText(), "A");
    EXPECT_EQ (presetBox().getSelectedItemIndex(), 0);
}

struct NoSaveCase
{
    const char* what;
    DialogDriver::Action answer;
};

TEST_F (PresetBar, ACancelledRejectedOrFailedSaveChangesNothing)
{
    writePreset ("A.preset", 0.1f);
    ASSERT_TRUE (presetFolder.getChildFile ("Busy.preset").createDirectory()); // a folder where a file would go

    const NoSaveCase cases[] = {
        { "cancelled", typeAndClick ("Other", "Cancel") },
        { "dismissed with Escape", [] (juce::AlertWindow& alert) { static_cast<juce::Component&> (alert).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "empty name", typeAndClick ("", "Save") },
        { "blank name", typeAndClick ("   ", "Save") },
        { "a path", typeAndClick ("../escape", "Save") },
        { "a separator", typeAndClick ("a/b", "Save") },
        { "a reserved character", typeAndClick ("what?", "Save") },
        { "a name ending in a dot", typeAndClick ("name.", "Save") },
        { "a save that cannot be written", typeAndClick ("Busy", "Save") },
    };

    openEditor();
    pick ("A");
    setParameter (getProcessor(), "FlushDepth", 0.8f);
    const auto before = snapshot (presetFolder);
    const auto itemsBefore = boxItems();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DialogDriver driver (c.answer);
        click ("Save Button", &driver);

        EXPECT_EQ (snapshot (presetFolder), before);
        EXPECT_EQ (store().getCurrentPreset(), "A");
        EXPECT_EQ (presetBox().getText(), "A");
        EXPECT_EQ (presetBox().getSelectedItemIndex(), 0);
        EXPECT_EQ (boxItems(), itemsBefore);
    }
}

TEST_F (PresetBar, DeletesTheCurrentPresetAfterConfirmation)
{
    writePreset ("A.preset", 0.1f);
    writePreset ("B.preset", 0.2f);
    openEditor();
    pick ("B");

    {
        DialogDriver driver ([] (juce::AlertWindow& alert) { clickButton (alert, "Cancel"); });
        click ("Delete Button", &driver);
        EXPECT_EQ (driver.dialogTitle, "Confrim delete");
        EXPECT_TRUE (presetFolder.getChildFile ("B.preset").existsAsFile());
        EXPECT_EQ (presetBox().getText(), "B");
    }

    {
        DialogDriver driver ([] (juce::AlertWindow& alert) { clickButton (alert, "Delete"); });
        click ("Delete Button", &driver);
        EXPECT_FALSE (presetFolder.getChildFile ("B.preset").exists());
        EXPECT_TRUE (presetFolder.getChildFile ("A.preset").existsAsFile());
        EXPECT_EQ (boxItems(), juce::StringArray ({ "A" }));
        EXPECT_EQ (shownText(), "Default");
        EXPECT_EQ (store().getCurrentPreset(), "");
    }

    // With no current preset a confirmed delete removes nothing and still shows the folder as it is.
    writePreset ("C.preset", 0.3f);
    {
        DialogDriver driver ([] (juce::AlertWindow& alert) { clickButton (alert, "Delete"); });
        click ("Delete Button", &driver);
        EXPECT_EQ (boxItems(), juce::StringArray ({ "A", "C" }));
        EXPECT_EQ (shownText(), "Default");
    }
}

//==============================================================================
// The host may close the window while a dialog waits for an answer.
TEST_F (PresetBar, ClosingTheWindowWhileADialogIsOpenTakesTheDialogAlongAndChangesNothing)
{
    writePreset ("A.preset", 0.1f);

    for (const auto* button : { "Save Button", "Delete Button" })
    {
        SCOPED_TRACE (button);
        openEditor();
        pick ("A");
        const auto before = snapshot (presetFolder);
        StderrCapture capture;

        DialogDriver driver ([this] (juce::AlertWindow&) { closeEditor(); });
        child<juce::Button> (button)->triggerClick();
        ASSERT_TRUE (runUntil ([&] { return driver.hasActed() && juce::Component::getCurrentlyModalComponent() == nullptr; }));
        pumpMessages (30);

        EXPECT_EQ (editor, nullptr);
        EXPECT_FALSE (anAlertWindowIsOnTheDesktop());
        EXPECT_EQ (snapshot (presetFolder), before);
        EXPECT_EQ (store().getCurrentPreset(), "A");
        EXPECT_EQ (frameworkComplaints (capture.stop()), "");
    }
}

// Run in a child process by the test after it: the host closes the window and then releases the
// instance while the dialog is open; the dialog's action must touch neither afterwards.
TEST_F (PresetBar, DISABLED_HostClosesWindowAndInstanceWhileADialogIsOpen)
{
    writePreset ("A.preset", 0.1f);

    for (const auto* button : { "Save Button", "Delete Button" })
    {
        openEditor();
        DialogDriver driver ([this] (juce::AlertWindow&)
        {
            closeEditor();
            ownedProcessor.reset();
        });
        child<juce::Button> (button)->triggerClick();
        ASSERT_TRUE (runUntil ([&] { return driver.hasActed() && juce::Component::getCurrentlyModalComponent() == nullptr; }));
        pumpMessages (30);
        EXPECT_EQ (ownedProcessor, nullptr);
        EXPECT_FALSE (anAlertWindowIsOnTheDesktop());
    }

    EXPECT_TRUE (presetFolder.getChildFile ("A.preset").existsAsFile());
}

TEST (PresetDialogLifetime, TheHostClosingWindowAndInstanceDuringADialogLeavesNoLeakAndNoAssertion)
{
    const auto run = runInChildProcess ("PresetBar.DISABLED_HostClosesWindowAndInstanceWhileADialogIsOpen");
    EXPECT_TRUE (run.passed) << run.output;
    EXPECT_EQ (frameworkComplaints (run.output), "") << run.output;
}
