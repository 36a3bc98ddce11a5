/*
 * Builds and drives a screen around a scrolling strip of cards, leaving to the derived screen what
 * a card means. The derived screen calls beginBuild, then buildFrame, then buildStrip with its
 * cards, and selectQuietly to set the first selection. From then on a card reaching the strip's
 * middle runs the block from cardBlock, which hands it to chooseCard, and the derived screen
 * answers through showCardText, showBoatName and refreshStart. Those three use the labels and
 * items of buildFrame directly, so the frame must exist before a card is chosen.
 */
#include "menus/modes/CardStripScreen.h"

#include "app/shell/VisibleScreen.h"
#include "career/RozaInfos.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>

namespace {

constexpr float kStripSlide = 0.3f;
constexpr vlColor3B kStartOffTint{110, 110, 110};
constexpr float kStripArrowFade = 0.2f;

} // namespace

CardStripScreen::CardStripScreen(const char* recordName) : mRecord(recordName) {}

CardStripScreen::~CardStripScreen() = default;

bool CardStripScreen::beginBuild() {
    if (!VLLayer::init())
        return false;
    setTouchEnabled(true);
    return true;
}

// The widgets are made first and checked together, so nothing is added or given a slide unless all
// of them exist. The boat's labels hang on rozaItem rather than on its window, so they travel with
// the item as it slides.
bool CardStripScreen::buildFrame(const FrameLook& look) {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    mDescriptionWindow =
        window({240 * k, 120 * k}, 240, "", 1, WKLWindow::kStyleHeader, look.corners, look.centre);
    mRozaWindow = window({210 * k, 115 * k}, 240, "Roza", 1, look.boatStyle, look.corners, look.centre);
    mBackButItem = makeBackButton(WKLWindow::kStyleLive, look.buttonCentre);
    mStartButItem = makeStartButton(WKLWindow::kStyleLive, look.buttonCentre);
    // The boat window is a menu item that does nothing: the pad's row of the boat, and a place to touch.
    rozaItem = mRozaWindow ? VLMenuItemSprite::itemWithNormalSprite(mRozaWindow.get(), nullptr) : nullptr;
    if (!mDescriptionWindow || !mBackButItem || !mStartButItem || !rozaItem)
        return false;
    // Each anchor is the corner nearest the item's screen edge, so the slide positions below are
    // margins from that edge whatever the item's width.
    mDescriptionWindow->setAnchorPoint({0, 1});
    addChild(mDescriptionWindow.get(), -2);
    mBackButItem->setAnchorPoint({0, 0});
    mStartButItem->setAnchorPoint({1, 0});
    rozaItem->setAnchorPoint({1, 1});
    const float top = look.windowsTop;
    // Hidden place first, shown place second. The description is 240 wide and anchored at its
    // left, so at -255 its right edge stands at -15, clear of the screen, and it comes to rest 5
    // from the edge.
    mSlide.add({mDescriptionWindow, {-255 * k, top}, {5 * k, top}, kStripSlide, kStripSlide});
    mSlide.add({rozaItem, {win.width + 205 * k, top}, {win.width - 5 * k, top}, kStripSlide, kStripSlide});
    mSlide.add({mBackButItem, {-105 * k, 5 * k}, {5 * k, 5 * k}, kStripSlide, kStripSlide});
    mSlide.add(
        {mStartButItem, {win.width + 105 * k, 5 * k}, {win.width - 5 * k, 5 * k}, kStripSlide, kStripSlide});

    WKLWindow* description = mDescriptionWindow.get();
    const CGSize size = description->contentSize();
    mLabelDescriptionTitle =
        makeLabel("", kOutlineFont, {size.width / 2, size.height - 7 * k}, description, 0);
    mLabelDescription = makeLabel("", kOutlineFont, {15 * k, look.descriptionTop * k}, description, 0);
    mLabelRoza = makeLabel("", kLargeFont, {95 * k, 25 * k}, rozaItem.get(), 2);
    if (!mLabelDescriptionTitle || !mLabelDescription || !mLabelRoza)
        return false;
    mLabelDescriptionTitle->setAnchorPoint({0.5f, 1});
    mLabelDescription->setAnchorPoint({0, 1});
    mLabelDescription->setScale(kDescriptionScale);
    return true;
}

// May be called again to change the cards: the old strip leaves the scene first, and mStrip stays
// null if the new one fails. The 1.7 limit splits the screen shapes: 16:9 is about 1.78 and gets
// seven cards, 3:2 is 1.5 and gets five.
bool CardStripScreen::buildStrip(std::span<VLMenuItem* const> cards) {
    if (cards.empty())
        return false;
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const CGSize card = cards.front()->contentSize();
    if (mStrip)
        mStrip->removeFromParentAndCleanup(true);
    mStrip = nullptr;
    auto* strip = newAutoreleased<ScrollingMenu>();
    if (!strip->initWithArray(cards, {win.width / 2, win.height - card.height - 15 * k}, card.width,
                              win.width / win.height > 1.7f ? 7 : 5))
        return false;
    strip->setIsAutoSelectingAtOrigin(true);
    strip->setHasScaleDown(true);
    // Starts transparent, since the strip is added at once but must not be seen until
    // showSelection fades it in.
    strip->setOpacity(0);
    addChild(strip);
    mStrip = strip;
    return true;
}

VLMenuItem::Block CardStripScreen::cardBlock() {
    // The cards keep this block, so it holds the screen weakly and does nothing once the screen is
    // gone.
    WeakRef<CardStripScreen> weak(this);
    return [weak](VLMenuItem* card) {
        CardStripScreen* self = weak.get();
        if (!self)
            return;
        if (!self->mDisableSfx)
            play(kSoundCardSelected);
        self->chooseCard(card);
    };
}

// With no chosen card the strip goes to index 0 and cards.front() is taken as the one shown, so
// `cards` must be in the order given to buildStrip.
void CardStripScreen::selectQuietly(VLMenuItem* chosen, std::span<VLMenuItem* const> cards) {
    if (cards.empty() || !mStrip)
        return;
    // The flag covers both the strip's own move and the direct chooseCard below; it must be
    // cleared before returning or later swipes would stay silent.
    mDisableSfx = true;
    if (chosen)
        mStrip->moveToItemInstantly(chosen);
    else
        mStrip->manualySelectIdx(0, false);
    VLMenuItem* shown = chosen ? chosen : cards.front();
    // If the strip ran the card's block during the move, the selection is already shown and
    // choosing it twice is avoided.
    if (!showsCard(shown))
        chooseCard(shown);
    mDisableSfx = false;
}

void CardStripScreen::showCardText(const std::string& title, const std::string& description, float room) {
    const float k = ModeMenuScreen::k();
    mLabelDescriptionTitle->setString(title);
    fitLabel(mLabelDescriptionTitle.get(), 1, mDescriptionWindow->contentSize().width - 12 * k);
    mLabelDescription->setString(description);
    const CGSize text = mLabelDescription->contentSize();
    // Starts again from the full scale each time, so a long text does not leave the next short one
    // small. The tighter limit wins: in the 240 wide window 210 is usable, so a text 300 wide
    // gives 0.7, and if it is also 100 high with a room of 60 the scale ends at 0.6. An empty text
    // has no size, and the tests keep it from dividing by zero.
    float scale = kDescriptionScale;
    if (text.width > 0)
        scale = std::min(scale, (mDescriptionWindow->contentSize().width - 30 * k) / text.width);
    if (text.height > 0)
        scale = std::min(scale, room * k / text.height);
    mLabelDescription->setScale(scale);
}

void CardStripScreen::placePlainBadge(VLNode* card, bool locked) {
    placeIn(card, frame(locked ? "lock.png" : "smallFlagMenu.png"), {62, 27});
}

void CardStripScreen::showBoatName(const RozaInfos& boat) {
    mLabelRoza->setString(boat.rozaName);
    fitLabel(mLabelRoza.get(), 1, 120 * k());
    replaceClassCard(mRozaCard, rozaItem.get(), boat.rozaClass, 2);
}

void CardStripScreen::refreshStart(bool startable) {
    mStartButItem->setIsEnabled(startable);
    mStartButItem->setColor(startable ? kWhite : kStartOffTint);
}

// A missing selection is tested before the lock, and only the lock's message uses `id`, so a
// caller with nothing selected may pass any number.
bool CardStripScreen::clearedToStart(bool ready, bool locked, int id, const char* screen, const char* card) {
    if (!ready) {
        platform::Log::error("%s: Start without a %s and its boat does nothing", screen, card);
        return false;
    }
    if (locked) {
        play(kSoundRefused);
        platform::Log::info("%s: %s %d is locked", screen, card, id);
        return false;
    }
    return true;
}

void CardStripScreen::showSelection(const char* screenName) {
    setVisible(true);
    fadeSelection(mSelectionMenu.get(), mStrip.get(), true);
    slideIn(kStripArrowFade);
    VisibleScreen::enter(screenName);
}

// Saves before leaving, and leaves even if the save fails. The callback takes its own copy of the
// weak parent, so it does not depend on this screen still existing when the slide ends.
void CardStripScreen::closeAndGoToParent() {
    save();
    leaveThen([parent = mParentScreen] {
        if (ModeMenuLayer* screen = parent.get())
            screen->showMenu();
    });
}

void CardStripScreen::hideSelection(bool hideStrip) {
    fadeSelection(mSelectionMenu.get(), mStrip.get(), false, hideStrip);
    slideOut();
}

void CardStripScreen::moveLeftInSlidingMenu() {
    if (mStrip)
        mStrip->moveToItemLeft(false);
}

void CardStripScreen::moveRightInSlidingMenu() {
    if (mStrip)
        mStrip->moveToItemRight(false);
}

// The selection menu is not made by this class: the derived screen must have set it before calling
// this.
void CardStripScreen::fadeOutSelectionMenu() {
    mSelectionMenu->setOpacity(0);
}

bool CardStripScreen::save() const {
    return mRecord.save();
}

void CardStripScreen::rowEntered(const VLNode* row) {
    if (row == stripRow() && mStrip)
        mNavigButton->colorCorners(mStrip->currentMenuItemSelected(), true);
}

void CardStripScreen::pressSideways(const VLNode* row, bool left) {
    if (row != stripRow())
        ModeMenuScreen::pressSideways(row, left);
    else if (left)
        moveLeftInSlidingMenu();
    else
        moveRightInSlidingMenu();
}

// A presses the Start item itself rather than starting directly, so pad and touch go through the
// same item.
void CardStripScreen::pressA(const VLNode* row) {
    if (row == stripRow())
        Navig2DMenuContainer::pressItem(mStartButItem.get());
    else
        ModeMenuScreen::pressA(row);
}
