/*
 * Shows one card for each event category, with its lock or trophy and its gold prize, and leads
 * from a card to that bundle's events. Building refreshes the locks, makes the cards and gathers
 * them with the title and Back into one menu. A picked card goes through pickCard to
 * closeAndGoToEventBundle, which creates the bundle's screen as a child of this layer, slides the
 * cards out and then shows it. Because of that parentage this layer has to stay visible while its
 * child is on screen.
 */
#include "menus/modes/EventClassLayer.h"

#include "app/shell/VisibleScreen.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/modes/EventClassSelectionLayer.h"
#include "platform/core/Log.h"
#include "ui/widgets/WKLWindow.h"

using platform::Log;

namespace {

constexpr vlColor3B kEventClassBlue{29, 20, 230};
constexpr float kEventCardSide = 125;
constexpr float kEventPrizeScale = 1.2f;

} // namespace

EventClassLayer::EventClassLayer() = default;

EventClassLayer::~EventClassLayer() = default;

EventClassLayer* EventClassLayer::layerWithParent(MainMenuLayer* parent) {
    auto* layer = newAutoreleased<EventClassLayer>();
    return layer->initWithParent(parent) ? layer : nullptr;
}

// The cards read their lock and trophy once, while being built here; showMenu does not refresh
// them.
bool EventClassLayer::initWithParent(MainMenuLayer* parent) {
    if (!VLLayer::init())
        return false;
    mParentLayer = parent;
    // The licences passed since the last visit open their bundles before the cards show the locks.
    EventManager::updateEventsLockRelatedToLicenseCompletion();
    return createEventClassMenu();
}

// A category outside 0 to kCategories - 1 gives null instead of reaching past the array; the two
// lookups below do the same.
VLMenuItemSprite* EventClassLayer::card(int category) const {
    return category >= 0 && category < kCategories ? mEvButItem[static_cast<std::size_t>(category)].get()
                                                   : nullptr;
}

VLSprite* EventClassLayer::statusSprite(int category) const {
    return category >= 0 && category < kCategories ? mStatusSprite[static_cast<std::size_t>(category)].get()
                                                   : nullptr;
}

VLLabelBMFont* EventClassLayer::prizeLabel(int category) const {
    return category >= 0 && category < kCategories ? mLabelGoldPrize[static_cast<std::size_t>(category)].get()
                                                   : nullptr;
}

// A category without a bundle still gets its card, drawn with a lock and a prize of 0 coins, so
// the menu keeps its full set. Only a face or button that cannot be made fails the build.
VLMenuItemSprite* EventClassLayer::createCard(int category, bool tutorial) {
    const float k = ModeMenuScreen::k();
    const auto c = static_cast<std::size_t>(category);
    EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(category);
    WKLWindow* face = window({kEventCardSide * k, kEventCardSide * k}, 240, "", 4, WKLWindow::kStyleLive,
                             WKLWindow::kDefaultCornerColor, kEventClassBlue);
    if (!face)
        return nullptr;
    // The layer keeps the button and the button keeps this block, so a strong reference here would
    // hold the layer in a cycle.
    WeakRef<EventClassLayer> weak(this);
    VLMenuItemSprite* item = button(face, [weak, category] {
        if (EventClassLayer* self = weak.get())
            self->pickCard(category);
    });
    if (!item)
        return nullptr;
    mEvButItem[c] = item;
    if (tutorial)
        tutorialLook(item, category);

    placeIn(item, frame("flag_banner_3_rows.png"), {62, 84});
    if (bundle)
        placeIn(item, frame(bundle->cardImage()), {63, 84});
    placeIn(item, frame("small_gold_trophy.png"), {85, 44});
    // Three outcomes: a lock for a missing or locked bundle, the trophy's image once one is won,
    // and null for an open bundle without a trophy, which statusSprite then returns as null too.
    VLSprite* status = nullptr;
    if (!bundle || bundle->isLocked())
        status = frame("lock.png");
    else if (bundle->currentTrophy() > 0)
        if (const auto trophy = Event::getTrophyImageFor(bundle->currentTrophy()))
            status = frame(*trophy);
    mStatusSprite[c] = status;
    placeIn(item, status, {30, 34});
    VLLabelBMFont* label = VLLabelBMFont::labelWithString(
        LocalizedFormat::format("%d coins", {bundle ? bundle->goldPrize() : 0}), kFont);
    // The label's middle is at 85 of the card's 125, leaving 40 to the right edge. Twice that less
    // a margin of 12 gives the 68 the text is fitted into.
    placeIn(item, label, {85, 25});
    // Centred on its place, the label keeps inside the card's frame.
    fitLabel(label, kEventPrizeScale, 2 * (kEventCardSide - 85) * k - 12 * k);
    mLabelGoldPrize[c] = label;
    return item;
}

// The cards come first because addCategoryMenu takes the filled mEvButItem array together with the
// title and Back.
bool EventClassLayer::createEventClassMenu() {
    const float k = ModeMenuScreen::k();
    const bool tutorial = ProfileSettings::sharedInstance()->currentMenuSettings().careerMenuMode == 2;
    for (int category = 0; category < kCategories; ++category)
        if (!createCard(category, tutorial))
            return false;

    mTitleWindow = window({170 * k, 45 * k}, 240, "Events Classes", 4, 0, kGreyCorners, kEventClassBlue);
    mBackButItem = makeBackButton(WKLWindow::kStyleLive, kEventClassBlue);
    if (!mTitleWindow || !mBackButItem)
        return false;
    mEventClassMenu = addCategoryMenu(mEvButItem, mTitleWindow.get(), mBackButItem.get());
    return true;
}

void EventClassLayer::pickCard(int category) {
    // Looked up again at each press rather than kept from the build, so the lock tested is the
    // current one. A locked card does nothing, without a sound.
    EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(category);
    if (!bundle || bundle->isLocked())
        return;
    play(kSoundConfirm);
    closeAndGoToEventBundle(bundle, 0.4f);
}

// Replaces any earlier events screen with a new one for this bundle. The new screen is added with
// its menu faded out, and only shows itself when the callback of hideThen runs after the cards
// leave.
void EventClassLayer::closeAndGoToEventBundle(EventBundle* bundle, float delay) {
    if (!bundle)
        return;
    if (EventClassSelectionLayer* previous = mEventsSelectionLayer.get()) {
        previous->removeAllChildrenWithCleanup(true);
        previous->removeFromParentAndCleanup(true);
    }
    // Cleared before the new screen is made, so a failure below does not leave the removed one
    // recorded.
    mEventsSelectionLayer = nullptr;
    EventClassSelectionLayer* selection = EventClassSelectionLayer::layerWithParent(this, bundle);
    if (!selection) {
        Log::error("events: the events of bundle %d cannot be shown", bundle->licenseCategory());
        // The cards are shown again, so the player is not left without a menu.
        showMenu();
        return;
    }
    selection->setPosition({0, 0});
    selection->setAnchorPoint({0, 0});
    selection->fadeOutEventMenu();
    addChild(selection);
    mEventsSelectionLayer = selection;
    // A child is drawn only while its parent is visible, so the layer must be on for the events
    // screen to appear.
    setVisible(true);
    Log::info("events: the events of bundle %d", bundle->licenseCategory());
    // The events screen may be replaced before the cards have slid out; the weak reference then
    // makes the callback do nothing.
    WeakRef<EventClassSelectionLayer> weakSelection(selection);
    hideThen(delay, [weakSelection] {
        if (EventClassSelectionLayer* shown = weakSelection.get())
            shown->showMenu();
    });
}

void EventClassLayer::closeAndGoToBundle(EventBundle* bundle, float delay) {
    closeAndGoToEventBundle(bundle, delay);
}

// The callback copies the weak parent, so it needs nothing from this layer, and a title menu
// already gone is skipped.
void EventClassLayer::closeAndGoToParent() {
    leaveThen([parent = mParentLayer] {
        if (MainMenuLayer* menu = parent.get())
            menu->showCampaignMenu();
    });
}

// Needs a successful initWithParent, which makes the title and the menu used here. The pad is set
// up on each showing.
void EventClassLayer::showMenu() {
    setVisible(true);
    mTitleWindow->setVisible(true);
    mEventClassMenu->setVisible(true);
    mSlide.show();
    setupControllerForLayer();
    VisibleScreen::enter("event classes");
    Log::info("events: the four classes");
}

// Only slides the cards out and leaves the layer visible, since an events screen may be its child.
// Hiding the layer with everything in it is left to invisible().
void EventClassLayer::hideMenu() {
    mSlide.hide();
}

void EventClassLayer::invisible() {
    setVisible(false);
}

void EventClassLayer::handlePress(int code) {
    pressGridOrBack(code, mBackButItem.get());
}
