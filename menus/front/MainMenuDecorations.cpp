// The title menu's surroundings: the background, the logo, the decor boat with its guns and splash, and the
// social panel with its links and shares.
#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeat.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSpawn.h"
#include "engine/actions/VLTargetedAction.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/text/VLFontDefinition.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/SocialLinks.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/OpenURL.h"
#include "platform/core/PngImage.h"
#include "platform/core/Random.h"
#include "race/course/QVParticleSplash.h"
#include "sharing/core/SHRItem.h"
#include "sharing/screens/SHRMail.h"
#include "sharing/screens/SHRTwitter.h"

#include <algorithm>
#include <cstdio>

using platform::Log;

namespace {

constexpr const char* kLabelFont = "zozazFontOutline2.fnt";
constexpr int kPanelSound = 34;
constexpr float kFlash = 0.05f;
constexpr float kPanelSlide = 0.3f;
// Both places are in phone points and get multiplied by mK where they are used. Closed and open
// differ in x alone, by 220 points, so the panel slides straight sideways.
constexpr CGPoint kPanelClosed{-110, 45};
constexpr CGPoint kPanelOpen{110, 45};
// Between a row's left edge and its first button.
constexpr float kLabelRoom = 100;
// Scales are the same on every device: the tablet's art and fonts are drawn twice as large already.
constexpr float kRowScale = 1.1f;
// For the longer text under the panel. The three rows above it use kRowScale, and are shrunk
// further when they are too long.
constexpr float kSocialLabelScale = 1.05f;

// A loose picture of the pixel art, drawn without blending its pixels.
VLSprite* picture(const char* file) {
    // A missing picture is logged here and given back as null. createDecorations and
    // createSocialWindow leave that part out, and the later show and hide methods test for it
    // again.
    VLSprite* sprite = VLSprite::spriteWithFile(file);
    if (!sprite) {
        Log::error("main menu: no image %s", file);
        return nullptr;
    }
    // The setting belongs to the texture, not to this sprite, so another sprite drawn from the
    // same texture object gets hard pixels too.
    sprite->texture()->setAliasTexParameters();
    return sprite;
}

// The share picture from the bundle; none when it cannot be read.
std::optional<platform::PngImage> sharePicture() {
    // PngImage::read opens a plain file path, so the name is resolved to a full path first.
    const std::string path =
        VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(MainMenuLayer::kShareImage);
    std::string error;
    std::optional<platform::PngImage> image = platform::PngImage::read(path, &error);
    if (!image)
        Log::error("main menu: the share picture %s cannot be read: %s", MainMenuLayer::kShareImage,
                   error.c_str());
    // After a failed read this is an empty optional. twitterItem and mailItem then skip setImage
    // and still fill in the title and the text, so a broken picture does not stop the share.
    return image;
}

} // namespace

// The logo and the boat are placed outside the view here. showLogo and showRoza bring them in
// later with absolute moves, so these places only matter until the first of those runs.
void MainMenuLayer::createDecorations() {
    const float height = winSize.height;
    mBack = MenuButtons::background();
    if (mBack)
        addChild(mBack.get(), -1);

    mLogo = picture("logo.png");
    if (mLogo) {
        mLogo->setAnchorPoint({0, 1});
        // The anchor is the top left corner, so the logo's top edge starts 200 * mK above the
        // screen's top. hideLogo sends it back to this same height.
        mLogo->setPosition({0, height + 200 * mK});
        addChild(mLogo.get(), 0);
    }

    mRoza = picture("BG_roza.png");
    if (mRoza) {
        mRoza->setAnchorPoint({0, 0});
        // The tablet's place is its own, not the phone's doubled.
        mRoza->setPosition(GlobalSettings::sharedInstance()->isOnIpad() ? CGPoint{-700, 16}
                                                                        : CGPoint{-370, -32});
        addChild(mRoza.get(), 0);
        mFire1 = picture("BG_flame.png");
        if (mFire1) {
            // The first flame starts transparent and is drawn in front of the boat, while the
            // second is drawn behind it. Both are children of the boat, so their places are in its
            // coordinates and they follow its slide and its bobbing.
            mFire1->setOpacity(0);
            mFire1->setPosition({160 * mK, 93 * mK});
            mRoza->addChild(mFire1.get(), 1);
        }
        mFire2 = picture("BG_flame.png");
        if (mFire2) {
            mFire2->setPosition({195 * mK, 148 * mK});
            mRoza->addChild(mFire2.get(), -1);
        }
    }

    // The splash is a child of the layer and not of the boat, so it stays in place while the boat
    // bobs.
    mWaterEffects = QVParticleSplash::particleWithTotalParticles(30);
    if (mWaterEffects) {
        mWaterEffects->setEmissionRate(200);
        mWaterEffects->setSpeed(-300 * mK);
        mWaterEffects->setAngle(300);
        mWaterEffects->setGravity({0, -500 * mK});
        mWaterEffects->setPosition(GlobalSettings::sharedInstance()->isOnIpad() ? CGPoint{58, 260}
                                                                                : CGPoint{29, 110});
        // Held back until the boat has arrived: showRoza restarts the emission at the end of its
        // slide, and hideRoza stops it again.
        mWaterEffects->stopSystem();
        addChild(mWaterEffects.get(), -1);
    }
    // Called once here; from then on every volley starts the next one from its own last step.
    fireGuns();
}

void MainMenuLayer::showLogoInstant() {
    if (!mLogo)
        return;
    mLogo->stopAllActions();
    mLogo->runAction(
        VLMoveTo::actionWithDuration(0, {0, VLDirector::sharedDirector()->winSize().height - 15 * mK}));
}

// The logo drops 15 * mK below its resting height, springs 10 * mK above it and settles with its
// top edge on the screen's top. The three moves take 0.2 + 0.05 + 0.05 = 0.3 seconds. Stopping the
// running actions first keeps a hideLogo still under way from pulling against them.
void MainMenuLayer::showLogo() {
    if (!mLogo)
        return;
    const float height = VLDirector::sharedDirector()->winSize().height;
    mLogo->stopAllActions();
    mLogo->runAction(VLSequence::actions({VLMoveTo::actionWithDuration(0.2f, {0, height - 15 * mK}),
                                          VLMoveTo::actionWithDuration(0.05f, {0, height + 10 * mK}),
                                          VLMoveTo::actionWithDuration(0.05f, {0, height})}));
}

void MainMenuLayer::hideLogo() {
    if (!mLogo)
        return;
    const float height = VLDirector::sharedDirector()->winSize().height;
    mLogo->stopAllActions();
    mLogo->runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(0.1f),
                                           VLMoveTo::actionWithDuration(0.2f, {0, height + 200 * mK})));
}

void MainMenuLayer::showRozaInstant() {
    if (!mRoza)
        return;
    mRoza->stopAllActions();
    mRoza->setPosition({-20 * mK, mRoza->position().y});
    animRozaUpAndDown();
}

// Only x is animated. The height is read back from the boat because createDecorations gives the
// tablet and the phone different ones. The earlier actions are stopped first, since a bob still
// running would add its own moves to the slide.
void MainMenuLayer::showRoza() {
    if (!mRoza)
        return;
    mRoza->stopAllActions();
    mRoza->runAction(VLSequence::actions({VLDelayTime::actionWithDuration(0),
                                          VLMoveTo::actionWithDuration(0.5f, {-20 * mK, mRoza->position().y}),
                                          VLCallBlock::actionWithBlock([this] {
                                              // The splash restarts when the slide has ended, just
                                              // before the bobbing begins.
                                              if (mWaterEffects)
                                                  mWaterEffects->resetSystem();
                                          }),
                                          VLCallBlock::actionWithBlock([this] { animRozaUpAndDown(); })}));
}

// The splash belongs to the layer, so it has to be stopped separately, and that happens even when
// there is no boat. The boat waits 0.2 seconds and slides for 0.5, so it is gone after 0.7.
void MainMenuLayer::hideRoza() {
    if (mWaterEffects)
        mWaterEffects->stopSystem();
    if (!mRoza)
        return;
    mRoza->stopAllActions();
    mRoza->runAction(
        VLSequence::actionOne(VLDelayTime::actionWithDuration(0.2f),
                              VLMoveTo::actionWithDuration(0.5f, {-350 * mK, mRoza->position().y})));
}

void MainMenuLayer::animRozaUpAndDown() {
    if (!mRoza)
        return;
    // The two moves are relative and cancel out, so a full cycle of 1.3 seconds ends at the height
    // where it began. The cast is needed because the repeat takes an interval action.
    auto* bob = static_cast<VLActionInterval*>(VLSequence::actionOne(
        VLMoveBy::actionWithDuration(0.65f, {0, -6 * mK}), VLMoveBy::actionWithDuration(0.65f, {0, 6 * mK})));
    mRoza->runAction(VLRepeatForever::actionWithAction(bob));
}

// Runs one volley and then calls itself from the volley's last step, so the firing goes on without
// a timer. Both flames are needed: with either picture missing the chain never starts.
void MainMenuLayer::fireGuns() {
    if (!mFire1 || !mFire2)
        return;
    const int a = platform::Random::rand();
    const int b = platform::Random::rand();
    // With a non-negative draw this gives 2 to 13 flashes and a pause of 1 to 5 seconds. For a =
    // 25 and b = 9 it is 25 % 12 + 2 = 3 flashes and 9 % 5 + 1 = 5 seconds. Three flashes at 0.05
    // seconds in and 0.05 out take 0.3 seconds, so the next volley begins after about 5.3.
    mLastVolleyFlashes = a % 12 + 2;
    mLastVolleyPause = b % 5 + 1;
    // One action flashes both flames, so that they stay in step to the frame: two actions started from
    // within a frame's action pass may first run in different frames.
    const auto both = [this](VLFiniteTimeAction* own, VLFiniteTimeAction* other) {
        return VLSpawn::actionOne(own, VLTargetedAction::actionWithTarget(mFire2.get(), other));
    };
    VLAction* volley = VLSequence::actions(
        {VLRepeat::actionWithAction(
             VLSequence::actionOne(
                 both(VLFadeIn::actionWithDuration(kFlash), VLFadeIn::actionWithDuration(kFlash)),
                 both(VLFadeOut::actionWithDuration(kFlash), VLFadeOut::actionWithDuration(kFlash))),
             static_cast<std::uint32_t>(mLastVolleyFlashes)),
         VLDelayTime::actionWithDuration(static_cast<float>(mLastVolleyPause)),
         VLCallBlock::actionWithBlock([this] { fireGuns(); })});
    // The volley runs on mFire1 alone and reaches mFire2 through the targeted action. Both are
    // cleared first, so that no fade from an earlier volley works against the new one.
    mFire2->stopAllActions();
    mFire1->stopAllActions();
    mFire1->runAction(volley);
}

void MainMenuLayer::createSocialWindow() {
    mSocialWindowSprite = picture("socialWindow.png");
    if (!mSocialWindowSprite)
        return;
    VLSprite* window = mSocialWindowSprite.get();
    // The panel is faded as a whole by showMenuDefault and hideMenu. Its opacity has to pass down
    // to the children, or the rows and buttons would stay visible on a transparent panel. The menu
    // inside is set the same way to hand it on to its buttons.
    window->setCascadeOpacityEnabled(true);
    window->setPosition({kPanelClosed.x * mK, kPanelClosed.y * mK});
    addChild(window);

    // Places are phone points inside the panel. The y values 74, 43 and 12 are the same three rows
    // that the text lines use below, so a row moved in one table has to be moved in the other.
    struct Button {
        const char* file;
        CGPoint at;
        float scale;
        void (MainMenuLayer::*action)();
    };
    // In the menu's order.
    const std::array<Button, 8> buttons{{
        {"mainmenu_facebookbtn.png", {123, 74}, 0.45f, &MainMenuLayer::onFacebookButton},
        {"mainmenu_twitterbtn.png", {160, 74}, 0.45f, &MainMenuLayer::onTwitterButton},
        {"mainmenu_sharebtn.png", {123, 43}, 0.45f, &MainMenuLayer::onShareButton},
        {"socialPanelNoMark.png", {231, 43}, 1.0f, &MainMenuLayer::touchSocialPanel},
        {"mainmenu_twitterbtn.png", {160, 43}, 0.45f, &MainMenuLayer::onShareTwitterButton},
        {"mainmenu_QVLogobtn.png", {197, 74}, 0.45f, &MainMenuLayer::onQVButton},
        {"mainmenu_giftbtn.png", {160, 12}, 0.4f, &MainMenuLayer::onGiftButton},
        {"mainmenu_facebookbtn.png", {197, 43}, 0.45f, &MainMenuLayer::onShareFacebookButton},
    }};
    mSocialWindow = VLMenu::node();
    WeakRef<MainMenuLayer> weak(this);
    for (const Button& button : buttons) {
        // The method pointer is copied into the handler because the table is a local that is gone
        // by the time a button is pressed. The layer is held weakly, so a press after its end
        // plays the sound and does nothing more.
        VLMenuItemSprite* item = MenuButtons::imageButton(button.file, [weak, action = button.action] {
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(1.0f, 0, kPanelSound, false);
            if (MainMenuLayer* self = weak.get())
                (self->*action)();
        });
        // A button that cannot be made leaves a gap. The others keep their places, since none is
        // laid out relative to its neighbour.
        if (!item)
            continue;
        item->setPosition({button.at.x * mK, button.at.y * mK});
        item->setScale(button.scale);
        mSocialWindow->addChild(item);
    }
    mSocialWindow->setAnchorPoint({0, 0});
    mSocialWindow->setPosition({0, 0});
    mSocialWindow->setCascadeOpacityEnabled(true);
    window->addChild(mSocialWindow.get());

    struct Line {
        const char* text;
        float y;
    };
    const std::array<Line, 3> lines{
        {{"Get the latest news!", 74}, {"Share the game link!", 43}, {"Gift/rate this game!", 12}}};
    for (std::size_t row = 0; row < lines.size(); ++row) {
        // The English line is itself the key handed to the localization, so rewording it here also
        // changes what is looked up.
        VLLabelBMFont* label =
            VLLabelBMFont::labelWithString(platform::Localization::localized(lines[row].text), kLabelFont);
        if (!label)
            continue;
        label->setAnchorPoint({0, 0.5f});
        label->setPosition({3 * mK, lines[row].y * mK});
        // Our font draws the English lines well over twice as wide as the row's room at their scale, across
        // the row's buttons on every device: a line too long for the room is drawn smaller, never over the
        // buttons. The tablet's font is already twice as large, so the scale is the phone's.
        const float width = label->contentSize().width;
        label->setScale(width > 0 ? std::min(kRowScale, kLabelRoom * mK / width) : kRowScale);
        window->addChild(label);
        mSocialRows[row] = label;
    }
    mSocialLabel =
        VLLabelBMFont::labelWithString("Share the game! Every 100k\ndownloads we'll add a new\nvisual skin!",
                                       kLabelFont, 99999, kVLTextAlignmentLeft);
    if (mSocialLabel) {
        // Anchored by its top left corner at y 0, so the text hangs below the panel's own origin.
        mSocialLabel->setAnchorPoint({0, 1});
        mSocialLabel->setPosition({90 * mK, 0});
        mSocialLabel->setScale(kSocialLabelScale);
        window->addChild(mSocialLabel.get());
    }
    // Set last, once the children are in place, so that it reaches them too. The panel stays
    // invisible until showMenuDefault fades it in.
    window->setOpacity(0);
}

// The state flips at the tap and not at the end of the slide. A second tap during the slide
// therefore turns the panel round from wherever it is, because the move goes to an absolute place.
void MainMenuLayer::touchSocialPanel() {
    if (!mSocialWindowSprite)
        return;
    mIsSocialWindowOpen = !mIsSocialWindowOpen;
    const CGPoint to = mIsSocialWindowOpen ? kPanelOpen : kPanelClosed;
    // Only the earlier slide is stopped, by its tag. Stopping every action would also cut off a
    // fade started by showMenuDefault and leave the panel half transparent.
    mSocialWindowSprite->stopActionByTag(kPanelSlideTag);
    VLAction* slide = VLMoveTo::actionWithDuration(kPanelSlide, {to.x * mK, to.y * mK});
    slide->setTag(kPanelSlideTag);
    mSocialWindowSprite->runAction(slide);
}

void MainMenuLayer::onTwitterButton() {
    platform::openURL(SocialLinks::kTwitterPage);
}

void MainMenuLayer::onFacebookButton() {
    platform::openURL(SocialLinks::kFacebookPage);
}

void MainMenuLayer::onQVButton() {
    platform::openURL(SocialLinks::kWebSite);
}

void MainMenuLayer::onGiftButton() {
    platform::openURL(SocialLinks::kStorePage);
}

void MainMenuLayer::onShareButton() {
    popMail();
}

void MainMenuLayer::onShareTwitterButton() {
    popTwitter();
}

// On a system older than iOS 6 the press ends here, without even the log line of popFacebook.
void MainMenuLayer::onShareFacebookButton() {
    if (GlobalSettings::sharedInstance()->isOnAtLeastIOS6())
        popFacebook();
}

SHRItem* MainMenuLayer::twitterItem() {
    auto* item = SHRItem::item();
    if (std::optional<platform::PngImage> image = sharePicture())
        item->setImage(std::move(*image));
    item->setTitle(kTwitterTitle);
    item->setText(SocialLinks::kStorePage);
    item->setShareType(SHRItem::SHRShareTypeImage);
    item->setURL(SocialLinks::kStorePage);
    return item;
}

void MainMenuLayer::popTwitter() {
    RefPtr<SHRSharer> sharer = RefPtr<SHRTwitter>::make();
    sharer->setItem(twitterItem());
    share(sharer.get());
}

// Unlike the Twitter item, the mail carries the store page inside its text and sets no separate
// URL.
SHRItem* MainMenuLayer::mailItem() {
    auto* item = SHRItem::item();
    char text[256];
    // kMailText is used as the format and gets one string argument, so it must hold exactly one
    // string placeholder. A result longer than 255 characters is cut off, and stays terminated.
    std::snprintf(text, sizeof text, kMailText, SocialLinks::kStorePage);
    item->setText(text);
    if (std::optional<platform::PngImage> image = sharePicture())
        item->setImage(std::move(*image));
    item->setTitle(kMailTitle);
    item->setShareType(SHRItem::SHRShareTypeImage);
    return item;
}

void MainMenuLayer::popMail() {
    RefPtr<SHRSharer> sharer = RefPtr<SHRMail>::make();
    sharer->setItem(mailItem());
    share(sharer.get());
}

// Takes over the sharer: the callers' own reference ends when they return, and mSharer keeps it
// alive while the share is running. A new share replaces the previous sharer.
void MainMenuLayer::share(SHRSharer* sharer) {
    mSharer = sharer;
    // One share is heard at a time: the last sharer's.
    WeakRef<MainMenuLayer> weak(this);
    // Observed before share() is called, so that a sharer which finishes at once is still heard.
    // Passing the sharer as the sender leaves out the notices of other sharers, and assigning
    // mShareDone drops the former observation.
    mShareDone = platform::NotificationCenter::defaultCenter().observe(
        SHRSharer::kSendDidFinish,
        [weak](const platform::Notification&) {
            if (MainMenuLayer* self = weak.get())
                self->doneSharing();
        },
        sharer);
    sharer->share();
}

void MainMenuLayer::popFacebook() {
    // No system composer for Facebook exists on this platform: the service is unavailable.
    Log::info("main menu: no Facebook composer on this system; nothing is shared");
}

void MainMenuLayer::doneSharing() {
    // Counts the finish notice itself, not a success. The sharer stays in mSharer until another
    // takes its place or the layer goes.
    ++mSharesFinished;
    Log::info("main menu: the share is over");
}
