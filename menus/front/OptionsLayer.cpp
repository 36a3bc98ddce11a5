/*
 * Builds and runs the options screen: two volume sliders, four buttons and a version label over
 * the shared background. init places everything and gathers the buttons for controller navigation;
 * onEnter then installs the control profile and onExit removes it, so the two must stay paired.
 * Taps and controller input can reach the same handlers. Back and Credits replace the scene, and
 * both check mLeaving first, so that a press during the fade does not start a second replacement.
 */
#include "menus/front/OptionsLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "career/GameSettings.h"
#include "career/ProfileSettings.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/SliderDelegate.h"
#include "menus/front/SocialLinks.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/OpenURL.h"
#include "race/session/SceneGame.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/VLSlider.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>

namespace {

constexpr const char* kOptionsFont = "zozazFontLargeOutline2.fnt";
constexpr int kPressSound = 34;
constexpr int kOptionsBackSound = 36;
constexpr int kTextStyle = 40;

// A button's width in phone points: the given one, or wider when our font's text would not fit in it.
float fitted(const char* text, float width) {
    const VLLabelBMFont* label =
        VLLabelBMFont::labelWithString(platform::Localization::localized(text), WKLWindow::kFont);
    // Without the font there is nothing to measure, so the given width stands.
    if (!label)
        return width;
    constexpr float kPadding = 24;
    // The measured width is in device units and textButton multiplies by the factor again, hence
    // the division. On a tablet, a scaled text 400 wide needs 400 / 2 + 24 = 224 points: a 185
    // button grows to 224, while a 290 one stays at 290.
    return std::max(width, label->contentSize().width * WKLWindow::kLabelScale / MenuButtons::deviceFactor() +
                               kPadding);
}

} // namespace

OptionsLayer::OptionsLayer() = default;
OptionsLayer::~OptionsLayer() = default;

bool OptionsLayer::init() {
    if (!VLLayerColor::initWithColor({0, 0, 0, 0}))
        return false;
    winSize = VLDirector::sharedDirector()->winSize();
    const float k = MenuButtons::deviceFactor();
    const float w = winSize.width, h = winSize.height;
    setTouchMode(kVLTouchesOneByOne);
    setTouchEnabled(true);

    mBack = MenuButtons::background();
    // The screen can do without its background, unlike its buttons, whose absence fails init
    // further down.
    if (mBack)
        addChild(mBack.get(), -2);

    // The layer keeps its buttons and they keep these callbacks, so a strong reference here would
    // be a cycle and the layer would never be freed. Locking it for the call keeps the layer alive
    // until the handler returns, even when that handler replaces the scene.
    WeakRef<OptionsLayer> weak(this);
    const auto act = [weak](void (OptionsLayer::*action)(), int sound, float pitch) {
        return [weak, action, sound, pitch] {
            if (RefPtr<OptionsLayer> self = weak.get()) {
                // Sound 0 means no sound here, which leaves the action free to play its own.
                if (sound)
                    MenuButtons::playSound(sound, pitch);
                (self.get()->*action)();
            }
        };
    };
    mBackButton = MenuButtons::textButton("Back", {122, 45}, kTextStyle, WKLWindow::kDefaultCornerColor,
                                          WKLWindow::kDefaultCenterColor,
                                          act(&OptionsLayer::onBack, kOptionsBackSound, 0.7f));
    mCorvantaButton = MenuButtons::textButton(
        "Corvanta Games Website", {fitted("Corvanta Games Website", 290), 45}, kTextStyle, {255, 255, 255},
        {255, 0, 0}, act(&OptionsLayer::onCorvanta, kPressSound, 1.0f));
    // The press sound comes after the button has turned itself off.
    mCreditsButton = MenuButtons::textButton("Credits", {140, 45}, kTextStyle, {0, 0, 255}, {255, 127, 0},
                                             act(&OptionsLayer::pressCredits, 0, 1.0f));
    mMoreGamesButton = MenuButtons::textButton("Our Other Games", {fitted("Our Other Games", 185), 45},
                                               kTextStyle, {255, 255, 0}, {0, 255, 0},
                                               act(&OptionsLayer::onMoreGames, kPressSound, 1.0f));
    // Checked before any placing, since the lines below and the credits handlers use the buttons
    // without testing them.
    if (!mBackButton || !mCorvantaButton || !mCreditsButton || !mMoreGamesButton)
        return false;
    mBackButton->setAnchorPoint({0, 0});
    mBackButton->setPosition({10 * k, 10 * k});
    mCorvantaButton->setAnchorPoint({1, 0.5f});
    mCorvantaButton->setPosition({w - 10 * k, h / 2 - 60 * k});
    mCreditsButton->setAnchorPoint({0, 0.5f});
    mCreditsButton->setPosition({10 * k, h / 2});
    mMoreGamesButton->setAnchorPoint({1, 0.5f});
    mMoreGamesButton->setPosition({w - 10 * k, h / 2});
    mMenu = VLMenu::menuWithItems(
        {mBackButton.get(), mCorvantaButton.get(), mCreditsButton.get(), mMoreGamesButton.get()});
    // With the menu at the origin, the positions given above, measured from the window's edges,
    // hold unchanged.
    mMenu->setPosition({0, 0});
    addChild(mMenu.get(), -2);

    // Made before the sliders because createSlider hands it to both of them.
    sliderDelegate = RefPtr<SliderDelegate>::make();
    const WKLSounds* sounds = WKLSounds::sharedInstance();
    // With a phone window 320 high, the sliders sit at 265 and 220; with a tablet's 768, the
    // doubled offsets give 658 and 568.
    sliderMusic_ = createSlider(SliderDelegate::kMusicTag, sounds->musicVolume(), h - 55 * k);
    sliderSfx_ = createSlider(SliderDelegate::kSfxTag, sounds->sfxVolume(), h - 100 * k);
    const auto label = [&](const char* text, const VLSlider* slider) {
        VLLabelBMFont* made =
            VLLabelBMFont::labelWithString(platform::Localization::localized(text), kOptionsFont);
        if (!made)
            return RefPtr<VLLabelBMFont>();
        made->setScale(0.9f);
        made->setAnchorPoint({1, 0.5f});
        // The label's right edge ends 175 points left of the slider's centre: 240 - 175 = 65 in a
        // phone window 480 wide. A slider that could not be made is replaced by a point at the top
        // centre, so the label never reads a null slider.
        const CGPoint at = slider ? slider->position() : CGPoint{w / 2, h};
        made->setPosition({at.x - 175 * k, at.y});
        addChild(made, -1);
        return RefPtr<VLLabelBMFont>(made);
    };
    mLabelMusic = label("Music", sliderMusic_.get());
    mLabelSfx = label("Sfx", sliderSfx_.get());
    // Not localised.
    if (VLLabelBMFont* version =
            VLLabelBMFont::labelWithString("v." + Tools::getVersionNumber(), kOptionsFont)) {
        version->setScale(0.5f);
        version->setAnchorPoint({1, 0});
        version->setPosition({w - 10 * k, 10 * k});
        addChild(version, -1);
    }
    createNavig({mCreditsButton.get(), mMoreGamesButton.get(), mCorvantaButton.get(), mBackButton.get()});
    return true;
}

VLSlider* OptionsLayer::createSlider(int tag, float volume, float y) {
    VLSlider* slider = VLSlider::sliderWithBackgroundFile("sliders.png", "mainmenu_QVLogobtn.png");
    if (!slider) {
        // Null does not fail init: the screen opens without this slider.
        platform::Log::error("options: the volume slider cannot be made");
        return nullptr;
    }
    slider->setScale(0.8f);
    // Both sliders share one delegate, so the tag is what tells them apart.
    slider->setTag(tag);
    slider->setPosition({winSize.width / 2, y});
    // The volume changes as the thumb moves, so the player hears it at once.
    slider->setChangeValueOnTouchMoved(true, 0);
    slider->setValue(volume);
    // Set after the first value, so that opening the screen neither plays nor saves anything.
    slider->setDelegate(sliderDelegate.get());
    addChild(slider, -1);
    return slider;
}

void OptionsLayer::createNavig(std::vector<VLNode*> items) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // The grid is one wide and as tall as the list: {1, 4} for the four buttons.
    mNavigButton->initWithSize({1, static_cast<float>(items.size())}, true);
    mNavigButton->populateContainer(items);
}

void OptionsLayer::onBack() {
    if (mLeaving)
        return;
    CloudUserDefaults::synchronize();
    VLScene* title = AppDelegate::mainMenuScene();
    if (!title)
        return;
    // Set only once the title scene exists; after a failed build, Back can still be pressed again.
    mLeaving = true;
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(kBackFade, title));
}

void OptionsLayer::onCorvanta() {
    // The scene is not replaced, so mLeaving stays clear and the buttons keep working afterwards.
    platform::openURL(SocialLinks::kWebSite);
}

void OptionsLayer::onMoreGames() {
    platform::openURL(SocialLinks::kStorePage);
}

void OptionsLayer::pressCredits() {
    // Turning the button off below makes a repeated press stop here, before the race is set up
    // twice.
    if (mLeaving || !mCreditsButton->isEnabled())
        return;
    mCreditsButton->setIsEnabled(false);
    MenuButtons::playSound(kPressSound, 1.0f);
    onCredits();
}

void OptionsLayer::onCredits() {
    // The race is chosen before the scene is built, because SceneGame::scene() takes no argument
    // that could name it.
    ProfileSettings::sharedInstance()->setGame(GameSettings::kCreditsRace, 0, 0, -1, nullptr, nullptr, "",
                                               nullptr, true);
    VLScene* race = SceneGame::scene();
    if (!race) {
        platform::Log::error("options: the credits race cannot be built");
        // Undoes the disabling in pressCredits, so the player can try again.
        mCreditsButton->setIsEnabled(true);
        return;
    }
    mLeaving = true;
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(kCreditsFade, race));
}

void OptionsLayer::setupControllerForLayer() {
    // Weak for the same reason as in init: the layer holds the profile, which holds this callback.
    WeakRef<OptionsLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [weak](bool pressed, int code) {
                                                    RefPtr<OptionsLayer> self = weak.get();
                                                    if (!pressed || !self)
                                                        return;
                                                    // Back is handled before the navigator sees the
                                                    // code, so it works whichever button is selected.
                                                    // The sound is played here because onBack has none
                                                    // of its own; number and pitch match the Back
                                                    // button's.
                                                    if (ControlEvent::isBack(code)) {
                                                        MenuButtons::playSound(kOptionsBackSound, 0.7f);
                                                        self->onBack();
                                                    } else if (self->mNavigButton) {
                                                        self->mNavigButton->pressControl(code);
                                                    }
                                                });
}

void OptionsLayer::onEnter() {
    VLLayerColor::onEnter();
    VisibleScreen::enter("options");
    setupControllerForLayer();
}

void OptionsLayer::onExit() {
    // The profile is removed while mControlProfile still points to it; clearing the member first
    // would leave nothing to name in the removal.
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayerColor::onExit();
}

// Claims each touch offered to the layer in the one-by-one mode set in init, without using its
// position.
bool OptionsLayer::vlTouchBegan(VLTouch*, VLEvent*) {
    return true;
}
