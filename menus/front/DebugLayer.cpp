/*
 * Builds a screen of buttons that change the player's saved progress directly: tutorial, events
 * and licences, one by one or all together. A single table gives each button its label, its cell
 * and its action; createMainMenu turns it into the touch menu and into the grid that keys and pads
 * walk through. The actions are static and work on the shared career data, so they need no layer,
 * apart from Back, which leaves for the title. Most of the weight lies in the order of saving,
 * synchronising and locking in those static methods.
 */
#include "menus/front/DebugLayer.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "career/CloudUserDefaults.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/SceneMainMenu.h"
#include "platform/core/Log.h"
#include "story/StoryCoordinator.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

#include <array>
#include <mutex>

using platform::Log;

namespace {

constexpr int kRows = 8;
constexpr int kWindowStyle = 8;
constexpr std::uint8_t kWindowOpacity = 250;
// The window's padding around its text: a little tighter than the text's own frame.
constexpr CGSize kTextPadding{-20, -12};
// The windows' text is the title screen's size; three columns of eight fit the smallest screen at this scale.
constexpr float kButtonScale = 0.7f;

// Each button and where it stands: the events in the first column, the licences in the second, the tutorial
// and the wholesale changes in the third, Back at the bottom right.
struct Button {
    const char* label;
    int column;
    int row;
    void (*action)(DebugLayer& layer);
};

// The order here is the order of the menu's children, on which buttonNamed relies; the place on
// screen comes from column and row alone. The lambdas capture nothing, so they convert to plain
// function pointers, and they drop the results of the actions that return one.
const std::array<Button, DebugLayer::kButtons> kButtonTable{{
    {"Reset Tuto", 2, 0, [](DebugLayer&) { DebugLayer::resetTuto(); }},
    {"Back", 2, 7, [](DebugLayer& layer) { layer.back(); }},
    {"Skip Tuto", 2, 1, [](DebugLayer&) { DebugLayer::skipTuto(); }},
    {"unlock evntC", 0, 0, [](DebugLayer&) { DebugLayer::unlockEvent(0); }},
    {"unlock evntB", 0, 1, [](DebugLayer&) { DebugLayer::unlockEvent(1); }},
    {"unlock evntA", 0, 2, [](DebugLayer&) { DebugLayer::unlockEvent(2); }},
    {"unlock evntS", 0, 3, [](DebugLayer&) { DebugLayer::unlockEvent(3); }},
    {"lock evntC", 0, 4, [](DebugLayer&) { DebugLayer::lockEvent(0); }},
    {"lock evntB", 0, 5, [](DebugLayer&) { DebugLayer::lockEvent(1); }},
    {"lock evntA", 0, 6, [](DebugLayer&) { DebugLayer::lockEvent(2); }},
    {"lock evntS", 0, 7, [](DebugLayer&) { DebugLayer::lockEvent(3); }},
    {"unlock licC", 1, 0, [](DebugLayer&) { DebugLayer::unlockLicense(0); }},
    {"unlock licB", 1, 1, [](DebugLayer&) { DebugLayer::unlockLicense(1); }},
    {"unlock licA", 1, 2, [](DebugLayer&) { DebugLayer::unlockLicense(2); }},
    {"unlock licS", 1, 3, [](DebugLayer&) { DebugLayer::unlockLicense(3); }},
    {"lock licC", 1, 4, [](DebugLayer&) { DebugLayer::lockLicense(0); }},
    {"lock licB", 1, 5, [](DebugLayer&) { DebugLayer::lockLicense(1); }},
    {"lock licA", 1, 6, [](DebugLayer&) { DebugLayer::lockLicense(2); }},
    {"lock licS", 1, 7, [](DebugLayer&) { DebugLayer::lockLicense(3); }},
    {"LOCK ALL", 2, 4, [](DebugLayer&) { DebugLayer::lockAll(); }},
    {"UNLOCK ALL", 2, 3, [](DebugLayer&) { DebugLayer::unlockAll(); }},
}};

GlobalDataManager* career() {
    return GlobalDataManager::sharedInstance();
}

bool synchronize() {
    return CloudUserDefaults::synchronize();
}

} // namespace

DebugLayer* DebugLayer::layer() {
    auto* layer = newAutoreleased<DebugLayer>();
    return layer->init() ? layer : nullptr;
}

bool DebugLayer::init() {
    if (!VLLayer::init())
        return false;
    setTouchEnabled(true);
    createMainMenu();
    // createMainMenu reports failure by leaving mMenu null; layer() then returns null.
    return mMenu != nullptr;
}

void DebugLayer::createMainMenu() {
    if (VLSprite* background = MenuButtons::background())
        addChild(background, -1);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float k = MenuButtons::deviceFactor();
    // The first row stands 24 * k under the top edge and the last 24 * k above the bottom. With a
    // height of 320 and k = 1, top is 296 and the step 272 / 7, about 38.9, so row 7 lands at 24.
    const float top = win.height - 24 * k;
    const float rowStep = (win.height - 48 * k) / (kRows - 1);
    mMenu = VLMenu::node();
    mMenu->setPosition({0, 0});
    // Starts with every cell null. The table fills 21 of the 24, leaving rows 2, 5 and 6 of the
    // third column empty.
    std::array<VLNode*, kColumns * kRows> grid{};
    WeakRef<DebugLayer> weak(this);
    for (const Button& place : kButtonTable) {
        auto* face = newAutoreleased<WKLWindow>();
        // The labels are the developer's own, never localised.
        if (!face->initWithSize({kTextPadding.width * k, kTextPadding.height * k}, kWindowOpacity,
                                place.label, 100000, {0, 0}, true, 4, kWindowStyle)) {
            // One button that fails gives up the whole menu: dropping mMenu is what makes init
            // fail, and the grid is never handed to mNavig.
            mMenu = nullptr;
            return;
        }
        // Capturing place by reference is sound because it refers to the table, which lives as
        // long as the program, and not to a copy made by the loop. The layer is captured weakly,
        // since the button belongs to it.
        VLMenuItemSprite* button =
            WKLWindow::buttonWithFace(face, WKLWindow::PressedLook::Greyed, [weak, &place](VLMenuItem*) {
                // Held strongly while the action runs, because Back replaces the scene that owns
                // this layer.
                RefPtr<DebugLayer> self = weak.get();
                if (!self)
                    return;
                MenuButtons::playSound(kPressSound, kPressPitch);
                Log::info("debug menu: %s", place.label);
                place.action(*self);
            });
        if (!button) {
            mMenu = nullptr;
            return;
        }
        button->setScale(kButtonScale);
        // Centres each button in its column: with three columns at 1/6, 3/6 and 5/6 of the width.
        // The width comes first in the product, so the division is done in floating point and not
        // cut to a whole number.
        button->setPosition({win.width * (2 * place.column + 1) / (2 * kColumns), top - rowStep * place.row});
        mMenu->addChild(button);
        // Row by row, the layout that the {kColumns, kRows} container is given: Back, in column 2
        // of row 7, lands in 2 + 7 * 3 = 23, the last cell.
        grid[static_cast<std::size_t>(place.column + place.row * kColumns)] = button;
    }
    addChild(mMenu.get(), 0);
    mNavig = RefPtr<Navig2DMenuContainer>::make();
    mNavig->initWithSize({kColumns, kRows}, true);
    mNavig->populateContainer(grid);
}

// Finds the child by its index in the table, so the menu must hold the table's buttons alone and
// in that order. The label has to match exactly, case included; an unknown one gives null.
VLMenuItemSprite* DebugLayer::buttonNamed(std::string_view label) const {
    if (!mMenu)
        return nullptr;
    for (std::size_t i = 0; i < kButtonTable.size(); ++i)
        if (label == kButtonTable[i].label)
            return dynamic_cast<VLMenuItemSprite*>(mMenu->children()[i].get());
    return nullptr;
}

void DebugLayer::onEnter() {
    VLLayer::onEnter();
    WeakRef<DebugLayer> weak(this);
    // Installed on each entry and removed in onExit, so the keys reach this layer only while it is
    // on screen. The handler holds the layer weakly because the layer keeps the profile.
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavig.get(),
                                                [weak](bool pressed, int code) {
                                                    RefPtr<DebugLayer> self = weak.get();
                                                    // Acts on the press and skips the release, otherwise
                                                    // one key stroke would count twice.
                                                    if (!pressed || !self)
                                                        return;
                                                    if (ControlEvent::isBack(code))
                                                        self->back();
                                                    else
                                                        self->mNavig->pressControl(code);
                                                });
}

void DebugLayer::onExit() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayer::onExit();
}

void DebugLayer::back() {
    if (mLeaving)
        return;
    VLScene* title = SceneMainMenu::scene();
    if (!title)
        return;
    // Set after the title scene is built, so a failure leaves the button working; it then stops a
    // second press from starting another transition.
    mLeaving = true;
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(kBackFade, title));
}

// ---- Progress changes

bool DebugLayer::resetTuto() {
    // Held to the end of the method, so that the story, the flag and the save change as one step
    // for other users of the career lock.
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->resetAll();
    ProfileSettings::sharedInstance()->setIsTutoOver(false);
    const bool saved = career()->save();
    // synchronize stands first so that it runs even when the save failed; the other way round, &&
    // would skip it. The result is true only when both succeeded.
    return synchronize() && saved;
}

bool DebugLayer::skipTuto() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->unlockUntilConvo(kSkippedConvos);
    if (PilotPlayer* player = career()->pilotPlayer()) {
        // These gifts are added on each call, so skipping twice, or UNLOCK ALL after Skip Tuto,
        // gives them again. Without a player the story is still unlocked and saved.
        player->addGold(kSkipGold);
        player->addTool(kSkipTools);
        // A second skip finds the boat owned already; it stays the one raced.
        player->addRoza(RozaStats::createRozaStatsFromType(kSkipRoza));
        player->setCurrentRoza(kSkipRoza);
    }
    // Saved after the player's gifts, so that the new boat is on disk with the flags.
    const bool saved = career()->save();
    return synchronize() && saved;
}

void DebugLayer::unlockEvent(int category) {
    if (EventBundle* events = career()->getEventForCategory(category))
        events->unlockAll();
}

void DebugLayer::lockEvent(int category) {
    if (EventBundle* events = career()->getEventForCategory(category))
        events->resetAll();
    // Runs even when the category has no bundle. The method takes no lock itself, which lets
    // completelyWipeSession reach it while holding the career lock.
    synchronize();
}

void DebugLayer::unlockLicense(int category) {
    if (LicenseBundle* licenses = career()->getLicenseForCategory(category))
        licenses->unlockAll();
}

void DebugLayer::lockLicense(int category) {
    if (LicenseBundle* licenses = career()->getLicenseForCategory(category)) {
        // Category 0, the licC button, is reset but not locked; the others are locked first and
        // then reset.
        if (category != 0)
            licenses->lock();
        licenses->resetAll();
    }
    synchronize();
}

void DebugLayer::lockAll() {
    for (int category = 0; category < kCategories; ++category)
        lockEvent(category);
    for (int category = 0; category < kCategories; ++category)
        lockLicense(category);
}

bool DebugLayer::unlockAll() {
    for (int category = 0; category < kCategories; ++category)
        unlockEvent(category);
    for (int category = 0; category < kCategories; ++category)
        unlockLicense(category);
    // Comes last so that its save and synchronisation follow the unlocked events and licences. It
    // takes the career lock itself, and it also brings the gold, the tools and the boat.
    return skipTuto();
}

bool DebugLayer::completelyWipeSession() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->resetAll();
    // Runs under the lock taken above and before the manager's own reset, whose result is the only
    // one returned; the results of the synchronisations inside lockAll are not looked at.
    lockAll();
    return career()->reset();
}
