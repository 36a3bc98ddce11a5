/*
 * Freezes a race under a dimmed window and leads out of it by resuming, restarting or leaving. The
 * menu is built hidden; onPauseButton stops the director, silences the sounds and shows it. From
 * there resume undoes the pause at once, or onPlayButton first runs a countdown on a frame
 * observer and then calls resume. mIsResuming and mIsLeaving keep these ways from overlapping.
 * PauseIfYouCanPlz works on the live menu, and needs the HUD reference set to find the race.
 */
#include "race/session/PauseMenu.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/GlobalDataManager.h"
#include "career/SaveQueue.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLTransitionFade.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

#include <array>

using platform::Localization;
using platform::Log;

namespace {

constexpr int kPauseWindowStyle = 2;
constexpr int kPauseButtonStyle = WKLWindow::kStyleLive;

// The live menu: set when its enter transition finishes, cleared when it exits.
WeakRef<PauseMenu>& live() {
    // The reference is weak, so this static never keeps a menu alive after its scene has gone.
    static WeakRef<PauseMenu> instance;
    return instance;
}

} // namespace

PauseMenu* PauseMenu::menuWithBackScene(RaceScenes scenes, const std::string& backLabel) {
    auto* menu = newAutoreleased<PauseMenu>();
    return menu->initWithBackSceneClass(std::move(scenes), backLabel) ? menu : nullptr;
}

PauseMenu::PauseMenu() = default;

PauseMenu::~PauseMenu() {
    // The observer belongs to the director and not to this menu, so it has to be taken off by its
    // id.
    if (mFrameObserver != 0)
        if (VLDirector* director = VLDirector::sharedDirector())
            director->removeFrameObserver(mFrameObserver);
}

bool PauseMenu::initWithBackSceneClass(RaceScenes scenes, const std::string& backLabel) {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    if (!initWithColor({0, 0, 0, kOpacity}, screen.width, screen.height))
        return false;
    mScenes = std::move(scenes);
    const float k = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    // The menu enters its scene hidden; visible() then doubles as the test for whether the race is
    // paused.
    setVisible(false);

    mCountDownTxt = VLLabelBMFont::labelWithString(" ", kFont);
    if (mCountDownTxt) {
        mCountDownTxt->setScale(kCountdownScale * k);
        mCountDownTxt->setPosition({screen.width / 2, screen.height / 2});
        mCountDownTxt->setVisible(false);
        // The countdown lies above the window, which is added at the default depth.
        addChild(mCountDownTxt.get(), 2);
    }

    auto* window = newAutoreleased<WKLWindow>();
    if (!window->initWithSize({150 * k, 170 * k}, 200, kPauseWindowStyle))
        return false;
    mPauseMenu = window;
    window->setPosition({screen.width / 2, screen.height / 2});
    addChild(window);

    // The buttons belong to this menu, so their actions hold it weakly; a strong reference would
    // form a cycle and neither side would be freed.
    WeakRef<PauseMenu> self = this;
    const auto button = [&](const std::string& label, std::function<void()> action) -> VLMenuItemSprite* {
        auto* face = newAutoreleased<WKLWindow>();
        if (!face->initWithSize({150 * k, 46 * k}, 250, label, 100000, {0, 0}, false, 4, kPauseButtonStyle))
            return nullptr;
        // A long label shrinks to stay inside its frame.
        if (VLLabelBMFont* text = face->labelText()) {
            // With 134 points of room, a label 200 wide at scale 1 is brought down to 0.67. Labels
            // that fit keep their scale.
            const float room = face->contentSize().width - 16 * k;
            const float width = text->contentSize().width * text->scale();
            if (width > room && width > 0)
                text->setScale(text->scale() * room / width);
        }
        VLMenuItemSprite* item = WKLWindow::buttonWithFace(
            face, WKLWindow::PressedLook::Greyed, [action = std::move(action)](VLMenuItem*) { action(); });
        if (item)
            item->setScale(kButtonScale);
        return item;
    };
    mResume = button(Localization::localized("resume"), [self] {
        if (PauseMenu* menu = self.get()) {
            // The same button serves both ways out of a pause; the flag was set by the
            // onPauseButton call that opened the menu.
            if (menu->mHasRestartCountDown)
                menu->onPlayButton();
            else
                menu->resume();
        }
    });
    mRestart = button(Localization::localized("restart"), [self] {
        if (PauseMenu* menu = self.get())
            menu->onRestartButton();
    });
    mMainMenu = button(backLabel, [self] {
        if (PauseMenu* menu = self.get())
            menu->onStopButton();
    });
    if (!mResume || !mRestart || !mMainMenu)
        return false;
    mMenu = VLMenu::menuWithItems({mResume.get(), mRestart.get(), mMainMenu.get()});
    if (!mMenu)
        return false;
    mMenu->alignItemsVerticallyWithPadding(kButtonPadding);
    mMenu->setPosition({window->contentSize().width / 2, window->contentSize().height / 2});
    mMenu->setHandlerPriority(kMenuTouchPriority);
    window->addChild(mMenu.get());
    // The same top-to-bottom order as in the menu, so that moving with a controller matches what
    // is on screen.
    const std::array<VLNode*, 3> items{mResume.get(), mRestart.get(), mMainMenu.get()};
    createNavig(items);
    return true;
}

PauseMenu* PauseMenu::liveInstance() {
    return live().get();
}

void PauseMenu::setHudLayerRef(HudLayer* hud) {
    mHudLayerRef = hud;
}

HudLayer* PauseMenu::hudLayerRef() const {
    return mHudLayerRef.get();
}

bool PauseMenu::raceCanPause() const {
    const HudLayer* hud = mHudLayerRef.get();
    // The race is reached through the HUD, so without a HUD, or with one that has no race, the
    // answer is no.
    const GameLayer* race = hud ? hud->gameRef() : nullptr;
    return race && race->isRaceStarted() && !race->isRaceOver();
}

bool PauseMenu::PauseIfYouCanPlz(bool resume) {
    // A strong reference keeps the menu alive through the calls below.
    RefPtr<PauseMenu> menu = liveInstance();
    if (!menu)
        return false;
    // The result is true only when this call paused the race. Starting the countdown of a menu
    // already shown answers false, as does a refusal.
    if (menu->mCanPause && !menu->visible()) {
        if (!menu->raceCanPause())
            return false;
        HudLayer* hud = menu->hudLayerRef();
        menu->onPauseButton(hud ? hud->gameRef() : nullptr, true);
        return true;
    }
    if (menu->visible() && resume)
        menu->onPlayButton();
    return false;
}

void PauseMenu::onPauseButton(GameLayer* layerUnder, bool countdown) {
    // Leaving or resuming: the menu is already on its way out.
    if (mIsLeaving || mIsResuming || visible())
        return;
    // Once a race with an end screen is over, its end pays out and leads on: nothing may save beside it or
    // free it meanwhile. A race that ends without one (solo, a licence test, the intro) is left through
    // this menu.
    const HudLayer* hud = mHudLayerRef.get();
    if (const GameLayer* race = hud ? hud->gameRef() : nullptr;
        race && race->isRaceOver() && race->endRaceLayer()) {
        Log::info("pause: refused, the race is over");
        return;
    }
    setupControllerForLayer();
    mLayerUnder = layerUnder;
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(kOpenSound, false);
    setOpacity(kOpacity);
    // The parent comes first and this menu second, because this menu is itself a child of that
    // parent and its own buttons must end up enabled.
    if (parent())
        Tools::MenuStatus(false, parent());
    Tools::MenuStatus(true, this);
    VLDirector::sharedDirector()->pause();
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->pause();
    setVisible(true);
    if (mMenu)
        mMenu->setVisible(true);
    if (mPauseMenu)
        mPauseMenu->setVisible(true);
    // The HUD's buttons stay off while the menu is shown; resume turns them on again.
    if (HudLayer* hud = hudLayerRef())
        hud->enableButtons(false);
    mHasRestartCountDown = countdown;
    // The name of the screen underneath is kept, so that resume can report it as the visible one
    // again.
    mCoveredScreen = VisibleScreen::enter("pause");
    Log::info("pause: shown%s", countdown ? ", resume through the countdown" : "");
}

void PauseMenu::hideMenu() {
    if (mPauseMenu)
        mPauseMenu->setVisible(false);
    setVisible(false);
    if (mMenu)
        mMenu->setVisible(false);
}

void PauseMenu::resume() {
    // The race takes the controls back here too when the menu resumes at once (without the countdown that
    // hands them over first), and it drives again by what is still held.
    if (GameLayer* race = mLayerUnder.get()) {
        race->setupControllerForLayer();
        race->resumeHeldControls();
    } else {
        Log::error("pause: resumed with no race to give the controller back to");
    }
    VLDirector::sharedDirector()->resume();
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->resume();
    hideMenu();
    if (parent())
        Tools::MenuStatus(true, parent());
    if (HudLayer* hud = hudLayerRef())
        hud->enableButtons(true);
    VisibleScreen::enter(mCoveredScreen);
    Log::info("pause: resumed");
}

void PauseMenu::onPlayButton() {
    if (GameLayer* race = mLayerUnder.get())
        race->setupControllerForLayer();
    setOpacity(0);
    // A second press during the countdown must not start it over, and a menu that is leaving must
    // not resume.
    if (mIsResuming || mIsLeaving)
        return;
    mIsResuming = true;
    if (mPauseMenu)
        mPauseMenu->setVisible(false);
    if (mMenu)
        mMenu->setVisible(false);
    if (mCountDownTxt)
        mCountDownTxt->setVisible(true);
    // The director stays paused; its frames go on, and their clock runs the steps.
    mCountdownTime = 0;
    showCountdownStep(1);
    WeakRef<PauseMenu> self = this;
    // One observer at a time: its id is kept, and zero means that none is installed. It holds the
    // menu weakly, as the director may outlast it.
    if (mFrameObserver == 0)
        mFrameObserver = VLDirector::sharedDirector()->addFrameObserver([self](float dt) {
            if (PauseMenu* menu = self.get())
                menu->stepCountdown(dt);
        });
}

void PauseMenu::showCountdownStep(int step) {
    mCountdownStep = step;
    static constexpr std::array<float, 3> kPitch{1.0f, 1.5f, 2.0f};
    // The step picks the pitch, so it must be 1, 2 or 3; any other value would read outside the
    // array.
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(kPitch[std::size_t(step - 1)], 0, kCountdownSound, false);
    // Step 1 shows 2 and step 2 shows 1. Step 3 has only its higher sound, because the race starts
    // again at that moment.
    if (step <= 2) {
        if (mCountDownTxt)
            mCountDownTxt->setString(std::to_string(3 - step));
        Log::info("pause: countdown %d", 3 - step);
    }
}

void PauseMenu::stepCountdown(float dt) {
    // Leaving the menu clears the flag, so frames that still arrive before the scene changes do
    // not resume the race.
    if (!mIsResuming)
        return;
    mCountdownTime += dt;
    if (mCountdownTime < kCountdownStep)
        return;
    // The time beyond the step is carried over, so uneven frames do not lengthen the countdown.
    // The "2" stands for one step and the "1" for another, and the race resumes after two steps in
    // all.
    mCountdownTime -= kCountdownStep;
    if (mCountdownStep == 1) {
        showCountdownStep(2);
        return;
    }
    showCountdownStep(3);
    if (mCountDownTxt)
        mCountDownTxt->setVisible(false);
    // The observer goes after this call; the director lets an observer remove itself while it runs.
    if (mFrameObserver != 0) {
        VLDirector::sharedDirector()->removeFrameObserver(mFrameObserver);
        mFrameObserver = 0;
    }
    mCountdownStep = 0;
    resume();
    // Cleared only after resume has hidden the menu, so that no new pause can begin half way
    // through.
    mIsResuming = false;
}

std::string PauseMenu::countdownText() const {
    if (!mIsResuming || !mCountDownTxt || !mCountDownTxt->visible())
        return {};
    return mCountDownTxt->string();
}

void PauseMenu::onRestartButton() {
    // A second press would build a second race, so the first one closes both this way out and
    // onStopButton.
    if (mIsLeaving)
        return;
    mIsLeaving = true;
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(kRestartSound, false);
    hideMenu();
    // The director must run again before the scene is replaced, or the new race would begin
    // frozen.
    VLDirector::sharedDirector()->resume();
    VLScene* scene = mScenes.race ? mScenes.race() : nullptr;
    Log::info("pause: restart");
    if (scene)
        VLDirector::sharedDirector()->replaceScene(scene);
    else
        Log::error("pause: the race cannot be built again");
}

void PauseMenu::onStopButton() {
    if (mIsLeaving)
        return;
    mIsLeaving = true;
    // After any save before it; the save reaches the career through the manager, never this race.
    SaveQueue::sharedInstance()->submit("mid-game save", [] {
        return SaveQueue::careerSave([](GlobalDataManager& data) { return data.midgameSave(); });
    });
    // Stops a countdown that is under way from resuming the race that is being left.
    mIsResuming = false;
    VLDirector::sharedDirector()->resume();
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stop();
    Log::info("pause: leave");
    VLScene* back = mScenes.back ? mScenes.back() : nullptr;
    if (!back) {
        Log::error("pause: no scene to leave to");
        return;
    }
    // If the fade cannot be made, the scene changes without one, so the player still gets out.
    if (VLScene* fade = VLTransitionFade::transitionWithDuration(kLeaveFade, back))
        VLDirector::sharedDirector()->replaceScene(fade);
    else
        VLDirector::sharedDirector()->replaceScene(back);
}

void PauseMenu::createNavig(std::span<VLNode* const> items) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // One column, with a row for each item: three buttons give a grid of 1 by 3.
    mNavigButton->initWithSize({1, static_cast<float>(items.size())}, true);
    mNavigButton->populateContainer(items);
}

void PauseMenu::setupControllerForLayer() {
    WeakRef<PauseMenu> self = this;
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [self](bool pressed, int code) {
                                                    if (PauseMenu* menu = self.get())
                                                        menu->handleControl(pressed, code);
                                                });
}

void PauseMenu::handleControl(bool pressed, int code) {
    // Only the press counts; acting on the release as well would pause and resume with a single
    // push.
    if (!pressed)
        return;
    // This comes before the visibility check because the same control opens a hidden menu and
    // starts the countdown of a shown one.
    if (code == ControlEvent::kPause || code == 2048) {
        PauseIfYouCanPlz(true);
        return;
    }
    // The menu's buttons act only while it shows.
    if (!visible() || !mNavigButton)
        return;
    // B takes the Resume button's own path, so it too goes through the countdown when the pause
    // asked for one.
    if (code == ControlEvent::kB && mResume)
        mResume->activate();
    else
        mNavigButton->pressControl(code);
}

void PauseMenu::onEnterTransitionDidFinish() {
    // From here on the static calls find this menu; until the transition ends they cannot pause
    // the race through it.
    live() = this;
    VLLayerColor::onEnterTransitionDidFinish();
}

void PauseMenu::onExit() {
    if (mControlProfile)
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    // Another scene's menu may already have registered itself, so only this menu's own entry is
    // cleared.
    if (live().get() == this)
        live() = nullptr;
    // A menu that exits in mid-countdown takes its observer along; the zeroed id keeps the
    // destructor from removing it twice.
    if (mFrameObserver != 0) {
        VLDirector::sharedDirector()->removeFrameObserver(mFrameObserver);
        mFrameObserver = 0;
    }
    VLLayerColor::onExit();
}
