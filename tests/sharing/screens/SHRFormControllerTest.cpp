#include "sharing/screens/SHRFormController.h"

#include "ShareScreenTestSupport.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/screens/SHRActionSheet.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRFormFieldCell.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/SHRFormOptionController.h"
#include "sharing/screens/SHRShareMenu.h"
#include "sharing/screens/ShareNavigation.h"
#include "sharing/screens/ShareSheet.h"
#include "sharing/screens/ShareTable.h"
#include "sharing/screens/ShareTextField.h"

#include <typeinfo>

namespace {

using platform::PropertyValue;
using Values = std::map<std::string, std::string>;

// Answers when told to, with the items it was given or a failure.
class HeldProvider : public SHRFormOptionControllerOptionProvider {
public:
    void SHRFormOptionControllerEnumerateOptions(SHRFormOptionController* controller) override {
        asked = controller;
    }
    void SHRFormOptionControllerCancelEnumerateOptions(SHRFormOptionController*) override { ++cancels; }
    WeakRef<SHRFormOptionController> asked;
    int cancels = 0;
};

class SHRFormControllerTest : public ShareScreenTest {
protected:
    void TearDown() override {
        SHRActivityIndicator::setCannotBeMadeForTests(false);
        SHRFormController::unregisterSubclasses();
        SHRActionSheet::unregisterSubclasses();
        SHRShareMenu::unregisterSubclasses();
        SHRConfiguration::purgeSharedInstance();
        SHRActivityIndicator::purgeCurrentIndicator();
        ShareScreenTest::TearDown();
    }

    // A form as its sharer shows it: the first page of a drawn navigation controller in the window.
    SHRFormController* showForm(const std::vector<SHRFormFieldSettings*>& rows) {
        SHRFormController* form = SHRFormController::initWithStyle(1, "Login", "Login");
        form->addSection(rows, std::nullopt, std::nullopt);
        _window->addChild(ShareNavigation::navigationWithRootViewController(form));
        return form;
    }

    static SHRFormFieldSettings* options(bool multiple, bool isStatic = true) {
        return SHRFormFieldSettings::label(
            "Album", "album", SHRFormFieldSettings::Options, std::nullopt,
            PropertyValue::Dictionary{{"title", "Albums"},
                                      {"itemsList", PropertyValue::Array{"Sea", "Dock", "Race"}},
                                      {"itemsValues", PropertyValue::Array{"s", "d", "r"}},
                                      {"curIndexes", "-1"},
                                      {"allowMultiple", multiple},
                                      {"static", isStatic}},
            "None");
    }

    static SHRFormOptionController* openList(SHRFormController* form, std::size_t row) {
        form->selectRow(0, row);
        return dynamic_cast<SHRFormOptionController*>(form->navigationController()->topViewController());
    }
};

TEST_F(SHRFormControllerTest, SwitchesAndTextFieldsGiveTheirValuesAndAFieldWithoutOneIsLeftOut) {
    SHRFormFieldSettings* name =
        SHRFormFieldSettings::label("Username", "user", SHRFormFieldSettings::Username, std::nullopt);
    SHRFormFieldSettings* password =
        SHRFormFieldSettings::label("Password", "pass", SHRFormFieldSettings::Password, "");
    SHRFormFieldSettings* remember =
        SHRFormFieldSettings::label("Remember", "remember", SHRFormFieldSettings::Switch, "1");
    SHRFormFieldSettings* odd = SHRFormFieldSettings::label("Odd", "odd", 7, "x");
    SHRFormController* form = showForm({name, password, remember, odd});
    EXPECT_EQ(form->table()->sections()[0].rows.size(), 3u) << "a type outside 0 to 4 has no row";
    EXPECT_EQ(form->cellForIndexPath(0, 3), nullptr);
    EXPECT_EQ(form->formValues(), (Values{{"odd", "x"}, {"pass", ""}, {"remember", "1"}}))
        << "a field whose value is nil is absent";

    // Typing lands in the chosen field and is stored once Return ends its editing.
    form->selectRow(0, 0);
    ASSERT_NE(form->activeField(), nullptr);
    EXPECT_TRUE(form->hasTextFocus());
    form->handleEvent(textInput("bo"));
    form->handleEvent(textInput("b"));
    form->handleEvent(keyDown(SDLK_RETURN));
    EXPECT_FALSE(form->hasTextFocus());
    form->selectRow(0, 1);
    form->handleEvent(textInput("s3cret"));
    auto* secret = dynamic_cast<SHRFormFieldCellText*>(form->cellForIndexPath(0, 1));
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->textField()->displayedText(), "\u2022\u2022\u2022\u2022\u2022\u2022");

    // The right button ends the editing and asks the delegate, which saves; the switch flips once chosen.
    form->selectRow(0, 2);
    std::vector<Values> validated;
    int saves = 0;
    form->setValidateSelector([&](SHRFormController* f) {
        validated.push_back(f->formValues());
        f->saveForm();
    });
    form->setSaveSelector([&](SHRFormController*) { ++saves; });
    ASSERT_TRUE(dynamic_cast<ShareNavigation*>(form->navigationController())->pressRightButton());
    ASSERT_EQ(validated.size(), 1u);
    EXPECT_EQ(validated[0], (Values{{"odd", "x"}, {"pass", "s3cret"}, {"remember", "0"}, {"user", "bob"}}));
    EXPECT_EQ(saves, 1);
}

TEST_F(SHRFormControllerTest, MultipleChoicesJoinInTheOrderChosenAndTheLastDeselectedLeavesNone) {
    SHRFormFieldSettings* album = options(true);
    SHRFormController* form = showForm({album});
    EXPECT_EQ(form->table()->sections()[0].rows[0].detail, "None");
    SHRFormOptionController* list = openList(form, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Albums");
    list->selectRow(2);
    list->selectRow(0);
    EXPECT_EQ(album->currentIndexes(), "2,0");
    EXPECT_TRUE(list->table()->sections()[0].rows[0].on);
    EXPECT_FALSE(list->table()->sections()[0].rows[1].on);
    list->done();
    EXPECT_EQ(form->formValues(), (Values{{"album", "r,s"}}));
    EXPECT_EQ(album->displayValue(), "Race,Sea");
    EXPECT_EQ(form->table()->sections()[0].rows[0].detail, "Race,Sea");

    album->setCurrentIndexes("1");
    list = openList(form, 0);
    list->selectRow(1);
    EXPECT_EQ(album->currentIndexes(), "-1");
    EXPECT_EQ(album->valueToSave(), "-1");
    list->done();
    EXPECT_EQ(album->displayValue(), std::nullopt);

    // One choice of a single list closes it at once; out-of-range or broken indexes name nothing.
    SHRFormFieldSettings* single = options(false);
    EXPECT_EQ(single->optionPickerSaveValueForIndexes("9,x,1"), "d");
    EXPECT_EQ(single->optionPickerDisplayValueForIndexes("9"), "-1");
    SHRFormController* other = showForm({single});
    openList(other, 0)->selectRow(1);
    pass(0.4);
    EXPECT_EQ(other->navigationController()->topViewController(), other);
    EXPECT_EQ(other->formValues(), (Values{{"album", "d"}}));
}

TEST_F(SHRFormControllerTest, AProviderFillsTheListAndAShorterListDropsTheStoredChoice) {
    SHRFormFieldSettings* album = options(false, false);
    album->setCurrentIndexes("2");
    const auto provider = RefPtr<HeldProvider>::make();
    album->setOptionProvider(provider.get());
    SHRFormController* form = showForm({album});
    SHRFormOptionController* list = openList(form, 0);
    ASSERT_EQ(provider->asked.get(), list);
    EXPECT_EQ(SHRActivityIndicator::currentIndicator()->subMessageLabel()->string(), "Loading...");
    list->optionsEnumerated({"One", "Two"});
    EXPECT_TRUE(list->didLoad());
    EXPECT_EQ(album->currentIndexes(), "-1");
    EXPECT_EQ(list->table()->sections()[0].rows.size(), 2u);

    // A failure says so and leaves the value as it was.
    SHRFormFieldSettings* failing = options(false, false);
    failing->setOptionProvider(provider.get());
    SHRFormController* second = showForm({failing});
    SHRFormOptionController* failed = openList(second, 0);
    failed->optionsEnumerationFailedWithError(SHRError{"sharing", 1, "down"});
    ASSERT_EQ(ShareAlert::visibleAlerts().size(), 1u);
    EXPECT_EQ(ShareAlert::visibleAlerts()[0]->title(), "No Options");
    EXPECT_EQ(ShareAlert::visibleAlerts()[0]->message(), "Could not find any Albums");
    ShareAlert::visibleAlerts()[0]->controlEvent(true, 16);
    EXPECT_EQ(second->navigationController()->topViewController(), second);
    EXPECT_EQ(failing->displayValue(), std::nullopt);
    EXPECT_EQ(provider->cancels, 0) << "the provider had already answered";
}

// Without the activity box (it could not be made) a provided list loads, fails and closes all the same, and
// no box shows in the window meanwhile.
TEST_F(SHRFormControllerTest, AProvidedListWorksWithoutTheActivityBox) {
    SHRActivityIndicator::purgeCurrentIndicator();
    SHRActivityIndicator::setCannotBeMadeForTests(true);
    const auto boxesShown = [this] {
        std::size_t boxes = 0;
        for (const RefPtr<VLNode>& child : _window->children())
            boxes += dynamic_cast<const SHRActivityIndicator*>(child.get()) ? 1 : 0;
        return boxes;
    };
    const auto provider = RefPtr<HeldProvider>::make();
    SHRFormFieldSettings* album = options(true, false);
    album->setOptionProvider(provider.get());
    SHRFormController* form = showForm({album});
    SHRFormOptionController* list = openList(form, 0);
    ASSERT_EQ(provider->asked.get(), list);
    EXPECT_EQ(boxesShown(), 0u) << "no box while the list loads";
    list->optionsEnumerated({"One", "Two"});
    EXPECT_EQ(list->table()->sections()[0].rows.size(), 2u);
    list->cancel();
    EXPECT_EQ(provider->cancels, 0);

    SHRFormFieldSettings* failing = options(false, false);
    failing->setOptionProvider(provider.get());
    SHRFormController* second = showForm({failing});
    SHRFormOptionController* failed = openList(second, 0);
    failed->cancel();
    EXPECT_EQ(provider->cancels, 1) << "the running provider is stopped";
    pass(0.4);
    failed = openList(second, 0);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(boxesShown(), 0u) << "no box while the list loads again";
    failed->optionsEnumerationFailedWithError(SHRError{"sharing", 1, "down"});
    ASSERT_EQ(ShareAlert::visibleAlerts().size(), 1u);
    ShareAlert::visibleAlerts()[0]->controlEvent(true, 16);
    EXPECT_EQ(second->navigationController()->topViewController(), second);
    EXPECT_EQ(boxesShown(), 0u) << "nothing was shown";
}

TEST_F(SHRFormControllerTest, CancelClosesThenTellsTheDelegate) {
    ShareNavigation::install();
    SHRFormController* form = SHRFormController::initWithStyle(1, "Login", "Login");
    std::vector<std::string> journal;
    form->setCancelSelector([&](SHRFormController*) {
        journal.push_back(SHR::currentHelper()->isDismissingView() || !form->isPresented() ? "closed"
                                                                                           : "open");
    });
    SHR::currentHelper()->showViewController(form);
    ASSERT_TRUE(form->navigationController()->isPresented());
    form->navigationController()->controlEvent(true, 32);
    EXPECT_EQ(journal, std::vector<std::string>{"closed"});
}

// The game's configuration with a label colour and the screens' classes named.
class ScreenClassConfigurator : public SharingPUConfigurator {
public:
    Value formFontColor() const override { return "#AA2200"; }
    Value SHRFormControllerSubclass() const override { return "WKLTestForm"; }
    Value SHRActionSheetSubclass() const override { return "WKLTestSheet"; }
    Value SHRShareMenuSubclass() const override { return "WKLTestMenu"; }
};

class TestForm : public SHRFormController {};
class TestSheet : public SHRActionSheet {};
class TestMenu : public SHRShareMenu {};

const VLLabelTTF* labelWithText(const VLNode* node, const std::string& text) {
    if (const auto* label = dynamic_cast<const VLLabelTTF*>(node); label && label->string() == text)
        return label;
    for (const auto& child : node->children())
        if (const VLLabelTTF* found = labelWithText(child.get(), text))
            return found;
    return nullptr;
}

// An application's colour for the forms' labels, and its own form, sheet and menu classes, which the kit
// makes wherever it makes one of those screens; a name nothing was registered under gives the kit's own.
TEST_F(SHRFormControllerTest, TheConfiguredLabelColourAndScreenClassesAreUsed) {
    SHRConfiguration::purgeSharedInstance();
    SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<ScreenClassConfigurator>::make().get());
    SHRFormController::registerSubclass(
        "WKLTestForm", [] { return RefPtr<SHRFormController>(RefPtr<TestForm>::make().get()); });
    SHRActionSheet::registerSubclass("WKLTestSheet",
                                     [] { return RefPtr<SHRActionSheet>(RefPtr<TestSheet>::make().get()); });
    SHRShareMenu::registerSubclass("WKLTestMenu",
                                   [] { return RefPtr<SHRShareMenu>(RefPtr<TestMenu>::make().get()); });
    SHRItem* item = SHRItem::URL("https://example.com/wakeloop", "Wakeloop");

    SHRFormController* form = SHRFormController::formOfConfiguredClass(1, "Login", "Login");
    EXPECT_NE(dynamic_cast<TestForm*>(form), nullptr);
    form->addSection(
        {SHRFormFieldSettings::label("Remember me", "remember", SHRFormFieldSettings::Switch, "1")},
        std::nullopt, std::nullopt);
    const VLLabelTTF* label = labelWithText(form, "Remember me");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color(), (vlColor3B{0xAA, 0x22, 0x00}));
    EXPECT_NE(dynamic_cast<TestSheet*>(SHRActionSheet::actionSheetForItem(item)), nullptr);
    EXPECT_NE(dynamic_cast<TestMenu*>(SHRShareMenu::menuForItem(item)), nullptr);

    SHRFormController::unregisterSubclasses();
    SHRActionSheet::unregisterSubclasses();
    SHRShareMenu::unregisterSubclasses();
    SHRFormController* own = SHRFormController::formOfConfiguredClass(1, "Login", "Login");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(typeid(*own), typeid(SHRFormController));
    SHRActionSheet* sheet = SHRActionSheet::actionSheetForItem(item);
    EXPECT_EQ(typeid(*sheet), typeid(SHRActionSheet));
    SHRShareMenu* menu = SHRShareMenu::menuForItem(item);
    EXPECT_EQ(typeid(*menu), typeid(SHRShareMenu));
    SHRConfiguration::purgeSharedInstance();
}

} // namespace
