#include "menus/modes/ModeMenuScreen.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MenuButtons.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "ui/Navig2DMenuContainer.h"
#include "ui/WKLWindow.h"

#include <algorithm>

ModeMenuScreen::ModeMenuScreen() = default;

ModeMenuScreen::~ModeMenuScreen() = default;

void ModeMenuScreen::controlEvent(bool pressed, int code) {
    if (pressed)
        handlePress(code);
}

void ModeMenuScreen::setupControllerForLayer() {
    WeakRef<ModeMenuScreen> weak(this);
    Navig2DMenuContainer::installControlProfile(mControlProfile, mNavigButton.get(),
                                                [weak](bool pressed, int code) {
                                                    if (ModeMenuScreen* self = weak.get())
                                                        self->controlEvent(pressed, code);
                                                });
}

void ModeMenuScreen::onExit() {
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
    mLastConvo = id;
    conversation->setPosition({0, 0});
    addChild(conversation);
    conversation->startConvo();
    return true;
}

void ModeMenuScreen::createNavig(std::span<VLNode* const> items, int columns, int rows) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    mNavigButton->initWithSize({static_cast<float>(columns), static_cast<float>(rows)}, true);
    mNavigButton->populateContainer(items);
    setupControllerForLayer();
}

void ModeMenuScreen::addCategoryCardSlides(std::span<const RefPtr<VLMenuItemSprite>, 4> cards,
                                           WKLWindow* title, VLMenuItemSprite* back) {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float cardHeight = cards[3]->contentSize().height;
    cards[0]->setAnchorPoint({0, 1});
    cards[1]->setAnchorPoint({0.5f, 1});
    cards[2]->setAnchorPoint({1, 1});
    cards[3]->setAnchorPoint({0.5f, 1});
    title->setAnchorPoint({0.5f, 1});
    back->setAnchorPoint({0, 0});
    const float top = win.height - 60 * k;
    mSlide.add({back, {-105 * k, 5 * k}, {5 * k, 5 * k}, 0.4f, 0.3f});
    mSlide.add(
        {title, {win.width / 2, win.height + 305 * k}, {win.width / 2, win.height - 5 * k}, 0.4f, 0.2f});
    mSlide.add({cards[0], {-155 * k, top}, {5 * k, top}, 0.2f, 0.2f});
    mSlide.add({cards[1], {win.width / 2, win.height + 240 * k}, {win.width / 2, top}, 0.3f, 0.4f});
    mSlide.add({cards[2], {win.width + 155 * k, top}, {win.width - 5 * k, top}, 0.3f, 0.3f});
    mSlide.add({cards[3],
                {win.width / 2, win.height - 270 * k - cardHeight},
                {win.width / 2, win.height - 70 * k - cardHeight},
                0.4f,
                0.2f});
}

WKLWindow* ModeMenuScreen::window(CGSize size, std::uint8_t opacity, const std::string& text, int textAnchor,
                                  int style, vlColor3B corners, vlColor3B centreAndSides) {
    auto* made = newAutoreleased<WKLWindow>();
    const std::string shown = text.empty() ? text : platform::Localization::localized(text);
    if (!shown.empty())
        if (VLLabelBMFont* measure = VLLabelBMFont::labelWithString(shown, WKLWindow::kFont)) {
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
                                         if (action)
                                             action();
                                     });
}

void ModeMenuScreen::fitLabel(VLLabelBMFont* label, float scale, float maxWidth) {
    if (!label)
        return;
    const float width = label->contentSize().width;
    label->setScale(width * scale > maxWidth && width > 0 ? maxWidth / width : scale);
}

void ModeMenuScreen::hideThen(float delay, std::function<void()> then) {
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

void ModeMenuScreen::play(int soundId, float pitch) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, soundId, false);
}

float ModeMenuScreen::k() {
    return MenuButtons::deviceFactor();
}
