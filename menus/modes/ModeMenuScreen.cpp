/*
 * Gives the mode menus their shared handling of the controller, of sliding and leaving, and of
 * building windows, buttons and labels. A press arrives in controlEvent and goes to handlePress,
 * which walks the grid in mNavigButton, presses an arrow beside the current row, activates the row
 * or presses Back. createNavig has to come first, since handlePress ignores everything without a
 * grid; it also claims the controller, which onExit gives up. Leaving goes through hideThen, which
 * runs the subclass's hideMenu, waits, and then calls the follow-up.
 */
#include "menus/modes/ModeMenuScreen.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MenuButtons.h"
#include "menus/modes/TrackInfos.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <array>

ModeMenuScreen::ModeMenuScreen() = default;

ModeMenuScreen::~ModeMenuScreen() = default;

void ModeMenuScreen::controlEvent(bool pressed, int code) {
    if (pressed)
        handlePress(code);
}

void ModeMenuScreen::setupControllerForLayer() {
    // The screen owns the profile, so a strong reference in its callback would form a cycle and
    // keep both alive. With the weak one, a press that comes after the screen is gone does
    // nothing.
    WeakRef<ModeMenuScreen> weak(this);
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [weak](bool pressed, int code) {
                                                    if (ModeMenuScreen* self = weak.get())
                                                        self->controlEvent(pressed, code);
                                                });
}

void ModeMenuScreen::onExit() {
    // Done before the reset below, because the root is told which profile to remove by the pointer
    // mControlProfile still holds.
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    ModeMenuLayer::onExit();
}

bool ModeMenuScreen::launchConvo(int id) {
    ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, this);
    if (!conversation) {
        platform::Log::error("menus: conversation %d has no window; the screen stays as it is", id);
        return false;
    }
    platform::Log::info("menus: conversation %d", id);
    // Set only once the window exists, so a failed id leaves lastConvo at the conversation before
    // it.
    mLastConvo = id;
    conversation->setPosition({0, 0});
    addChild(conversation);
    conversation->startConvo();
    return true;
}

void ModeMenuScreen::createNavig(std::span<VLNode* const> items, int columns, int rows) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // The size is in cells, not points: addCategoryMenu passes 5 and 1 for its single row of five.
    mNavigButton->initWithSize({static_cast<float>(columns), static_cast<float>(rows)}, true);
    mNavigButton->populateContainer(items);
    // Comes last because it hands mNavigButton to the profile's installation, which must get the
    // new grid and not the one just replaced.
    setupControllerForLayer();
}

VLMenu* ModeMenuScreen::addCategoryMenu(std::span<const RefPtr<VLMenuItemSprite>, 4> cards, WKLWindow* title,
                                        VLMenuItemSprite* back) {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float cardHeight = cards[3]->contentSize().height;
    // The anchors match the positions given to mSlide below: the outer cards are placed by their
    // outer top corners, the middle ones by their top centre, and Back by its bottom left corner.
    // Changing an anchor shifts both the shown and the hidden place of that element.
    cards[0]->setAnchorPoint({0, 1});
    cards[1]->setAnchorPoint({0.5f, 1});
    cards[2]->setAnchorPoint({1, 1});
    cards[3]->setAnchorPoint({0.5f, 1});
    title->setAnchorPoint({0.5f, 1});
    back->setAnchorPoint({0, 0});
    addChild(title);
    const float top = win.height - 60 * k;
    mSlide.add({back, {-105 * k, 5 * k}, {5 * k, 5 * k}, 0.4f, 0.3f});
    mSlide.add(
        {title, {win.width / 2, win.height + 305 * k}, {win.width / 2, win.height - 5 * k}, 0.4f, 0.2f});
    mSlide.add({cards[0], {-155 * k, top}, {5 * k, top}, 0.2f, 0.2f});
    mSlide.add({cards[1], {win.width / 2, win.height + 240 * k}, {win.width / 2, top}, 0.3f, 0.4f});
    mSlide.add({cards[2], {win.width + 155 * k, top}, {win.width - 5 * k, top}, 0.3f, 0.3f});
    // The fourth card's top lies 10 points under the middle card's bottom when both are equally
    // high. With k 1, a screen 320 high and cards 100 high, the middle card spans 260 down to 160
    // and this one starts at 150; it hides 200 lower, at -50.
    mSlide.add({cards[3],
                {win.width / 2, win.height - 270 * k - cardHeight},
                {win.width / 2, win.height - 70 * k - cardHeight},
                0.4f,
                0.2f});
    const std::array<VLNode*, 5> items{cards[0].get(), cards[1].get(), cards[2].get(), cards[3].get(), back};
    VLMenu* menu =
        VLMenu::menuWithItems({cards[0].get(), cards[1].get(), cards[2].get(), cards[3].get(), back});
    // At the origin, the cards' and Back's positions inside the menu equal positions in this
    // layer, which is how mSlide's entries are worked out. The title is a direct child and needs
    // no such step.
    menu->setPosition({0, 0});
    addChild(menu);
    createNavig(items, 5, 1);
    return menu;
}

void ModeMenuScreen::tutorialLook(VLMenuItemSprite* card, int category) {
    if (category == 0)
        card->runAction(VLRepeatForever::actionWithAction(VLSequence::actionOne(
            VLFadeIn::actionWithDuration(kPulse), VLFadeIn::actionWithDuration(kPulse))));
    else
        card->setOpacity(kTutorialDimmed);
}

VLMenuItemSprite* ModeMenuScreen::makeBackButton(int style, vlColor3B centre) {
    // Kept because handlePress presses this item for the pad's Back, so the pad and a touch run
    // the same action. A second call makes the pad use the later button.
    mBackItem = textButton("Back", style, kBackCorners, centre, [](ModeMenuScreen* self) {
        play(kSoundConfirm, kBackPitch);
        self->closeAndGoToParent();
    });
    return mBackItem.get();
}

VLMenuItemSprite* ModeMenuScreen::makeStartButton(int style, vlColor3B centre) {
    return textButton("Start", style, kStartCorners, centre,
                      [](ModeMenuScreen* self) { self->startPressed(); });
}

VLMenuItemSprite* ModeMenuScreen::textButton(const char* text, int style, vlColor3B corners, vlColor3B centre,
                                             void (*press)(ModeMenuScreen*)) {
    const float factor = k();
    WKLWindow* face = window({100 * factor, 50 * factor}, 250, text, 4, style, corners, centre);
    if (!face)
        return nullptr;
    // The button ends up inside the screen, so its action refers back weakly to avoid a cycle.
    // `press` is a plain function pointer: the lambdas passed in cannot capture and get the screen
    // as their argument.
    WeakRef<ModeMenuScreen> weak(this);
    return button(face, [weak, press] {
        if (ModeMenuScreen* self = weak.get())
            press(self);
    });
}

void ModeMenuScreen::handlePress(int code) {
    if (!mNavigButton)
        return;
    // Read before the switch, so sideways and A act on the row selected when the press came.
    const VLNode* row = mNavigButton->ptrAtCurrentPos();
    switch (code) {
    case ControlEvent::kUp:
    case ControlEvent::kDown:
        mNavigButton->pressControl(code);
        // The selection is read again because pressControl may have moved it. Nothing checks that
        // it did, so an override of rowEntered must cope with getting the same row twice running.
        rowEntered(mNavigButton->ptrAtCurrentPos());
        return;
    case ControlEvent::kLeft:
    case ControlEvent::kRight:
        pressSideways(row, code == ControlEvent::kLeft);
        return;
    case ControlEvent::kA:
        pressA(row);
        return;
    default:
        if (ControlEvent::isBack(code))
            Navig2DMenuContainer::pressItem(mBackItem.get());
        return;
    }
}

void ModeMenuScreen::pressSideways(const VLNode* row, bool left) {
    mArrows.press(row, left);
}

void ModeMenuScreen::pressA(const VLNode* /*row*/) {
    // Relies on handlePress having checked mNavigButton; a caller without a grid would go through
    // a null pointer.
    mNavigButton->activate();
}

void ModeMenuScreen::slideIn(float arrowFade) {
    mSlide.show();
    mArrows.fadeIn(mSlide, arrowFade);
}

void ModeMenuScreen::slideOut() {
    mArrows.hide();
    mSlide.hide();
}

void ModeMenuScreen::invisible() {
    setVisible(false);
}

void ModeMenuScreen::leaveThen(std::function<void()> showParent) {
    // The 0.4 s covers the slowest hide in addCategoryMenu, the middle card's 0.4 s. An element
    // whose hideDelay and hideTime add up to more would vanish partway, when the screen turns
    // invisible.
    hideThen(0.4f, [this, showParent = std::move(showParent)] {
        setVisible(false);
        if (showParent)
            showParent();
    });
}

void ModeMenuScreen::pressGridOrBack(int code, VLMenuItemSprite* back) {
    if (ControlEvent::isBack(code)) {
        Navig2DMenuContainer::pressItem(back);
        return;
    }
    // Only the walk needs the grid, so Back works here even without one, unlike in handlePress.
    if (mNavigButton)
        mNavigButton->pressControl(code);
}

VLSprite* ModeMenuScreen::restingFace(WKLWindow* face) {
    VLTexture2D* texture = face ? face->texture() : nullptr;
    VLSprite* normal = texture ? VLSprite::spriteWithTexture(texture) : nullptr;
    // A null face gives a null texture and so a null sprite, which means this return also guards
    // the recolouring below. The sprite is made before that recolouring so that it takes the unlit
    // texture.
    if (!normal)
        return nullptr;
    normal->setFlipY(true);
    face->recolorCorners(kGreyCorners);
    face->recolorSide(kWhite);
    return normal;
}

void ModeMenuScreen::fadeSelection(VLNode* menu, VLNode* strip, bool in, bool hideStrip) {
    constexpr float kFade = 0.4f;
    // Makes a new action at each call, since one action instance cannot run on two nodes at once.
    const auto fade = [in] {
        return in ? static_cast<VLFiniteTimeAction*>(VLFadeIn::actionWithDuration(kFade))
                  : static_cast<VLFiniteTimeAction*>(VLFadeOut::actionWithDuration(kFade));
    };
    if (menu) {
        menu->stopAllActions();
        menu->runAction(fade());
    }
    if (!strip)
        return;
    // Also drops a pending VLHide from an earlier fade out, which would otherwise hide the strip
    // after it had faded back in.
    strip->stopAllActions();
    // An earlier fade out may have left the strip invisible, and opacity alone would not bring it
    // back.
    if (in)
        strip->setVisible(true);
    if (!in && hideStrip)
        strip->runAction(VLSequence::actionOne(fade(), VLHide::action()));
    else
        strip->runAction(fade());
}

WKLWindow* ModeMenuScreen::window(CGSize size, std::uint8_t opacity, const std::string& text, int textAnchor,
                                  int style, vlColor3B corners, vlColor3B centreAndSides) {
    auto* made = newAutoreleased<WKLWindow>();
    const std::string shown = text.empty() ? text : platform::Localization::localized(text);
    if (!shown.empty())
        if (VLLabelBMFont* measure = VLLabelBMFont::labelWithString(shown, WKLWindow::kFont)) {
            // Measures the localised text, so a longer translation widens the window by itself;
            // the height stays. With k 1, scaled text 90 wide needs 114, so a window 100 wide
            // grows to 114, while text 70 wide needs 94 and changes nothing.
            const float needed = measure->contentSize().width * WKLWindow::kLabelScale + 24 * k();
            size.width = std::max(size.width, needed);
        }
    if (!made->initWithSize(size, opacity, shown, 100000, {0, 0}, false, textAnchor, style, corners,
                            centreAndSides))
        return nullptr;
    return made;
}

VLMenuItemSprite* ModeMenuScreen::button(WKLWindow* face, std::function<void()> action) {
    return WKLWindow::buttonWithFace(face, WKLWindow::PressedLook::Greyed,
                                     [action = std::move(action)](VLMenuItem*) {
                                         // Calling an empty std::function would throw, so a button
                                         // made without an action simply does nothing.
                                         if (action)
                                             action();
                                     });
}

void ModeMenuScreen::fitLabel(VLLabelBMFont* label, float scale, float maxWidth) {
    if (!label)
        return;
    const float width = label->contentSize().width;
    // Text 200 wide at scale 0.8 would take 160; with maxWidth 120 the scale becomes 120 / 200 =
    // 0.6. The width is the unscaled one, so fitting the same label again does not shrink it
    // further. The test for a width above 0 keeps the division from dividing by zero.
    label->setScale(width * scale > maxWidth && width > 0 ? maxWidth / width : scale);
}

void ModeMenuScreen::hideThen(float delay, std::function<void()> then) {
    // A second call before the delay is over replaces the first, whose `then` never runs. hideMenu
    // runs as a step of the new sequence, so an override that stopped this screen's actions would
    // lose the delay and `then` as well.
    stopAllActions();
    runAction(VLSequence::actions({VLCallBlock::actionWithBlock([this] { hideMenu(); }),
                                   VLDelayTime::actionWithDuration(delay),
                                   VLCallBlock::actionWithBlock(std::move(then))}));
}

void ModeMenuScreen::placeIn(VLNode* parent, VLNode* child, CGPoint at, int z) {
    if (!parent || !child)
        return;
    const float factor = k();
    child->setPosition({at.x * factor, at.y * factor});
    parent->addChild(child, z);
}

VLSprite* ModeMenuScreen::frame(const std::string& name) {
    VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(name);
    if (!sprite)
        platform::Log::error("menus: the frame %s is missing", name.c_str());
    return sprite;
}

VLLabelBMFont* ModeMenuScreen::makeLabel(const std::string& text, const char* font, CGPoint at,
                                         VLNode* parent, int z) {
    VLLabelBMFont* made = parent ? VLLabelBMFont::labelWithString(text, font) : nullptr;
    if (!made)
        return nullptr;
    made->setPosition(at);
    parent->addChild(made, z);
    return made;
}

void ModeMenuScreen::showTrack(VLLabelBMFont* label, VLSprite* lock, const TrackInfos& track, float scale,
                               float room) {
    if (!label)
        return;
    label->setString(Track::getTrackNameForType(track.trackName()));
    // Has to follow setString, because the fit measures the text the label holds at that moment.
    fitLabel(label, scale, room);
    // Set in both cases, as the same label may have been greyed for a locked track before.
    label->setColor(track.isLocked() ? kLockedTrackColor : kWhite);
    if (lock)
        lock->setVisible(track.isLocked());
}

void ModeMenuScreen::enableDimmed(VLMenuItemSprite* start, bool enabled) {
    if (!start)
        return;
    // raceIfEnabled reads this flag, so it decides whether a race can start; the opacity is only
    // the look.
    start->setIsEnabled(enabled);
    start->setOpacity(enabled ? 255 : kDisabledOpacity);
}

void ModeMenuScreen::replaceClassCard(RefPtr<VLSprite>& card, VLNode* window, int rozaClass, int z) {
    if (card)
        card->removeFromParentAndCleanup(true);
    // The old card is already gone here. If the frame is missing, card becomes null, placeIn skips
    // it, and the window stays without a card until a later call finds one.
    card = frame(Roza::smallCardImgForClass(rozaClass));
    placeIn(window, card.get(), {175, 23}, z);
}

void ModeMenuScreen::raceIfEnabled(const VLMenuItemSprite* start, const char* refusal,
                                   const std::function<void()>& setUp) {
    // A missing Start counts as a disabled one: the refusal is logged and neither the sound nor
    // setUp runs.
    if (!start || !start->isEnabled()) {
        platform::Log::info("%s", refusal);
        return;
    }
    play(kSoundRaceStart);
    // Must run before raceNow, which makes the race's scene from the settings stored here.
    if (setUp)
        setUp();
    raceNow();
}

void ModeMenuScreen::raceNow() {
    // Without a scene the running one stays, though the sound has played and setUp has run by
    // then.
    if (SceneGame* scene = SceneGame::scene())
        VLDirector::sharedDirector()->replaceScene(scene);
}

void ModeMenuScreen::play(int soundId, float pitch) {
    // Uses the sounds only if they already exist, so a menu without them stays silent.
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, soundId, false);
}

float ModeMenuScreen::k() {
    return MenuButtons::deviceFactor();
}
