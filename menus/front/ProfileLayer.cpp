#include "menus/front/ProfileLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/LocalizedFormat.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/DebugLayer.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/ProfileBox.h"
#include "menus/front/ShopLayer.h"
#include "platform/core/Defaults.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <mutex>
#include <string_view>

using platform::Log;

namespace {

constexpr const char* kProfileFont = "zozazFontLargeOutline2.fnt";
constexpr int kProfileBackSound = 36;
constexpr float kFieldFadeIn = 1.0f;
constexpr float kFieldFadeOut = 0.4f;
// What stands between a slot's prefix and the name of a cloud-mirrored key.
constexpr std::string_view kMirroredPart = "iCloud";
// Points between the greeting and the status on the top line.
constexpr float kGreetingGap = 8;

// The plain keys the game keeps per profile, by name: the slot's prefix and the name, with no "iCloud"
// between them. A key of a profile that is not named here would outlive a deletion of its slot, and pass to
// the next profile made there. The mode menus' keys are named as those menus store them.
constexpr std::array<std::string_view, 15> kPlainProfileKeys{
    GlobalDataManager::kTrainingGhostsKey,
    PilotLeagueInfo::kRozaDicKey,
    WKLSounds::kMusicVolumeKey,
    WKLSounds::kSfxVolumeKey,
    ShopLayer::kPositionKey,
    "arcadelapnum",
    "arcadeopponum",
    "arcadeguntype",
    "arcadetrack",
    "arcadeidx",
    "arcadetypes",
    "trainingboattype",
    "trainingtrack",
    "boatdic",
    "licdic",
};
// The best run of a licence test that the test replays as a ghost: the name, then the licence id.
constexpr std::string_view kLicenseGhostKey = "licenseGhost";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool ProfileLayer::nameFits(const std::string& text, std::size_t from, std::size_t length,
                            std::string_view replacement) {
    const std::size_t before = WKLTextField::utf16Length(text);
    const std::size_t removed = WKLTextField::utf16Length(std::string_view(text).substr(from, length));
    return before - removed + WKLTextField::utf16Length(replacement) <= ProfileBox::kMaxNameUnits;
}

std::string ProfileLayer::trimmedName(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

ProfileLayer::ProfileLayer() = default;
ProfileLayer::~ProfileLayer() = default;

bool ProfileLayer::init() {
    if (!VLLayerColor::initWithColor({0, 0, 0, 0}))
        return false;
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchSwallow(true);
    setTouchEnabled(true);
    winSize = VLDirector::sharedDirector()->winSize();
    const float k = MenuButtons::deviceFactor();
    const float w = winSize.width, h = winSize.height;

    AppDelegate::saveStuff();

    mBack = MenuButtons::background();
    if (mBack)
        addChild(mBack.get(), -2);

    mTextField = WKLTextField::fieldWithSize({200 * k, 30 * k}, 25 * k);
    if (!mTextField)
        return false;
    mTextField->setPosition({w - 205 * k, h - 35 * k - 30 * k});
    mTextField->setDelegate(this);
    mTextField->setOpacity(0);
    mTextField->runAction(VLFadeIn::actionWithDuration(kFieldFadeIn));
    addChild(mTextField.get(), 1);

    mStatusText = VLLabelBMFont::labelWithString("", kProfileFont);
    if (!mStatusText)
        return false;
    mStatusText->setAnchorPoint({1, 1});
    mStatusText->setPosition({w - 4 * k, h - 4 * k});
    addChild(mStatusText.get(), -1);

    createProfileBoxes();
    if (!mProfileBox1 || !mProfileBox2 || !mProfileBox3)
        return false;

    WeakRef<ProfileLayer> weak(this);
    mBackButton = MenuButtons::textButton("Back", {122, 45}, 8, {220, 150, 0}, {244, 20, 22}, [weak] {
        if (RefPtr<ProfileLayer> self = weak.get()) {
            MenuButtons::playSound(kProfileBackSound, 0.7f);
            self->onBack();
        }
    });
    if (!mBackButton)
        return false;
    mBackButton->setAnchorPoint({0, 0});
    mBackButton->setPosition({5 * k, 5 * k});
    mMenu = VLMenu::menuWithItems({mBackButton.get()});
    mMenu->setPosition({0, 0});
    addChild(mMenu.get(), -1);

    mLabelGreetings = VLLabelBMFont::labelWithString("", kProfileFont);
    if (!mLabelGreetings)
        return false;
    mLabelGreetings->setAnchorPoint({0, 1});
    mLabelGreetings->setPosition({5 * k, h - 5 * k});
    addChild(mLabelGreetings.get(), -1);
    updateStatusLbl();
    return true;
}

void ProfileLayer::createProfileBoxes() {
    const float k = MenuButtons::deviceFactor();
    mProfileBox1 = ProfileBox::boxWithProfile(0, this);
    mProfileBox2 = ProfileBox::boxWithProfile(1, this);
    mProfileBox3 = ProfileBox::boxWithProfile(2, this);
    if (!mProfileBox1 || !mProfileBox2 || !mProfileBox3) {
        Log::error("profiles: the slots' boxes cannot be made");
        return;
    }
    float y = 55 * k;
    for (ProfileBox* box : {mProfileBox3.get(), mProfileBox2.get(), mProfileBox1.get()}) {
        box->setAnchorPoint({0, 0});
        box->setPosition({5 * k, y});
        addChild(box, -1);
        y += box->contentSize().height + 5 * k;
    }
    mCurrentBoxSelected = boxForProfile(GlobalSettings::sharedInstance()->currentProfile());
    if (ProfileBox* selected = mCurrentBoxSelected.get())
        selected->select(false);
    updateStatusLbl();
}

ProfileBox* ProfileLayer::boxForProfile(int profile) const {
    switch (profile) {
    case 1:
        return mProfileBox2.get();
    case 2:
        return mProfileBox3.get();
    default:
        return mProfileBox1.get();
    }
}

void ProfileLayer::updateStatusLbl() {
    const ProfileBox* selected = mCurrentBoxSelected.get();
    if (mStatusText && selected)
        mStatusText->setString(platform::Localization::localized(
            ProfileBox::checkIfUsed(selected->slotProfile()) ? "Change Profile Name" : "Create New Profile"));
    if (mLabelGreetings) {
        std::string name;
        {
            std::lock_guard lock(GlobalDataManager::careerLock());
            if (const PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer())
                name = pilot->name();
        }
        mLabelGreetings->setString(LocalizedFormat::format("Welcome %@!", {name}));
    }
    fitGreeting();
}

void ProfileLayer::fitGreeting() {
    if (!mLabelGreetings)
        return;
    const float k = MenuButtons::deviceFactor();
    float right = winSize.width - 4 * k;
    if (mStatusText && !mStatusText->string().empty())
        right = mStatusText->position().x - mStatusText->contentSize().width * mStatusText->scaleX();
    // The greeting shares the top line with the status: a long name draws it smaller, never over the status.
    mLabelGreetings->setScale(1);
    WKLGrid::fitLabel(mLabelGreetings.get(), right - mLabelGreetings->position().x - kGreetingGap * k);
}

void ProfileLayer::saveFieldName() {
    ProfileBox* box = mCurrentBoxSelected.get();
    const std::string name = trimmedName(mTextField ? mTextField->text() : std::string());
    if (name.empty() || !box)
        return;
    if (!ProfileBox::checkIfUsed(box->slotProfile())) {
        box->loadProfile();
        box->completeProfileCreation();
        box->changeProfileName(name);
        box->select(false);
        updateStatusLbl();
        AppDelegate::saveStuff();
    } else {
        box->changeProfileName(name);
        updateStatusLbl();
    }
}

void ProfileLayer::hideTxtField() {
    if (mTextField)
        mTextField->setVisible(false);
}

void ProfileLayer::showTxtField() {
    if (mTextField)
        mTextField->setVisible(true);
}

bool ProfileLayer::isKeyOfSlot(std::string_view key, int profile) {
    const std::string prefix = GlobalSettings::profSaveStr(profile);
    if (!key.starts_with(prefix))
        return false;
    const std::string_view name = key.substr(prefix.size());
    if (name.starts_with(kMirroredPart))
        return true;
    if (name.starts_with(kLicenseGhostKey)) {
        const std::string_view id = name.substr(kLicenseGhostKey.size());
        return !id.empty() && std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
    }
    return std::ranges::find(kPlainProfileKeys, name) != kPlainProfileKeys.end();
}

void ProfileLayer::wipeProfile(int profile) {
    // Every key of the slot, not only those that go to the cloud: what stays on this machine (ghosts, shop
    // position, volumes, the menus' records) would pass to a new profile in the slot, whose licence tests
    // would then race the deleted pilot's ghosts. Only the slot's own keys, named: slot 0's prefix "11" may
    // begin any other key, which a wipe of every key that begins so would take with it.
    platform::Defaults& defaults = platform::Defaults::standard();
    std::size_t removed = 0;
    for (const auto& [key, value] : defaults.snapshot())
        if (isKeyOfSlot(key, profile)) {
            defaults.remove(key);
            ++removed;
        }
    Log::info("profiles: slot %d wiped (%zu keys)", profile, removed);
    CloudUserDefaults::synchronize();
}

void ProfileLayer::deleteProfile(ProfileBox* box) {
    if (!box)
        return;
    const RefPtr<ProfileBox> kept(box);
    const int slot = box->slotProfile();
    // The wipe works on the loaded profile: the slot must be it.
    if (GlobalSettings::sharedInstance()->currentProfile() != slot)
        box->loadProfile();
    DebugLayer::completelyWipeSession();
    if (slot != 0) {
        box->unselect();
        box->eraseButtons();
        // The game leaves the slot before its keys go, so that nothing of it is saved back.
        GlobalSettings::sharedInstance()->changeProfile(0);
        AppDelegate::reconstructDatas();
        wipeProfile(slot);
        box->refreshLabels();
        mCurrentBoxSelected = mProfileBox1.get();
        mProfileBox1->select(true);
    } else {
        wipeProfile(0);
        mProfileBox1->select(true);
        box->refreshLabels();
    }
    updateStatusLbl();
}

void ProfileLayer::unselectBoxes() {
    for (ProfileBox* box : {mProfileBox1.get(), mProfileBox2.get(), mProfileBox3.get()})
        if (box)
            box->unselect();
}

void ProfileLayer::selectBox(ProfileBox* box) {
    if (!box || box == mCurrentBoxSelected.get())
        return;
    unselectBoxes();
    mCurrentBoxSelected = box;
    box->select(true);
    updateStatusLbl();
    // The name typed next is the box's.
    if (mTextField)
        mTextField->becomeFirstResponder();
}

void ProfileLayer::setModalMode(bool modal) {
    mModal = modal;
    if (modal) {
        setOpacity(kModalOpacity);
        hideTxtField();
        Tools::MenuStatus(false, this);
        setTouchEnabled(false);
    } else {
        setOpacity(0);
        showTxtField();
        Tools::MenuStatus(true, this);
        setTouchEnabled(true);
        VisibleScreen::enter("profiles");
        setupControllerForLayer();
    }
}

void ProfileLayer::setupControllerForLayer() {
    WeakRef<ProfileLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(
        this, mControlProfile, nullptr, [weak](bool pressed, int code) {
            ProfileLayer* self = weak.get();
            if (pressed && self && !self->mModal && ControlEvent::isBack(code))
                Navig2DMenuContainer::pressItem(self->mBackButton.get());
        });
}

void ProfileLayer::showWindow(WKLWindow* window) {
    if (!window)
        return;
    window->setPosition({winSize.width / 2, winSize.height / 2});
    addChild(window, 10);
    mWindow = window;
}

void ProfileLayer::onBack() {
    if (mLeaving)
        return;
    VLScene* title = nullptr;
    if (mTextField) {
        mTextField->resignFirstResponder();
        mTextField->runAction(VLFadeOut::actionWithDuration(kFieldFadeOut));
    }
    AppDelegate::reconstructDatas();
    title = AppDelegate::mainMenuScene();
    if (!title)
        return;
    mLeaving = true;
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(kBackFade, title));
}

bool ProfileLayer::textField(WKLTextField* field, std::size_t from, std::size_t length,
                             std::string_view replacement) {
    const bool allowed = field && from <= field->text().size() && length <= field->text().size() - from &&
                         nameFits(field->text(), from, length, replacement);
    // A change taken puts the status back after a refusal.
    if (allowed)
        updateStatusLbl();
    return allowed;
}

void ProfileLayer::textFieldDidRefuse(WKLTextField*, std::string_view typed, bool drawable) {
    const char* why = drawable ? kNameTooLong : kNameNotDrawable;
    // What was typed stays out of the log: it may be no valid UTF-8.
    Log::info("profiles: %zu typed bytes not taken: %s", typed.size(), why);
    if (mStatusText)
        mStatusText->setString(platform::Localization::localized(why));
    fitGreeting();
}

bool ProfileLayer::textFieldShouldEndEditing(WKLTextField*) {
    return true;
}

bool ProfileLayer::textFieldShouldReturn(WKLTextField* field) {
    if (!field)
        return true;
    field->resignFirstResponder();
    saveFieldName();
    field->setText("");
    return true;
}

bool ProfileLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (mModal)
        return false;
    const CGPoint at = convertTouchToNodeSpace(touch);
    for (ProfileBox* box : {mProfileBox1.get(), mProfileBox2.get(), mProfileBox3.get()}) {
        if (!box || box == mCurrentBoxSelected.get() || !box->boundingBox().containsPoint(at))
            continue;
        selectBox(box);
        return true;
    }
    return false;
}

void ProfileLayer::onEnter() {
    VLLayerColor::onEnter();
    VisibleScreen::enter("profiles");
    setupControllerForLayer();
    // The keyboard is for the name from the start: there is nothing else on the screen to type to.
    if (mTextField)
        mTextField->becomeFirstResponder();
}

void ProfileLayer::onExit() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    if (mTextField)
        mTextField->resignFirstResponder();
    VLLayerColor::onExit();
    if (mTextField) {
        mTextField->removeFromParent();
        mTextField = nullptr;
    }
}
