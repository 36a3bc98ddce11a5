#include "tools/lab/LabLayoutCheck.h"
#include "tools/lab/LayoutWalk.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/LoadingScreenLayer.h"
#include "app/shell/NoticeBoard.h"
#include "app/shell/RootViewController.h"
#include "app/shell/SceneLoadingScreen.h"
#include "app/shell/VisibleScreen.h"
#include "career/EventBundle.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaInfos.h"
#include "career/RozaStats.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLDirectorIOS.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/DebugLayer.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/OptionsLayer.h"
#include "menus/front/ProfileBox.h"
#include "menus/front/ProfileLayer.h"
#include "menus/front/SceneMainMenu.h"
#include "menus/front/SceneOptions.h"
#include "menus/front/SceneProfile.h"
#include "menus/front/ShopLayer.h"
#include "menus/front/VLMenuItemRoza.h"
#include "menus/modes/TrainingLayer.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "platform/core/Window.h"
#include "race/actors/Hero.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/PauseMenu.h"
#include "race/session/SceneGame.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "story/StoryCoordinator.h"
#include "tools/lab/CourseViewerLayer.h"
#include "tools/lab/LabShareScreensLayer.h"
#include "tools/lab/RaceLabLayer.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/NoticeWindow.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLTextField.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <typeinfo>

namespace {

// Frames for a screen's slides and fades to end before it is inspected.
constexpr int kLayoutSettleFrames = 40;
// Past the story's last conversation.
constexpr int kLayoutEveryConvo = 53;
// The conversation that opens Arcade: before it, the title shows Arcade locked.
constexpr int kLayoutArcadeConvo = 12;
// Frames for a fresh title to replace the one shown and slide its menu in: the screen is "title" at once.
constexpr int kLayoutFreshTitleFrames = 120;
// Frames for a screen passed on the way, before the walk goes on from it.
constexpr int kLayoutPassFrames = 12;
// Frames a screen may take to come before the walk calls it missing.
constexpr int kLayoutArrivalLimit = 900;
// Frames for the end-race results, once built, to slide in.
constexpr int kLayoutResultsFrames = 90;
// Half of a fade: the moment a fading box is read at.
constexpr int kLayoutHalfShown = 128;
std::function<void()>& layoutFinish() {
    static std::function<void()> finish;
    return finish;
}

int& layoutReports() {
    static int count = 0;
    return count;
}

bool& layoutListing() {
    static bool listing = false;
    return listing;
}

std::string& layoutShots() {
    static std::string folder;
    return folder;
}

// The pixels an inch of the device's screen holds: the retina phones' twice the phone's, the tablet's (a
// first-generation pad, 1024 x 768 on 7.8 inches) fewer.
float layoutPixelsPerInch() {
    switch (platform::DeviceProfile::current().kind) {
    case platform::DeviceProfile::Kind::Phone:
        return LayoutRules::kPhonePixelsPerInch;
    case platform::DeviceProfile::Kind::Retina:
    case platform::DeviceProfile::Kind::Retina4:
        return 2 * LayoutRules::kPhonePixelsPerInch;
    case platform::DeviceProfile::Kind::Tablet:
        return 132;
    }
    return LayoutRules::kPhonePixelsPerInch;
}

// What of `ink` stays in sight past a window drawn over it from one side: cut at the window's edge where the
// window reaches across the whole of it; as it was where it covers none of it or its middle only.
CGRect layoutUncovered(const CGRect& ink, const CGRect& window) {
    if (!ink.intersectsRect(window))
        return ink;
    float left = ink.minX(), right = ink.maxX(), bottom = ink.minY(), top = ink.maxY();
    if (window.minY() <= bottom && window.maxY() >= top) {
        if (window.minX() <= left)
            left = std::max(left, window.maxX());
        else if (window.maxX() >= right)
            right = std::min(right, window.minX());
    } else if (window.minX() <= left && window.maxX() >= right) {
        if (window.minY() <= bottom)
            bottom = std::max(bottom, window.maxY());
        else if (window.maxY() >= top)
            top = std::min(top, window.minY());
    }
    return {{left, bottom}, {std::max(0.0f, right - left), std::max(0.0f, top - bottom)}};
}

// The main menu of the scene shown, when it is the title's.
MainMenuLayer* mainMenu() {
    VLNode* scene = VLDirector::sharedDirector()->runningScene();
    if (!scene)
        return nullptr;
    for (const RefPtr<VLNode>& child : scene->children())
        if (auto* menu = dynamic_cast<MainMenuLayer*>(child.get()))
            return menu;
    return nullptr;
}

template <class T>
T* findNode(VLNode* node) {
    if (!node)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(node))
        return found;
    for (const RefPtr<VLNode>& child : node->children())
        if (T* found = findNode<T>(child.get()))
            return found;
    return nullptr;
}

template <class T>
T* shownNode() {
    return findNode<T>(VLDirector::sharedDirector()->runningScene());
}

void showScene(VLScene* scene) {
    if (scene)
        VLDirector::sharedDirector()->replaceScene(scene);
    else
        platform::Log::error("layout: a screen could not be built");
}

void freshTitle() {
    showScene(SceneMainMenu::scene());
}

void onMainMenu(void (MainMenuLayer::*open)()) {
    if (MainMenuLayer* menu = mainMenu())
        (menu->*open)();
}

GameLayer* shownRace() {
    auto* scene = dynamic_cast<SceneGame*>(VLDirector::sharedDirector()->runningScene());
    return scene ? scene->gameLayer() : nullptr;
}

// A race of the mode; a career event of category 0 when `event`.
void startRace(int mode, bool event) {
    CourseViewerLayer::settings().mode = mode;
    RaceLabLayer::Settings& race = RaceLabLayer::settings();
    race.eventCategory = event ? 0 : -1;
    race.eventIndex = 0;
    race.laps = 1;
    race.opponents = 3;
    showScene(RaceLabLayer::scene());
}

// Slots of the shop's equipment grid: the first engine and the brake.
constexpr int kLayoutEngineSlot = 0;
constexpr int kLayoutBrakeSlot = 11;
// Names as long as a player gives: the box scales these down, the greeting is as long as the name.
constexpr const char* kLayoutTenLetters = "Maximilian";
constexpr const char* kLayoutFifteenLetters = "Christophersson";

void showDearestBoat() {
    ShopLayer* shop = shownNode<ShopLayer>();
    PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer();
    if (!shop || !pilot)
        return;
    VLMenuItemRoza* dearest = nullptr;
    for (const RefPtr<VLMenuItemRoza>& item : shop->items()) {
        RozaStats* roza = item->rozaStats();
        if (pilot->hasRoza(roza) || roza->isLocked() || roza->rozaInfos().goldValue <= pilot->currentGold())
            continue;
        if (!dearest || roza->rozaInfos().goldValue > dearest->rozaStats()->rozaInfos().goldValue)
            dearest = item.get();
    }
    if (!dearest) {
        platform::Log::error("layout: the shop has no boat the player cannot pay");
        return;
    }
    shop->boatsMenu()->moveToItemInstantly(dearest);
    shop->rozaSelected(dearest, false);
}

// A part of the player's first boat, whose Upgrade or More the parts window offers.
void showShopPart(int slot) {
    ShopLayer* shop = shownNode<ShopLayer>();
    PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer();
    if (!shop || !pilot)
        return;
    if (shop->selectedSlot())
        shop->rozaSelected(shop->currentItem(), false);
    for (const RefPtr<VLMenuItemRoza>& item : shop->items())
        if (pilot->hasRoza(item->rozaStats()) && item->rozaStats()->isLicenseCompleted()) {
            if (item.get() != shop->currentItem()) {
                shop->boatsMenu()->moveToItemInstantly(item.get());
                shop->rozaSelected(item.get(), false);
            }
            break;
        }
    if (!shop->activateSlot(slot, true))
        platform::Log::error("layout: the shop's boat has no part in slot %d or after it", slot);
}

// The name typed into the profile screen's field for the selected slot, as a player types it.
void nameProfile(const char* name) {
    ProfileLayer* profiles = shownNode<ProfileLayer>();
    WKLTextField* field = profiles ? profiles->textFieldNode() : nullptr;
    if (!field)
        return;
    field->becomeFirstResponder();
    field->setText("");
    if (!field->insertText(name) || !profiles->textFieldShouldReturn(field))
        platform::Log::error("layout: the profile name %s was not taken", name);
}

// The opacity of the sharing kit's activity box; -1 while it stands in no window.
int activityOpacity() {
    const SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator();
    return box && box->parent() ? box->opacity() : -1;
}

void showSharePage(const std::string& page) {
    // The page before leaves its views over the root view (a login page, an activity box, an alert): each
    // page is read alone.
    if (RootViewController* root = AppDelegate::getViewController()) {
        std::vector<RefPtr<VLNode>> left;
        for (const RefPtr<VLNode>& child : root->view()->children())
            if (child->tag() != LabLayoutCheck::kTag)
                left.push_back(child);
        for (const RefPtr<VLNode>& view : left)
            view->removeFromParentAndCleanup(true);
    }
    // Each page sets the kit up with its stand-in sharers, as the lab's own gallery does on its launch.
    SHR::purgeCurrentHelper();
    SHRConfiguration::purgeSharedInstance();
    std::string error;
    if (!LabShareScreensLayer::takeArguments({page}, error))
        platform::Log::error("layout: %s", error.c_str());
    showScene(LabShareScreensLayer::scene());
}

// The loading screen at "Touch to Start", with the notice a start gives of a defaults file it could not read.
void showDamagedSaveNotice() {
    auto* scene = newAutoreleased<VLScene>();
    LoadingScreenLayer* start =
        LoadingScreenLayer::layerWithBackgroundImage(SceneLoadingScreen::splashImageName());
    if (!scene->init() || !start) {
        platform::Log::error("layout: the loading screen could not be built");
        return;
    }
    scene->addChild(start);
    showScene(scene);
    start->showStart();
    NoticeWindow::show(
        {NoticeBoard::damagedSaveText("defaults.plist", "defaults.plist.corrupt-20261214-234237"), {}, {}},
        {});
}

// Ok on the notice shown, as the player answers it.
void answerNotice() {
    RootViewController* root = AppDelegate::getViewController();
    NoticeWindow* notice = root ? findNode<NoticeWindow>(root->view()) : nullptr;
    Navig2DMenuContainer* buttons = notice && notice->window() ? notice->window()->navigButton() : nullptr;
    if (buttons)
        buttons->activate();
    else
        platform::Log::error("layout: no notice to answer");
}

// The pictures of the mode menus that no text may cover: the choice arrows, the locks, flags, trophies and
// medals, the warning sign and the boats' class cards.
constexpr const char* kModeMenuPictures[] = {
    "arrow.png",
    "lock.png",
    "smallFlagMenu.png",
    "small_gold_trophy.png",
    "small_silver_trophy.png",
    "small_bronze_trophy.png",
    "large_gold_trophy.png",
    "large_silver_trophy.png",
    "large_bronze_trophy.png",
    "warningSign.png",
    "small_C_card.png",
    "small_B_card.png",
    "small_A_card.png",
    "small_S_card.png",
};

bool modeMenuScreen(const std::string& screen) {
    return screen.starts_with("licence") || screen.starts_with("event") || screen.starts_with("training") ||
           screen == "arcade";
}

struct ModeMenuPicture {
    const char* name;
    CGRect box;
};

void collectModeMenuPictures(const VLNode& node, std::vector<ModeMenuPicture>& out) {
    if (!node.visible() || !LayoutWalk::opaque(node) || dynamic_cast<const VLLabelBMFont*>(&node))
        return;
    if (const auto* sprite = dynamic_cast<const VLSprite*>(&node))
        for (const char* name : kModeMenuPictures) {
            const VLSpriteFrame* frame =
                VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
            if (frame && sprite->isFrameDisplayed(frame)) {
                out.push_back({name, LayoutWalk::ownBox(node)});
                break;
            }
        }
    for (const RefPtr<VLNode>& child : node.children())
        collectModeMenuPictures(*child, out);
}

// On a mode menu: each label whose letters run onto one of its pictures (an arrow over a row's title, a time
// on its medal), in the words of the other problems.
std::vector<std::string> modeMenuPictureProblems(const std::string& screen,
                                                 const std::vector<LabLayoutCheck::Label>& labels) {
    std::vector<std::string> lines;
    VLNode* scene = VLDirector::sharedDirector()->runningScene();
    if (!scene || !modeMenuScreen(screen))
        return lines;
    std::vector<ModeMenuPicture> pictures;
    collectModeMenuPictures(*scene, pictures);
    const CGSize screenSize = VLDirector::sharedDirector()->winSize();
    const CGRect shown{{0, 0}, screenSize};
    for (const LabLayoutCheck::Label& label : labels) {
        if (label.sprite || label.window || label.rule || label.spinner || label.picture || label.table ||
            !label.box.intersectsRect(shown))
            continue;
        for (const ModeMenuPicture& picture : pictures) {
            const float width = std::min(label.box.maxX(), picture.box.maxX()) -
                                std::max(label.box.minX(), picture.box.minX());
            const float height = std::min(label.box.maxY(), picture.box.maxY()) -
                                 std::max(label.box.minY(), picture.box.minY());
            if (width > LayoutRules::kSlack && height > LayoutRules::kSlack)
                lines.push_back("\"" + label.text + "\" " + LayoutRules::describe(label.box) +
                                " crosses the picture " + picture.name + " " +
                                LayoutRules::describe(picture.box));
        }
    }
    return lines;
}

// The licence tests and the events of the other categories, each opened from a fresh title: class A's tests
// hold the longest medal times, and each category its own titles and cards.
struct ModeMenuWalkStep {
    std::string screen;
    std::function<void()> act;
    bool check;
    std::string label;
};

std::vector<ModeMenuWalkStep> modeMenuSteps() {
    static const char* const kClassNames[] = {"C", "B", "A", "S"};
    std::vector<ModeMenuWalkStep> walk;
    const auto toCareer = [&walk] {
        walk.push_back({"title", &freshTitle, false, {}});
        walk.push_back({"career", [] { onMainMenu(&MainMenuLayer::launchCampaign); }, false, {}});
    };
    for (int category = 1; category < 4; ++category) {
        const std::string name = kClassNames[category];
        toCareer();
        walk.push_back({"licences", [] { onMainMenu(&MainMenuLayer::launchLicenses); }, false, {}});
        walk.push_back({"licence tests",
                        [category] {
                            if (MainMenuLayer* menu = mainMenu())
                                menu->showMenuLicense(
                                    GlobalDataManager::sharedInstance()->getLicenseForCategory(category));
                        },
                        true, "licence tests (class " + name + ")"});
        toCareer();
        walk.push_back({"event classes", [] { onMainMenu(&MainMenuLayer::launchEventClass); }, false, {}});
        walk.push_back({"events",
                        [category] {
                            if (MainMenuLayer* menu = mainMenu())
                                menu->showMenuEventClass(
                                    GlobalDataManager::sharedInstance()->getEventForCategory(category));
                        },
                        true, "events (class " + name + ")"});
    }
    return walk;
}

} // namespace

// One step of the walk: what it does, the screen it leads to ("" for a screen that names none: it is
// inspected after its frames alone) and whether that screen is inspected.
struct LabLayoutCheck::Step {
    Step(std::string screen, std::function<void()> act, bool check = true, std::string label = {},
         int settle = 0, std::function<bool()> moment = {})
        : screen(std::move(screen)), act(std::move(act)), check(check), label(std::move(label)),
          settle(settle), moment(std::move(moment)) {}
    std::string screen;
    std::function<void()> act;
    bool check;
    std::string label; // the name in the reports, for a screen that names none or is seen twice
    int settle;        // frames before it is inspected or passed, for a moment that takes longer; 0 as usual
    // For a moment of an animation rather than a screen: what holds once it has come; none as usual.
    std::function<bool()> moment;
};

const std::vector<LabLayoutCheck::Step>& LabLayoutCheck::steps() {
    static const std::vector<Step> walk = [] {
        std::vector<Step> all{
            {"title", [] {}},
            // Arcade locked, as a new player finds it: its greyed face with the padlock. The story comes
            // back whole once the menu is built, which is when the lock is decided.
            {"title",
             [] {
                 if (StoryCoordinator* story = StoryCoordinator::current()) {
                     story->resetAll();
                     story->unlockUntilConvo(kLayoutArcadeConvo);
                 }
                 freshTitle();
             },
             true, "title (Arcade locked)", kLayoutFreshTitleFrames},
            {"title",
             [] {
                 if (StoryCoordinator* story = StoryCoordinator::current())
                     story->unlockUntilConvo(kLayoutEveryConvo);
             },
             false},
        };
        // The career race comes first, before the shop unlocks every boat it lists: the boats its win
        // unlocks show on its treasure window as "NEW!".
        const std::vector<Step> careerRace = careerRaceSteps();
        all.insert(all.end(), careerRace.begin(), careerRace.end());
        std::vector<Step> menus{
            // The title itself, not the events the race's menu settings reopen.
            {"title",
             [] {
                 ProfileSettings::sharedInstance()->resetMenuSettings();
                 freshTitle();
             },
             false},
            {"career", [] { onMainMenu(&MainMenuLayer::launchCampaign); }},
            {"licences", [] { onMainMenu(&MainMenuLayer::launchLicenses); }},
            {"licence tests",
             [] {
                 if (MainMenuLayer* menu = mainMenu())
                     menu->showMenuLicense(GlobalDataManager::sharedInstance()->getLicenseForCategory(0));
             }},
            {"title", &freshTitle, false},
            {"career", [] { onMainMenu(&MainMenuLayer::launchCampaign); }, false},
            {"event classes", [] { onMainMenu(&MainMenuLayer::launchEventClass); }},
            {"events",
             [] {
                 if (MainMenuLayer* menu = mainMenu())
                     menu->showMenuEventClass(GlobalDataManager::sharedInstance()->getEventForCategory(0));
             }},
            {"title", &freshTitle, false},
            {"career", [] { onMainMenu(&MainMenuLayer::launchCampaign); }, false},
            {"training 1", [] { onMainMenu(&MainMenuLayer::launchTraining); }},
        };
        all.insert(all.end(), menus.begin(), menus.end());
        for (const char* page : {"training 2", "training 3", "training 4"})
            all.push_back({page, [] {
                               if (TrainingLayer* training = shownNode<TrainingLayer>())
                                   training->nextStatsMode();
                           }});
        for (const ModeMenuWalkStep& step : modeMenuSteps())
            all.push_back({step.screen, step.act, step.check, step.label});
        std::vector<Step> more{
            {"title", &freshTitle, false},
            {"career", [] { onMainMenu(&MainMenuLayer::launchCampaign); }, false},
            {"shop", [] { onMainMenu(&MainMenuLayer::launchShop); }},
            // The dearest boat the player cannot pay: its price beside More.
            {"shop", &showDearestBoat, true, "shop (dear boat)"},
            // The parts window of an engine and of the brake, with Upgrade or More beside them.
            {"shop", [] { showShopPart(kLayoutEngineSlot); }, true, "shop (engine)"},
            {"shop", [] { showShopPart(kLayoutBrakeSlot); }, true, "shop (brake)"},
            {"store gold",
             [] {
                 if (ShopLayer* shop = shownNode<ShopLayer>())
                     shop->openStore(false);
             }},
            {"title", &freshTitle, false},
            {"career", [] { onMainMenu(&MainMenuLayer::launchCampaign); }, false},
            {"shop", [] { onMainMenu(&MainMenuLayer::launchShop); }, false},
            {"store tools",
             [] {
                 if (ShopLayer* shop = shownNode<ShopLayer>())
                     shop->openStore(true);
             }},
            {"title", &freshTitle, false},
            {"arcade", [] { onMainMenu(&MainMenuLayer::launchArcade); }},
            {"options", [] { showScene(SceneOptions::scene()); }},
            {"credits",
             [] {
                 if (OptionsLayer* options = shownNode<OptionsLayer>())
                     options->onCredits();
             }},
            {"profiles", [] { showScene(SceneProfile::scene()); }},
            // Long names in the slot's box, the greeting and the questions that follow.
            {"profiles", [] { nameProfile(kLayoutTenLetters); }, true, "profiles (10 letters)"},
            {"profiles", [] { nameProfile(kLayoutFifteenLetters); }, true, "profiles (15 letters)"},
        };
        all.insert(all.end(), more.begin(), more.end());
        using Ask = void (ProfileBox::*)();
        const std::pair<const char*, Ask> questions[] = {
            {"profile download question", &ProfileBox::askDownload},
            {"profile download notice", &ProfileBox::downloadIcloudProfile},
            {"profile upload question", &ProfileBox::askUpload},
            {"profile upload notice", &ProfileBox::uploadToICloud},
            {"profile delete question", &ProfileBox::askDelete},
        };
        for (const auto& [screen, ask] : questions) {
            all.push_back({"profiles", [] { showScene(SceneProfile::scene()); }, false});
            all.push_back({screen, [ask = ask] {
                               if (ProfileLayer* profiles = shownNode<ProfileLayer>())
                                   if (ProfileBox* box = profiles->boxForProfile(0))
                                       (box->*ask)();
                           }});
        }
        all.push_back({"race", [] { startRace(GameSettings::kArcade, false); }, true, "race (arcade)"});
        std::vector<Step> moments = raceMomentSteps();
        all.insert(all.end(), moments.begin(), moments.end());
        // The notice of a save that could not be read, over "Touch to Start" as a start finds it; answered
        // before the share screens.
        all.push_back({"start", &showDamagedSaveNotice, true, "start (damaged save)"});
        all.push_back({"", &answerNotice, false});
        for (const std::string& page : LabShareScreensLayer::pages())
            all.push_back({"", [page] { showSharePage(page); }, true, "share " + page});
        // The login page as the Twitter login comes to it: its "Connecting..." box over the screen, going
        // as the page comes up with the request token; read while the box fades.
        all.push_back({"",
                       [] {
                           showSharePage("login-page");
                           if (SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator())
                               box->displayActivity(SHRLocalizedText("Connecting..."));
                       },
                       false, "share login-page (connecting)", 1, [] { return activityOpacity() == 255; }});
        all.push_back({"",
                       [] {
                           if (SHRActivityIndicator* box = SHRActivityIndicator::currentIndicator())
                               box->hide();
                       },
                       true, "share login-page (connecting)", 1,
                       [] {
                           const int shown = activityOpacity();
                           return shown >= 0 && shown <= kLayoutHalfShown;
                       }});
        return all;
    }();
    return walk;
}

namespace {

// The licence test that opens with the instructor's tip, and one that does not.
constexpr int kLayoutTipLicence = 0;
constexpr int kLayoutPlainLicence = 1;
// The conversation of the tip: it and those after it are replayed.
constexpr int kLayoutTipConvo = 4;
// Frames the won race is driven before its boat is put past the line: a lap time of two figures.
constexpr int kLayoutLapFrames = 600;
// Frames for the licence result to slide in and show its reward.
constexpr int kLayoutLicenceResultFrames = 240;
// The racers the results window shows without scrolling.
constexpr int kLayoutShownRacers = 6;

// A label of the text drawn whole (shown, at full opacity) in the running scene; null when there is none.
const VLLabelBMFont* shownLabel(const std::string& text, const VLNode* node = nullptr) {
    if (!node)
        node = VLDirector::sharedDirector()->runningScene();
    if (!node || !node->visible())
        return nullptr;
    if (const auto* label = dynamic_cast<const VLLabelBMFont*>(node))
        return label->string() == text && label->displayedOpacity() == 255 ? label : nullptr;
    for (const RefPtr<VLNode>& child : node->children())
        if (const VLLabelBMFont* found = shownLabel(text, child.get()))
            return found;
    return nullptr;
}

HudLayer* shownHud() {
    GameLayer* game = shownRace();
    return game ? game->hudLayer() : nullptr;
}

// A picture of a word, read as a label: its letters' box is that of its inked texels on the screen, and its
// frame what of the picture is drawn. The engine samples a frame half a texel in from every edge, so that
// filtering never reaches the next frame of the sheet: ink in a frame's outermost texels shows by half, cut.
// False when the sheet cannot be read.
bool readPicture(const VLSprite& sprite, const char* sheet, LabLayoutCheck::Label& picture) {
    const platform::PngImage* image =
        LayoutWalk::sheetImage(VLFileUtils::sharedFileUtils()->fullPathForFilename(sheet));
    const std::optional<CGRect> ink = image ? LayoutWalk::inkOf(sprite, *image) : std::nullopt;
    if (!ink)
        return false;
    const float scale = vlContentScaleFactor();
    const CGSize texels{std::round(sprite.textureRect().size.width * scale),
                        std::round(sprite.textureRect().size.height * scale)};
    // Where a trimmed frame stands in the sprite, as its ink does.
    const CGPoint offset = sprite.offsetPosition();
    const CGRect drawn{{offset.x + 0.5f / scale, offset.y + 0.5f / scale},
                       {(texels.width - 1) / scale, (texels.height - 1) / scale}};
    picture.box = LayoutWalk::worldBox(sprite, *ink);
    picture.ink = picture.box;
    picture.framed = true;
    picture.frame = LayoutWalk::worldBox(sprite, drawn);
    picture.node = &sprite;
    return true;
}

void startLicence(int id) {
    CourseViewerLayer::settings().mode = GameSettings::kLicenseTest;
    CourseViewerLayer::settings().licence = id;
    showScene(RaceLabLayer::scene());
}

// The result of the licence test shown, as the race gives it: passed with a new record that raised the
// bundle's trophy, or failed after its bronze time; the window before goes.
void endLicence(bool passed) {
    HudLayer* hud = shownHud();
    GameLayer* game = shownRace();
    const License* licence = game ? game->currentLicense() : nullptr;
    if (!hud || !licence)
        return;
    game->startRace();
    if (LicenseInfoLayer* before = hud->licenseWindow())
        before->removeFromParentAndCleanup(true);
    if (passed)
        hud->startVictoryAnim();
    hud->licenseOver(passed ? 1 : 0, passed ? licence->timeGold() : licence->timeBronze() + 1, passed,
                     passed ? 1 : 0);
}

} // namespace

// A career event of category 0 from its start to its treasure: the pause over it, the results, the
// treasure window, and its reward lines as they show in turn: the trophy the race raised, with the name of
// its licence category, and the first boat it unlocked.
std::vector<LabLayoutCheck::Step> LabLayoutCheck::careerRaceSteps() {
    return {
        {"race", [] { startRace(GameSettings::kCareerEvent, true); }, true, "race (career event)"},
        {"pause",
         [] {
             if (GameLayer* game = shownRace())
                 if (HudLayer* hud = game->hudLayer())
                     if (VLMenuItem* button = hud->pauseButton())
                         button->activate();
         }},
        {"race",
         [] {
             if (GameLayer* game = shownRace())
                 if (HudLayer* hud = game->hudLayer())
                     if (PauseMenu* pause = hud->pauseLayer())
                         pause->onPlayButton();
         },
         false},
        {"results",
         [] {
             // Begun, as a race is before it ends: its throttle and gun buttons go at the start.
             if (GameLayer* game = shownRace()) {
                 game->startRace();
                 game->handleGameOver();
             }
         },
         true, "", kLayoutResultsFrames},
        {"treasure", [] {}},
        {"", [] {}, true, "treasure (trophy)", 1,
         [] { return shownLabel(LicenseBundle::nameForCategory(0)) != nullptr; }},
        {"", [] {}, true, "treasure (new boat)", 1,
         [] { return shownLabel(platform::Localization::localized("NEW!")) != nullptr; }},
    };
}

// The race's moments beyond its screens: the licence's windows (under the instructor's tip too), the
// victory banner of a passed test and of a won race, the HUD's last lap, and a won race's results.
std::vector<LabLayoutCheck::Step> LabLayoutCheck::raceMomentSteps() {
    return {
        {"race",
         [] {
             if (StoryCoordinator* story = StoryCoordinator::current()) {
                 story->resetAll();
                 story->unlockUntilConvo(kLayoutTipConvo);
             }
             startLicence(kLayoutTipLicence);
         },
         true, "licence start (tip)", 60},
        {"race",
         [] {
             if (StoryCoordinator* story = StoryCoordinator::current())
                 story->unlockUntilConvo(kLayoutEveryConvo);
             startLicence(kLayoutPlainLicence);
         },
         true, "licence start"},
        {"", [] { endLicence(true); }, true, "licence passed"},
        {"", [] {}, true, "licence result", kLayoutLicenceResultFrames},
        {"", [] { endLicence(false); }, true, "licence result (failed)", kLayoutLicenceResultFrames},
        {"race",
         [] {
             CourseViewerLayer::settings().mode = GameSettings::kArcade;
             CourseViewerLayer::settings().licence = -1;
             RaceLabLayer::Settings& race = RaceLabLayer::settings();
             race.eventCategory = -1;
             race.laps = 1;
             // As many racers as the results show without scrolling: their window at its tallest.
             race.opponents = kLayoutShownRacers - 1;
             showScene(RaceLabLayer::scene());
         },
         false, "race (won)"},
        {"",
         [] {
             if (GameLayer* game = shownRace()) {
                 game->startRace();
                 // The others wait on the grid: the player wins.
                 for (const RefPtr<Ship>& opponent : game->opponents())
                     opponent->setStartDelayTime(1e9f);
                 game->pressGaz();
             }
         },
         false, "", kLayoutLapFrames},
        {"",
         [] {
             GameLayer* game = shownRace();
             if (Hero* hero = game ? game->hero() : nullptr) {
                 hero->shiftInitialPosByX(game->getMaxLaps() * game->getTerrainLenght() + 10 -
                                          hero->position().x);
                 hero->updateNode();
             }
         },
         true, "race (finish)"},
        {"results", [] {}, true, "results (won)", kLayoutResultsFrames},
    };
}

std::span<const platform::LaunchOptions::Extra> LabLayoutCheck::options() {
    static const std::vector<platform::LaunchOptions::Extra> extras{
        {"--shots", "DIR", "layout-check: write each screen it inspects as DIR/DEVICE-SCREEN.png",
         [](const std::string& value, std::string&) {
             layoutShots() = value;
             return true;
         }},
        {"--labels", "", "layout-check: list every label it reads, with its box and frame",
         [](const std::string&, std::string&) {
             layoutListing() = true;
             return true;
         }},
    };
    return extras;
}

VLScene* LabLayoutCheck::scene() {
    if (!GlobalDataManager::existingInstance())
        AppDelegate::loadStuff();
    if (!DebugLayer::unlockAll())
        platform::Log::error("layout: the debug menu's UNLOCK ALL failed");
    // Every conversation seen: the walk looks at the screens, not at the story that plays over them.
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->unlockUntilConvo(kLayoutEveryConvo);
    RootViewController* root = AppDelegate::getViewController();
    if (!root)
        return nullptr;
    auto* walker = newAutoreleased<LabLayoutCheck>();
    root->view()->addChild(walker, 0, kTag);
    // Frames go on while the pause menu stops the scheduler: the walk steps from the director's frames.
    WeakRef<LabLayoutCheck> weak(walker);
    VLDirector::sharedDirector()->addFrameObserver([weak](float dt) {
        if (LabLayoutCheck* alive = weak.get())
            alive->update(dt);
    });
    return SceneMainMenu::scene();
}

void LabLayoutCheck::setFinish(std::function<void()> finish) {
    layoutFinish() = std::move(finish);
}

int LabLayoutCheck::reports() {
    return layoutReports();
}

std::vector<LabLayoutCheck::Label> LabLayoutCheck::labelsUnder(std::span<const VLNode* const> roots) {
    std::vector<Label> labels;
    std::vector<std::pair<CGRect, std::size_t>> windows;
    LayoutWalk walk{.out = labels, .allWindows = windows};
    for (const VLNode* root : roots)
        if (root)
            walk.visit(*root, nullptr);
    // A label a window drawn later hides is not read: a question over a screen covers what is under it.
    std::erase_if(labels, [&windows](const Label& label) {
        const CGPoint centre{label.box.origin.x + label.box.size.width / 2,
                             label.box.origin.y + label.box.size.height / 2};
        return std::any_of(windows.begin(), windows.end(), [&](const auto& window) {
            return window.second > label.drawn && window.first.containsPoint(centre);
        });
    });
    // Of one it hides a side of, what is left in sight.
    for (Label& label : labels)
        if (label.ink)
            for (const auto& [window, drawn] : windows)
                if (drawn > label.drawn)
                    label.ink = layoutUncovered(*label.ink, window);
    std::erase_if(labels, [](const Label& label) {
        return label.ink && (label.ink->size.width <= 0 || label.ink->size.height <= 0);
    });
    return labels;
}

void LabLayoutCheck::inspect(const std::string& screen) {
    VLDirector* director = VLDirector::sharedDirector();
    // The root view's windows and notices are drawn over the scene.
    RootViewController* root = AppDelegate::getViewController();
    const VLNode* roots[] = {director->runningScene(), root ? root->view() : nullptr};
    std::vector<Label> labels = labelsUnder(roots);
    // The victory banner is a picture of its word, hung from the screen's top edge: its letters must show
    // whole, on the screen.
    if (const HudLayer* hud = shownHud())
        if (const VLSprite* victory = hud->victorySprite();
            victory && victory->visible() && LayoutWalk::opaque(*victory)) {
            Label banner;
            banner.text = "VICTORY! (picture)";
            // Read as its word, not as a picture beside the texts.
            std::erase_if(labels,
                          [victory](const Label& label) { return label.picture && label.node == victory; });
            if (readPicture(*victory, HudLayer::kHudSheetImage, banner))
                labels.push_back(std::move(banner));
            else
                platform::Log::error("layout: the victory banner's picture cannot be read");
        }
    if (layoutListing())
        for (const Label& label : labels)
            if (!label.window && !label.table) {
                char glyph[32] = "";
                if (label.glyphPixels > 0)
                    std::snprintf(glyph, sizeof glyph, ", capitals %.1f px", label.glyphPixels);
                std::printf("layout: %s: %s \"%s\" %s%s%s%s%s%s\n", screen.c_str(),
                            label.picture ? "picture" : "label", label.text.c_str(),
                            LayoutRules::describe(label.box).c_str(), label.framed ? " in " : "",
                            label.framed ? LayoutRules::describe(label.frame).c_str() : "",
                            label.ink ? ", ink " : "",
                            label.ink ? LayoutRules::describe(*label.ink).c_str() : "", glyph);
            }
    int count = 0;
    const LayoutRules::Screen shape{director->winSize(), vlContentScaleFactor(), layoutPixelsPerInch()};
    std::vector<std::string> found = LayoutRules::problems(labels, shape);
    const std::vector<std::string> pictures = modeMenuPictureProblems(screen, labels);
    found.insert(found.end(), pictures.begin(), pictures.end());
    for (const std::string& line : found) {
        if (LayoutRules::excepted(LayoutRules::exceptions(), screen, line))
            continue;
        std::printf("layout: %s: %s\n", screen.c_str(), line.c_str());
        ++count;
    }
    layoutReports() += count;
    const auto texts = std::count_if(labels.begin(), labels.end(),
                                     [](const Label& label) { return !label.window && !label.table; });
    std::printf("layout: %s: %zu labels, %d problems\n", screen.c_str(), static_cast<std::size_t>(texts),
                count);
    std::fflush(stdout);
    if (!layoutShots().empty()) {
        std::string file = platform::DeviceProfile::current().name + "-" + screen;
        std::replace_if(
            file.begin(), file.end(), [](char c) { return c == ' ' || c == '(' || c == ')'; }, '-');
        auto* ios = dynamic_cast<VLDirectorIOS*>(director);
        VLGLView* glView = ios ? ios->view() : nullptr;
        director->setDrawing(true);
        if (glView && glView->context())
            glView->context()->captureNextPresent(
                (std::filesystem::path(layoutShots()) / (file + ".png")).string());
    }
}

void LabLayoutCheck::update(float) {
    // The walk reads the tree, not the pixels: only a frame it writes as a picture is drawn.
    VLDirector::sharedDirector()->setDrawing(false);
    const std::vector<Step>& walk = steps();
    if (mStep >= walk.size()) {
        VLDirector::sharedDirector()->setDrawing(true);
        if (layoutFinish()) {
            std::printf("layout: %d problems in all\n", layoutReports());
            std::fflush(stdout);
            layoutFinish()();
            layoutFinish() = nullptr;
        }
        return;
    }
    const Step& step = walk[mStep];
    const std::string& name = step.label.empty() ? step.screen : step.label;
    if (!mActed) {
        step.act();
        mActed = true;
        mArrived = false;
        mWaited = 0;
        return;
    }
    if (!mArrived) {
        if (step.moment ? step.moment() : step.screen.empty() || VisibleScreen::name() == step.screen) {
            mArrived = true;
            mWaited = 0;
        } else if (++mWaited > kLayoutArrivalLimit) {
            std::printf("layout: %s: never shown (the screen is '%s')\n", name.c_str(),
                        VisibleScreen::name().c_str());
            ++layoutReports();
            ++mStep;
            mActed = false;
        }
        return;
    }
    // A screen passed on the way needs only its own slide-in before the next step.
    if (++mWaited < (step.settle > 0 ? step.settle : step.check ? kLayoutSettleFrames : kLayoutPassFrames))
        return;
    if (step.check)
        inspect(name);
    ++mStep;
    mActed = false;
}
