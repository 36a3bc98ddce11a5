/*
 * Builds a speaker window and walks through its pages. showAnimation fades the window in and shows
 * page 0; each showNextElement then either completes the rolling page or moves to the following
 * one, and once showElementAt finds no page left, the conversation is asked for its next dialog.
 * hideAnimation fades the window out, and the last step of that fade reports back through
 * fadeOutOver. The conversation must be set with setConversationWindow first, since both reports
 * go through that reference.
 */
#include "story/DialogWindow.h"

#include "app/settings/GlobalSettings.h"
#include "career/Pilot.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "story/ConversationWindow.h"
#include "story/DialogElement.h"

#include <mutex>
#include <set>

using platform::Log;

namespace {

float windowDeviceScale() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
}

// The band's frames: the framed windows' sheet, drawn without smoothing like the HUD's.
void loadWindowSheet() {
    // Checked first, so later windows reuse the frames. If the image cannot be loaded, no frames
    // are added.
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    if (frames->hasLoadedFile(DialogWindow::kWindowSheet))
        return;
    if (VLTexture2D* texture =
            VLTextureCache::sharedTextureCache()->addImage(DialogWindow::kWindowSheetImage)) {
        texture->setAliasTexParameters();
        frames->addSpriteFramesWithFile(DialogWindow::kWindowSheet, texture);
    }
}

// A portrait that is not in the bundle is told once, however many windows ask for it.
void reportMissingPortrait(const char* file) {
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard guard(lock);
    // insert reports true just the first time a name goes in, so a repeated request stays silent.
    // The set is static and lasts as long as the program; the lock guards it when windows are made
    // on several threads.
    if (reported.insert(file).second)
        Log::error("story: the portrait '%s' is missing; the speaker shows without it", file);
}

} // namespace

// Falls back to the instructor for 2 and for unlisted numbers, so the result is never null.
const char* DialogWindow::portraitFor(int avatar) {
    switch (avatar) {
    case 1:
        return "character_friend.png";
    case 3:
        return "character_mechanic.png";
    case 4:
        return "vordak.png";
    case 5:
        return "tillux.png";
    case 6:
        return "oskevar.png";
    case 7:
        return "blumez.png";
    default:
        return "character_instructor.png";
    }
}

std::string DialogWindow::nameFor(int avatar) {
    switch (avatar) {
    case 1:
        return kFriendName;
    case 2:
        return kInstructorName;
    case 3:
        return kMechanicName;
    case 4:
    case 5:
    case 6:
    case 7:
        // The case labels keep the index within 0 to 3: avatar 4 takes pilot 12 and avatar 7 takes
        // pilot 82. Adding a boss means extending both the labels and kBossPilots.
        return Pilot::getNameForPilotID(kBossPilots[avatar - 4]);
    default:
        return {};
    }
}

DialogWindow* DialogWindow::windowWithAvatar(int avatar) {
    auto* window = newAutoreleased<DialogWindow>();
    return window->initWithAvatar(avatar) ? window : nullptr;
}

DialogWindow::DialogWindow() = default;

DialogWindow::~DialogWindow() = default;

// Anchored at its bottom-left corner, so a piece grows up and to the right from its position.
// Returns null without adding anything when the frame is not found, which is why
// recalculatePositions tests the pieces before using them.
RefPtr<VLSprite> DialogWindow::bandPiece(const char* frame, float scaleY, CGPoint position, vlColor3B color,
                                         std::uint8_t opacity) {
    RefPtr<VLSprite> piece = VLSprite::spriteWithSpriteFrameName(frame);
    if (!piece)
        return nullptr;
    piece->setScaleX(kBandStretch);
    piece->setScaleY(scaleY);
    piece->setAnchorPoint({0, 0});
    piece->setPosition(position);
    piece->setColor(color);
    piece->setOpacity(opacity);
    addChild(piece.get(), -1);
    return piece;
}

bool DialogWindow::initWithAvatar(int avatar) {
    if (!VLSprite::init())
        return false;
    const float k = windowDeviceScale();
    mAvatarName = avatar;
    // The pages are added to this node, so swapping them leaves the portrait and the band alone.
    mWindowSprite = VLNode::node();
    mWindowSprite->setAnchorPoint({0, 0});
    addChild(mWindowSprite.get());

    const char* portrait = portraitFor(avatar);
    mAvatar = VLSprite::spriteWithFile(portrait);
    if (mAvatar) {
        mAvatar->setAnchorPoint({0, 0});
        mAvatar->setPosition({10 * k, 3 * k});
        // The name label becomes a child of the portrait below, so the window's fade has to pass
        // through the portrait to reach it.
        mAvatar->setCascadeOpacityEnabled(true);
        addChild(mAvatar.get());
    } else {
        reportMissingPortrait(portrait);
    }
    mAvatarNameLabel = VLLabelBMFont::labelWithString(nameFor(avatar), kNameFont);
    if (mAvatarNameLabel) {
        mAvatarNameLabel->setAnchorPoint({0, 0});
        mAvatarNameLabel->setScale(0.8f);
        // The position is relative to whichever parent the label gets. With a portrait 60 points
        // wide on a phone, the name starts at x = 63 inside the portrait, which is 73 in the
        // window. Without one, the name takes the portrait's place at (10, 3).
        if (mAvatar) {
            // Just right of the portrait's bottom edge.
            mAvatarNameLabel->setPosition({mAvatar->contentSize().width + 3 * k, 0});
            mAvatar->addChild(mAvatarNameLabel.get());
        } else {
            mAvatarNameLabel->setPosition({10 * k, 3 * k});
            addChild(mAvatarNameLabel.get());
        }
    }

    setCascadeOpacityEnabled(true);
    mFadeInAction = VLFadeIn::actionWithDuration(kFadeTime);
    // The window owns the fade-out action and the action owns this block; a strong reference here
    // would close a cycle and keep the window alive for ever.
    const WeakRef<DialogWindow> self(this);
    mFadeOutAction =
        VLSequence::actions({VLFadeOut::actionWithDuration(kFadeTime), VLCallBlock::actionWithBlock([self] {
                                 if (DialogWindow* window = self.get())
                                     window->fadeOutOver();
                             })});

    loadWindowSheet();
    const float screenHeight = VLDirector::sharedDirector()->winSize().height;
    // Starts a whole screen height below the band's top, so the darkening begins beneath the
    // screen's lower edge: with the window at y = 192 on a screen 320 high, that is y = -128.
    mBlackScreen = bandPiece(kBandFrame, kBandStretch, {0, -screenHeight}, {0, 0, 0}, kBlackScreenOpacity);
    mWhiteLineTop = bandPiece(kLineFrame, 1, {0, -2 * k}, {255, 255, 255}, 255);
    // A provisional height, like that of the lower grey line and the stripe: the
    // recalculatePositions call below sets them for a band with no pages yet.
    mWhiteLineBottom = bandPiece(kLineFrame, 1, {0, -50 * k}, {255, 255, 255}, 255);
    mBlackStripe = bandPiece(kBandFrame, 1, {0, 0}, kStripeColor, 255);
    // The grey lines lie within the stripe's area, so they are added after it.
    mGreyLineTop = bandPiece(kLineFrame, 1, {0, -4 * k}, kGreyLineColor, 255);
    mGreyLineBottom = bandPiece(kLineFrame, 1, {0, -48 * k}, kGreyLineColor, 255);
    recalculatePositions();
    return true;
}

void DialogWindow::addDialogElement(DialogElement* page) {
    if (!page)
        return;
    mDialogElementArray.emplace_back(page);
    // The band never shrinks: pages 40 and then 24 high leave it at 40. A page must have its final
    // content size before it is added.
    mDialogMaxHeight = std::max(mDialogMaxHeight, page->contentSize().height);
    recalculatePositions();
}

// On a phone with a tallest page of 40, the lower white line goes to y = -98 and the lower grey
// one to -96. If the line is 2 high, the stripe starts at -96 and must reach the upper white line
// at -2, so it is 94 high; a frame 10 high is then scaled by 9.4.
void DialogWindow::recalculatePositions() {
    const float k = windowDeviceScale();
    const float h = mDialogMaxHeight;
    if (mWhiteLineBottom)
        mWhiteLineBottom->setPosition({mWhiteLineBottom->position().x, -h - 58 * k});
    if (mGreyLineBottom)
        mGreyLineBottom->setPosition({mGreyLineBottom->position().x, -h - 56 * k});
    if (!mBlackStripe || !mWhiteLineTop || !mWhiteLineBottom)
        return;
    const float lineHeight = mWhiteLineBottom->contentSize().height;
    const float frameHeight = mBlackStripe->contentSize().height;
    const CGPoint bottom = mWhiteLineBottom->position();
    // The scale is a division by the frame's height, so an empty frame keeps its old scale.
    if (frameHeight > 0)
        mBlackStripe->setScaleY((mWhiteLineTop->position().y - bottom.y - lineHeight) / frameHeight);
    mBlackStripe->setPosition({bottom.x, bottom.y + lineHeight});
}

// A refusal changes nothing: the current page stays on screen, which showNextElement relies on to
// fade the last page.
bool DialogWindow::showElementAt(int i) {
    if (i < 0 || i >= static_cast<int>(mDialogElementArray.size()))
        return false;
    DialogElement* page = mDialogElementArray[static_cast<std::size_t>(i)].get();
    if (page == mCurrentDiagElement.get())
        return false;
    // The old page leaves the scene but lives on in mDialogElementArray.
    if (mCurrentDiagElement)
        mCurrentDiagElement->removeFromParentAndCleanup(true);
    mCurrentDiagElement = page;
    page->startAnimText();
    page->setPosition({0, 0});
    page->setAnchorPoint({0, 0});
    // Decided from the pages present at this moment: of three, pages 0 and 1 get the marker and
    // page 2 does not.
    if (i + 1 < static_cast<int>(mDialogElementArray.size()))
        page->showNextImage(true);
    mWindowSprite->addChild(page);
    page->show(true);
    return true;
}

// A tap on a rolling page only completes it; turning takes another tap. With two pages, the
// position goes from 0 to 1 and shows the second; the next turn makes it 2, which showElementAt
// refuses, and the conversation moves on. A window without pages moves on at the first call.
void DialogWindow::showNextElement() {
    if (mCurrentDiagElement && mCurrentDiagElement->isAnimating()) {
        mCurrentDiagElement->stopAnimText();
        return;
    }
    ++mCurrentElementPos;
    if (showElementAt(mCurrentElementPos))
        return;
    if (mCurrentDiagElement)
        mCurrentDiagElement->runAction(VLFadeOut::actionWithDuration(kPageFadeTime));
    if (ConversationWindow* conversation = mConversationRef.get())
        conversation->launchNextDialog();
}

void DialogWindow::showAnimation() {
    // Set to transparent before the fade-in starts, so the window does not flash at full opacity.
    // Stopping the actions next also drops a pending fade-out, whose final block would report the
    // window as hidden.
    setOpacity(0);
    stopAllActions();
    runAction(mFadeInAction.get());
    showElementAt(0);
}

void DialogWindow::hideAnimation() {
    // Ends a fade-in still under way, so the two fades do not both drive the opacity.
    stopAllActions();
    runAction(mFadeOutAction.get());
}

void DialogWindow::fadeOutOver() {
    if (ConversationWindow* conversation = mConversationRef.get())
        conversation->hiddingActionOver(this);
}

// Held weakly, so the window does not keep its conversation alive. While it is unset or once the
// conversation is gone, the end of the pages and the end of the fade-out are reported to no one.
void DialogWindow::setConversationWindow(ConversationWindow* window) {
    mConversationRef = window;
}
