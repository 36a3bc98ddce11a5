/*
 * Shows the window of a licence test, either before it starts, with the test's description, or
 * after it ends, with the result or a hint and buttons to go on. The two factories build these
 * forms, and the presence of mNavigButton tells them apart later: only the end window creates it.
 * Without it, a touch or a button press closes the layer through closeLayer(), which hands the
 * controller back to the race. With it, the controller moves between the buttons, and each button
 * replaces the scene. The controller profile is installed by setupControllerForLayer() and taken
 * away again in onExit().
 */
#include "race/session/LicenseInfoLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "career/GameSettings.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSpawn.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLDirectorIOS.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/session/GameLayer.h"
#include "race/session/SceneGame.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

using platform::Localization;
using platform::Log;

namespace {

constexpr const char* kLargeFont = "zozazFontLarge2.fnt";
constexpr const char* kLargeOutlineFont = "zozazFontLargeOutline2.fnt";
constexpr vlColor3B kGrey{166, 166, 166};
constexpr vlColor3B kViolet{129, 20, 235};
constexpr vlColor3B kYellow{255, 255, 0};
constexpr int kInfoButtonStyle = 0x20;
// The verdict's top over the layer's centre, and how much lower under the "VICTORY!" of a pass.
constexpr float kVerdictTop = 120;
constexpr float kVerdictUnderVictory = 4;

float infoDeviceScale() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
}

// A scene that could not be made leaves the current one running.
void replaceWith(VLScene* scene) {
    if (scene)
        VLDirector::sharedDirector()->replaceScene(scene);
}

// A label wider or taller than its room shrinks to it.
void shrinkToFit(VLLabelBMFont& label, float width, float height) {
    const CGSize text = label.contentSize();
    // The height is checked after the width has been applied, so the smaller scale wins: a 400 x
    // 100 text in a 200 x 40 room gets 0.5 for its width, is then still 50 high, and ends at 0.4.
    // Text that already fits keeps scale 1 and is not enlarged.
    float scale = 1;
    if (text.width > width && text.width > 0)
        scale = width / text.width;
    if (text.height * scale > height && text.height > 0)
        scale = height / text.height;
    label.setScale(scale);
}

} // namespace

std::vector<LicenseInfoLayer::Button> LicenseInfoLayer::buttonsFor(bool hasBundle, bool hasTrophy,
                                                                   bool hasNext) {
    // Retry is there in every case, and at most one button joins it. A test with no bundle offers
    // Menu; one in a bundle offers nothing more until it has a trophy, then Next, or Menu after
    // the last test.
    std::vector<Button> buttons{Button::Retry};
    if (!hasBundle)
        buttons.push_back(Button::Menu);
    else if (hasTrophy)
        buttons.push_back(hasNext ? Button::Next : Button::Menu);
    return buttons;
}

LicenseInfoLayer* LicenseInfoLayer::layerLicenseStart(License* license, GameLayer* race) {
    auto* layer = newAutoreleased<LicenseInfoLayer>();
    // A failed init gives null, and the autorelease pool disposes of the half-built layer.
    return layer->initLicenseStart(license, race) ? layer : nullptr;
}

LicenseInfoLayer* LicenseInfoLayer::layerLicenseOver(License* license, bool success, int trophy, float time,
                                                     bool newRecord, int gain, GameLayer* race) {
    auto* layer = newAutoreleased<LicenseInfoLayer>();
    return layer->initLicenseOver(license, success, trophy, time, newRecord, gain, race) ? layer : nullptr;
}

LicenseInfoLayer::LicenseInfoLayer() = default;

LicenseInfoLayer::~LicenseInfoLayer() = default;

bool LicenseInfoLayer::initLicenseStart(License* license, GameLayer* race) {
    if (!license || !VLLayer::init())
        return false;
    const float k = infoDeviceScale();
    // Touches are turned on here and not by initLicenseOver, because a touch anywhere closes this
    // window while the end window is left through its buttons.
    setTouchEnabled(true);
    mIsStartWindow = true;
    mTitle = license->name();
    auto window = RefPtr<WKLWindow>::make();
    if (!window->initWithSize({300 * k, 120 * k}, 150, mTitle, 100000, {0, 0}, false, 1, 4))
        return false;
    mWindow = window;
    const CGSize size = window->contentSize();
    // The description keeps its own lines: wrapped again at the window's width it would leave a word alone.
    if (VLLabelBMFont* text =
            VLLabelBMFont::labelWithString(license->description(), kLargeFont, 0, kVLTextAlignmentCenter)) {
        shrinkToFit(*text, size.width - 20 * k, 0.6f * size.height);
        text->setAnchorPoint({0.5f, 0.5f});
        text->setPosition({size.width / 2, size.height / 2 - 5 * k});
        window->addChild(text);
    }
    // The window's centre is the layer's origin.
    window->setAnchorPoint({0.5f, 0.5f});
    addChild(window.get());
    mParentLayer = race;
    // No navigation container exists at this point, so the profile is installed with a null one
    // and handleControl() treats A, B and Right as "close".
    setupControllerForLayer();
    return true;
}

// Makes a small window and turns it into a menu item that runs the action when pressed. Returns
// null when the window can't be built, so callers must test the result.
VLMenuItemSprite* LicenseInfoLayer::button(const std::string& text, vlColor3B corner, vlColor3B center,
                                           CGPoint anchor, CGPoint position, std::function<void()> action) {
    const float k = infoDeviceScale();
    auto* window = newAutoreleased<WKLWindow>();
    if (!window->initWithSize({5 * k, 5 * k}, 250, Localization::localized(text), 100000, {0, 0}, true, 4,
                              kInfoButtonStyle, corner, center))
        return nullptr;
    VLMenuItemSprite* item = WKLWindow::buttonWithFace(
        window, WKLWindow::PressedLook::Greyed, [action = std::move(action)](VLMenuItem* pressedItem) {
            // Disabled before the action runs, so a second press can't start another scene change
            // while the first is under way.
            if (pressedItem)
                pressedItem->setIsEnabled(false);
            // The press sounds only if the sound object already exists; it is not created for
            // this.
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFX(34, false);
            action();
        });
    if (item) {
        item->setAnchorPoint(anchor);
        item->setPosition(position);
    }
    return item;
}

std::string LicenseInfoLayer::hintFor(const License& license, RootViewController::TiltInput input) {
    // Only Figure tests explain the boat's orientation, in words that match the input in use; the
    // other types show their own tip.
    if (license.licenseType() != License::Figure)
        return license.tip();
    switch (input) {
    case RootViewController::TiltInput::ControllerMotion:
        return Localization::localized("Tilt your controller to control\nyour boat orientation.");
    case RootViewController::TiltInput::Stick:
        return Localization::localized("Push the stick up or down to\ncontrol your boat orientation.");
    case RootViewController::TiltInput::Keys:
        // Keys leaves the switch for the shared return below, which also serves as the fallback
        // for a value the switch does not name.
        break;
    }
    return Localization::localized("Hold the Up or Down key to\ncontrol your boat orientation.");
}

bool LicenseInfoLayer::initLicenseOver(License* license, bool success, int trophy, float time, bool newRecord,
                                       int gain, GameLayer* race) {
    if (!license || !VLLayer::init())
        return false;
    const float k = infoDeviceScale();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mTitle = Localization::localized(success ? "Result" : "Hint");
    // A reward needs room for the congratulation and the coin line, hence the larger window.
    const CGSize wanted = gain > 0 ? CGSize{320 * k, 200 * k} : CGSize{300 * k, 150 * k};
    auto window = RefPtr<WKLWindow>::make();
    if (!window->initWithSize(wanted, 150, mTitle, 100000, {0, 0}, false, 1, 4))
        return false;
    mWindow = window;
    // Read back from the window, since everything placed inside it below is measured against its
    // real size.
    const float w = window->contentSize().width;
    const float h = window->contentSize().height;
    window->setAnchorPoint({0.5f, 0.5f});
    addChild(window.get());

    // The verdict grows over the window while it waits off screen.
    if (VLLabelBMFont* banner = VLLabelBMFont::labelWithString(
            Localization::localized(success ? "License Test Passed!" : "License Test Failed"),
            kLargeOutlineFont)) {
        // A pass hangs "VICTORY!" from the screen's top meanwhile: the verdict's top stands 4 points lower,
        // under its foot.
        banner->setAnchorPoint({0.5f, 1});
        banner->setPosition({0, (success ? kVerdictTop - kVerdictUnderVictory : kVerdictTop) * k});
        banner->setOpacity(0);
        banner->setScale(kVerdictStartScale * k * VLDirector::sharedDirector()->contentScaleFactor());
        // The growth and the fades run side by side. The growth and the fade-in both last
        // kSlideDelay, so the verdict is at full size and fully opaque just as the window starts
        // to slide; it then fades out over the same time again and removes itself.
        banner->runAction(VLSpawn::actions(
            {VLScaleTo::actionWithDuration(kSlideDelay, kVerdictEndScale),
             VLSequence::actions(
                 {VLFadeIn::actionWithDuration(kSlideDelay), VLFadeOut::actionWithDuration(kSlideDelay),
                  VLCallBlock::actionWithBlock([banner] { banner->removeFromParentAndCleanup(true); })})}));
        addChild(banner, 1);
    }
    // Starts one screen width to the right and later moves back by the same width: on a 480-point
    // screen from x = 480 to 0, the layer's origin.
    window->setPosition({screen.width, 0});
    // Weak, because the layer holds the window, the window its action and the action this block; a
    // strong reference would close that ring for as long as the action lives. The controller is
    // set up only after the slide, so it can't press buttons that are still off screen, and by
    // then createNavig() has run.
    WeakRef<LicenseInfoLayer> self = this;
    window->runAction(VLSequence::actions({VLDelayTime::actionWithDuration(kSlideDelay),
                                           VLMoveBy::actionWithDuration(kSlideTime, {-screen.width, 0}),
                                           VLCallBlock::actionWithBlock([self] {
                                               if (LicenseInfoLayer* layer = self.get())
                                                   layer->setupControllerForLayer();
                                           })}));

    RefPtr<VLSprite> medal;
    // A failed test has no medal. If the trophy has no image, or its sprite can't be made, medal
    // stays null and the text below takes the wider room.
    if (success)
        if (const auto image = License::getTrophyImageFor(trophy))
            if ((medal = VLSprite::spriteWithSpriteFrameName(*image))) {
                medal->setAnchorPoint({0, 0.5f});
                medal->setPosition({12 * k, h / 2});
                window->addChild(medal.get());
            }
    // The order matters: a new record outranks a plain pass, and only a run that is neither shows
    // a hint. With no view controller to ask for the input, the hint falls back to the keys. A
    // time of 12.5 is written as 12.50.
    if (newRecord)
        mTimeText = LocalizedFormat::format("new record : %.2f s!", {double(time)});
    else if (success)
        mTimeText = LocalizedFormat::format("Your time : %.2f s", {double(time)});
    else if (const RootViewController* root = AppDelegate::getViewController())
        mTimeText = hintFor(*license, root->tiltInput());
    else
        mTimeText = hintFor(*license, RootViewController::TiltInput::Keys);
    // The medal stands at the left; the text keeps clear of it, with a gap.
    const float textWidth = w - (medal ? 2 * (18 * k + medal->contentSize().width) : 20 * k);
    // The text keeps its own lines and shrinks to fit below the title.
    RefPtr<VLLabelBMFont> timeLabel =
        VLLabelBMFont::labelWithString(mTimeText, kLargeOutlineFont, 0, kVLTextAlignmentCenter);
    if (timeLabel) {
        // With k = 1, a 300-point window and a 40-point medal, the width is 300 - 2 * 58 = 184.
        // Centred, the text spans 58 to 242, which leaves 6 points after the medal's right edge at
        // 52. Room is taken off both sides so that the text can stay centred.
        shrinkToFit(*timeLabel, textWidth, 0.6f * h);
        timeLabel->setAnchorPoint({0.5f, 0.5f});
        timeLabel->setPosition({w / 2, h / 2});
        window->addChild(timeLabel.get());
    }

    const LicenseBundle* bundle = license->licenseBundle();
    const License* next = bundle ? bundle->getNextLicenseFrom(license) : nullptr;
    // The trophy tested is the licence's own, not the one passed in for this run, so a failed
    // attempt can still offer Next if the licence already holds one.
    mButtons = buttonsFor(bundle != nullptr, license->getTrophy() > 0, next != nullptr);
    // Kept in left-to-right order for the navigation container, while the menu below receives them
    // in reverse.
    std::vector<VLNode*> items;
    VLMenu* menu = VLMenu::node();
    for (const Button kind : mButtons) {
        VLMenuItemSprite* item = nullptr;
        if (kind == Button::Retry) {
            // Anchored by its top-left corner at the window's bottom-left, so it hangs below the
            // window. The other button mirrors it at the bottom-right.
            item = button("retry", kGrey, kViolet, {0, 1}, {0, 0}, [] { replaceWith(SceneGame::scene()); });
            mRetryLicenseButItem = item;
        } else if (kind == Button::Next) {
            // The block may run long after this method returns, so it holds its own reference to
            // the next test. The const is cast away because the bundle hands out a const pointer
            // and RefPtr here needs a plain one.
            RefPtr<License> nextTest = const_cast<License*>(next);
            item = button("Next", kYellow, kViolet, {1, 1}, {w, 0}, [nextTest] {
                ProfileSettings* profile = ProfileSettings::sharedInstance();
                // Read when the button is pressed, not when the window is built. The next race
                // keeps these settings except for the licence and the last flag, which is true for
                // Target and Duel tests.
                GameSettings settings = profile->currentGameSettings();
                const int type = nextTest->licenseType();
                profile->setGame(settings.gamemode, settings.nbLap, settings.nbOpponent, settings.trackName,
                                 settings.heroRoza.get(), nextTest.get(), settings.music,
                                 settings.event.get(), type == License::Target || type == License::Duel);
                replaceWith(SceneGame::scene());
            });
            mLicenseButItem = item;
        } else {
            item = button("Menu", WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor, {1, 1},
                          {w, 0}, [] {
                              if (VLScene* menuScene = AppDelegate::mainMenuScene())
                                  replaceWith(VLTransitionFade::transitionWithDuration(0.4f, menuScene));
                          });
            // Shares its field with Next, as buttonsFor() never returns both.
            mLicenseButItem = item;
        }
        // A button that failed to build is left out of both the menu and the navigation.
        if (item)
            items.push_back(item);
    }
    // The right-hand button comes first in the menu.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        menu->addChild(*it);
    menu->setAnchorPoint({0, 1});
    menu->setPosition({0, 0});
    window->addChild(menu);
    createNavig(items);
    mParentLayer = race;

    if (gain > 0) {
        // A test outside a bundle has no gold prize, so 0 is passed for it.
        const int reward = GameLayer::licenseRewardFor(gain, bundle ? bundle->goldPrize() : 0);
        mRewardText = LocalizedFormat::format("Reward : %d coins", {reward});
        // Moves a node to its new place once kRewardDelay has passed. The target is in the
        // window's own coordinates, so the window's slide doesn't disturb it: in a 200-point
        // window the time goes from 100 up to 150, clearing the space below for the reward.
        const auto rise = [&](VLNode* node, CGPoint to) {
            node->runAction(VLSequence::actions(
                {VLDelayTime::actionWithDuration(kRewardDelay), VLMoveTo::actionWithDuration(0.3f, to)}));
        };
        if (timeLabel)
            rise(timeLabel.get(), {w / 2, 0.75f * h});
        if (medal)
            rise(medal.get(), {12 * k, 0.75f * h});
        std::vector<VLNode*> shown;
        if (VLLabelBMFont* congratulation = VLLabelBMFont::labelWithString(
                Localization::localized("Congratulations!!\nYou obtained every"), kLargeOutlineFont, w,
                kVLTextAlignmentCenter)) {
            congratulation->setColor(kYellow);
            congratulation->setPosition({w / 2, 0.4f * h});
            window->addChild(congratulation);
            shown.push_back(congratulation);
            // The cup shows the bundle's current trophy, not this test's, and appears only along
            // with the congratulation it completes.
            if (bundle)
                if (const auto image = License::getTrophyImageFor(bundle->currentTrophy()))
                    if (VLSprite* cup = VLSprite::spriteWithSpriteFrameName(*image)) {
                        cup->setScale(1.3f);
                        cup->setAnchorPoint({1, 0});
                        cup->setPosition({w - 20 * k, 0.4f * h - 22 * k});
                        window->addChild(cup);
                        shown.push_back(cup);
                    }
        }
        if (VLLabelBMFont* rewardLabel =
                VLLabelBMFont::labelWithString(mRewardText, kLargeFont, w, kVLTextAlignmentLeft)) {
            rewardLabel->setColor(kYellow);
            rewardLabel->setAnchorPoint({0, 0.5f});
            // Past the window's bottom-left corner piece: at 10 points its first letter stood on the
            // bracket's rivet.
            rewardLabel->setPosition({window->textStartPastCorner(10 * k), 0.1f * h});
            window->addChild(rewardLabel);
            shown.push_back(rewardLabel);
        }
        // These nodes start transparent and fade in 0.3 s after the rise begins, which is when it
        // ends, so they don't overlap the moving text.
        for (VLNode* node : shown) {
            if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(node))
                rgba->setOpacity(0);
            node->runAction(VLSequence::actions(
                {VLDelayTime::actionWithDuration(kRewardDelay + 0.3f), VLFadeIn::actionWithDuration(0.3f)}));
        }
    }
    return true;
}

void LicenseInfoLayer::createNavig(const std::vector<VLNode*>& items) {
    // Cleared first, so an empty list leaves null, the value that handleControl() reads as a
    // window without buttons.
    mNavigButton = nullptr;
    if (items.empty())
        return;
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // One column for each button and a single row, so left and right are the only moves.
    mNavigButton->initWithSize({static_cast<float>(items.size()), 1}, true);
    mNavigButton->populateContainer(items);
}

void LicenseInfoLayer::closeLayer() {
    if (mIsClosing)
        return;
    // Set before the removal, so a further touch or press that arrives meanwhile does not close
    // the layer twice.
    mIsClosing = true;
    // Removal from the parent may drop the last reference to this layer, so a local one keeps it
    // alive until the method ends.
    RefPtr<LicenseInfoLayer> self = this;
    RefPtr<GameLayer> race = mParentLayer.get();
    // The layer goes first, so that its controller profile is removed before the race installs its
    // own.
    removeFromParentAndCleanup(true);
    if (race)
        race->setupControllerForLayer();
    else
        Log::error("licence window: closed with no race to give the controller back to");
}

void LicenseInfoLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool LicenseInfoLayer::vlTouchBegan(VLTouch*, VLEvent*) {
    // A layer that is detached or closing refuses the touch, which leaves it to the other
    // delegates.
    if (!parent() || mIsClosing)
        return false;
    // While waiting for the tip the window stays open, yet the touch is still claimed and does not
    // reach the race.
    if (!mWaitingForTip)
        closeLayer();
    return true;
}

void LicenseInfoLayer::setupControllerForLayer() {
    // The layer keeps the profile in mControlProfile, so a strong reference in its callback would
    // keep the layer alive through its own member.
    WeakRef<LicenseInfoLayer> self = this;
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [self](bool pressed, int code) {
                                                    if (LicenseInfoLayer* layer = self.get())
                                                        layer->handleControl(pressed, code);
                                                });
}

void LicenseInfoLayer::handleControl(bool pressed, int code) {
    // Releases are ignored, so each press acts once. While the tip is awaited only Pause gets
    // through.
    if (!pressed || (mWaitingForTip && code != ControlEvent::kPause))
        return;
    switch (code) {
    case ControlEvent::kRight:
        // Right also closes a window without buttons; Left does nothing there.
        if (mNavigButton)
            mNavigButton->moveRightAndColor();
        else
            closeLayer();
        break;
    case ControlEvent::kLeft:
        if (mNavigButton)
            mNavigButton->moveLeftAndColor();
        break;
    case ControlEvent::kA:
    case ControlEvent::kB:
        if (mNavigButton)
            mNavigButton->activate();
        else
            closeLayer();
        break;
    case ControlEvent::kPause:
        // The start window stands before the race, which pauses from it as from the race itself.
        if (mNavigButton)
            break;
        // The window stays open here: the pause is passed on to the race, and the layer is not
        // closed.
        if (GameLayer* race = mParentLayer.get())
            race->pauseFromControls();
        else
            Log::error("licence window: a pause with no race to pause");
        break;
    default:
        break;
    }
}

void LicenseInfoLayer::onExit() {
    // The view controller is told before the profile is released, so that it does not go on
    // sending presses to a layer that has left the scene. With no view controller the profile is
    // simply dropped.
    if (mControlProfile)
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayer::onExit();
}
