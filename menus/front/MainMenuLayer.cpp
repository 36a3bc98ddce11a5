/*
 * Runs the title screen as one layer whose buttons are made once and then slid in and out of view.
 * init builds them and queues showMenu, which reads the stored menu settings and opens the title
 * menu, a submenu or the next tutorial step. Moving between menus takes two steps: a hide method
 * starts the slides, and after() calls the matching show method a little later. The arcade,
 * licence, event class, training and shop menus are child layers kept in members for reuse.
 * showMenuDefault and showCampaignMenu rebuild the controller navigation for their own buttons.
 */
#include "menus/front/MainMenuLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GkLayer.h"
#include "app/shell/RootViewController.h"
#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/Event.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/ModeMenuLayer.h"
#include "menus/front/SceneDebugMenu.h"
#include "menus/front/SceneOptions.h"
#include "menus/front/SceneProfile.h"
#include "menus/front/ShopLayer.h"
#include "platform/core/Log.h"
#include "race/course/QVParticleSplash.h"
#include "sharing/screens/SHRSharer.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "story/StoryCoordinator.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

using platform::Log;

namespace {

constexpr int kSound = 36;
// Back plays the same press sound as the other entries, at a lower pitch.
constexpr float kBackPitch = 0.7f;
constexpr float kSlide = 0.2f;
constexpr CGSize kButtonSize{132, 45};
constexpr int kButtonStyle = 40;
constexpr vlColor3B kCareerCorner{226, 219, 24};
constexpr std::uint8_t kLockedGrey = 110;
// The padlock's centre from the locked Arcade's left edge: at 18 its shackle would run into the "A" of the
// centred label, so it stands on the face's bottom-left corner, its right edge two points short of the label.
constexpr float kPadlockX = 10;

// Conversations of the tutorial.
constexpr int kConvoWelcome = 0;
constexpr int kConvoIntroRace = 1;
constexpr int kConvoLicenses = 3;
constexpr int kConvoAfterLicense = 7;
constexpr int kConvoArcade = 12;
constexpr int kConvoBoatBought = 18;
constexpr int kConvoFirstEvent = 19;

// When coloured is false the centre is ignored and the window's default colours are used. For
// kProfile the label is not a text but the picture file handed to frameButton.
struct EntryLook {
    const char* label;
    bool coloured;
    vlColor3B centre;
};

// Indexed by the Entry value, like mEntries and the table of actions in createMainMenu. An entry
// added or moved in the enum has to be added or moved in these tables too.
constexpr std::array<EntryLook, MainMenuLayer::kEntryCount> kLooks{{
    {"Career", false, {}},
    {"Arcade", false, {}},
    {"Extra", false, {}},
    {"Licenses", false, {}},
    {"Race", true, {29, 20, 230}},
    {"Shop", true, {45, 110, 235}},
    {"Back", false, {}},
    {"Training", true, {25, 182, 205}},
    {"saveIcon.png", false, {}},
}};

// Shared by all layers of this class. As a static inside a function it is built at first use, so
// it can be filled before any menu exists and whatever order other statics are built in.
ModeMenuFactories& factories() {
    static ModeMenuFactories installed;
    return installed;
}

// With no story coordinator every conversation counts as not yet done, which keeps Arcade locked
// and the tutorial at its early steps.
bool isDone(int convo) {
    const StoryCoordinator* story = StoryCoordinator::current();
    return story && story->hasDoneConvo(convo);
}

// A category without a bundle counts as not completed, so missing data locks entries rather than
// opening them.
bool licenseCategoryCompleted(int category) {
    const LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(category);
    return bundle && bundle->isCompleted();
}

void playPress(float pitch = 1.0f) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, kSound, false);
}

} // namespace

// Places are phone points, first the hidden one and then the shown one. The title entries change
// only in y and come up from below the screen. The career entries change only in x, coming in from
// the right edge, and Back comes in from the left.
MainMenuLayer::Place MainMenuLayer::placeOf(Entry entry) {
    switch (entry) {
    case kCareer:
        return {true, {-70, -90}, {-70, 160}};
    case kArcade:
        return {true, {-70, -150}, {-70, 100}};
    case kExtra:
        return {true, {-70, -210}, {-70, 40}};
    case kProfile:
        // Its picture 3 points clear of the screen's bottom edge, which cut it at 18.
        return {true, {-170, -40}, {-170, 21}};
    case kLicensesEntry:
        return {true, {70, 220}, {-70, 220}};
    case kRace:
        return {true, {70, 160}, {-70, 160}};
    case kShopEntry:
        return {true, {70, 100}, {-70, 100}};
    case kTrainingEntry:
        return {true, {70, 40}, {-70, 40}};
    case kBack:
        return {false, {-70, 40}, {70, 40}};
    }
    return {};
}

// Has to be called before a layer is initialised, because init asks for the arcade factory at
// once. The licence, event class and training factories are looked up when their menu is opened.
void MainMenuLayer::setModeMenuFactories(ModeMenuFactories installed) {
    factories() = std::move(installed);
}

const ModeMenuFactories& MainMenuLayer::modeMenuFactories() {
    return factories();
}

MainMenuLayer::MainMenuLayer() = default;

MainMenuLayer::~MainMenuLayer() = default;

bool MainMenuLayer::init() {
    if (!VLLayer::init())
        return false;
    setTouchEnabled(true);
    // mK and winSize come first because every place set below is computed from them.
    mK = MenuButtons::deviceFactor();
    winSize = VLDirector::sharedDirector()->winSize();
    // The arcade menu is made up front, while the others wait for their first opening. If no
    // factory is installed the member stays null, and launchArcade reports it when the entry is
    // pressed.
    modeMenu(mArcadeLayer, factories().arcade, "arcade", 1);
    createMainMenu();
    showIntro();
    createDecorations();
    createSocialWindow();
    return true;
}

// For an entry measured from the right the screen's width is added after scaling. On a screen 480
// wide with mK at 1, Career is shown at 480 - 70 = 410, 160 and hidden at 410, -90.
CGPoint MainMenuLayer::placeFor(Entry which, bool shown) const {
    const Place place = placeOf(which);
    const CGPoint p = shown ? place.shown : place.hidden;
    return {(place.fromRight ? winSize.width : 0) + p.x * mK, p.y * mK};
}

void MainMenuLayer::createMainMenu() {
    winSize = VLDirector::sharedDirector()->winSize();
    WeakRef<MainMenuLayer> weak(this);
    // Builds a press handler that plays the sound and then calls the given method. It holds the
    // layer weakly, so a press that outlives the layer ends after the sound.
    const auto call = [weak](void (MainMenuLayer::*then)(), float pitch = 1.0f) {
        return [weak, then, pitch] {
            playPress(pitch);
            if (MainMenuLayer* self = weak.get())
                (self->*then)();
        };
    };
    // In the order of the Entry values, since the loop below picks the action by the same index as
    // the look.
    std::array<MenuButtons::Action, kEntryCount> actions{
        call(&MainMenuLayer::launchCampaign),
        call(&MainMenuLayer::launchArcade),
        call(&MainMenuLayer::launchExtra),
        [weak] {
            playPress();
            MainMenuLayer* self = weak.get();
            if (!self)
                return;
            // The licences are introduced once, before their menu first opens.
            if (!isDone(kConvoLicenses)) {
                // The conversation opens at once, while the entries are still sliding out. The
                // other branch needs no hide of its own because launchLicenses does it.
                self->hideCampaignMenu();
                self->launchConvo(kConvoLicenses);
            } else {
                self->launchLicenses();
            }
        },
        call(&MainMenuLayer::launchEventClass),
        call(&MainMenuLayer::launchShop),
        call(&MainMenuLayer::launchBackFromCampaign, kBackPitch),
        call(&MainMenuLayer::launchTraining),
        call(&MainMenuLayer::launchProfile),
    };
    for (int i = 0; i < kEntryCount; ++i) {
        const EntryLook& look = kLooks[static_cast<std::size_t>(i)];
        VLMenuItemSprite* item =
            i == kProfile
                ? MenuButtons::frameButton(look.label, std::move(actions[static_cast<std::size_t>(i)]))
                : MenuButtons::textButton(look.label, kButtonSize, kButtonStyle,
                                          look.coloured ? kCareerCorner : WKLWindow::kDefaultCornerColor,
                                          look.coloured ? look.centre : WKLWindow::kDefaultCenterColor,
                                          std::move(actions[static_cast<std::size_t>(i)]));
        if (!item) {
            Log::error("main menu: the entry %s cannot be made", look.label);
            // The slot in mEntries stays null. slide() and the methods that enable or dim entries
            // skip null ones, so the rest of the menu works without it.
            continue;
        }
        // Entries start at their hidden place and come into view when a show method slides them.
        item->setPosition(placeFor(static_cast<Entry>(i), false));
        mEntries[static_cast<std::size_t>(i)] = item;
    }

    // Arcade's locked look: its face flipped and greyed, with the padlock on it.
    if (VLMenuItemSprite* arcade = mEntries[kArcade].get()) {
        auto* face = dynamic_cast<VLSprite*>(arcade->normalImage());
        if (!face || !face->texture())
            Log::error("main menu: Arcade's face is no picture; it shows no locked look");
        // A second sprite on the same texture. The flip and the grey are set on this sprite, so
        // the normal face keeps its look.
        if (VLSprite* locked =
                face && face->texture() ? VLSprite::spriteWithTexture(face->texture()) : nullptr) {
            locked->setFlipY(true);
            locked->setColor({kLockedGrey, kLockedGrey, kLockedGrey});
            if (VLSprite* lock = VLSprite::spriteWithSpriteFrameName("lock.png")) {
                // The height term puts the padlock's lower edge 2 * mK above the face's bottom. A
                // lock 20 high with mK at 1 has its centre at 12 and reaches from 2 to 22.
                lock->setPosition({kPadlockX * mK, lock->contentSize().height / 2 + 2 * mK});
                locked->addChild(lock);
            }
            // Shown while the entry is disabled, which setupButtonState decides at the end of this
            // method.
            arcade->setDisabledImage(locked);
        }
    }

    mMainMenu = VLMenu::node();
    for (const Entry which :
         {kCareer, kArcade, kExtra, kLicensesEntry, kRace, kShopEntry, kBack, kTrainingEntry, kProfile})
        if (VLMenuItemSprite* item = mEntries[which].get())
            mMainMenu->addChild(item);
    // At the origin, the entries' coordinates are the layer's own, as placeFor computes them.
    // Depth 2 draws the entries above the arcade menu at 1 and the decorations and other mode
    // menus at 0 or below.
    mMainMenu->setPosition({0, 0});
    addChild(mMainMenu.get(), 2);
    prepareGkLayer();
    setupButtonState();
}

// The Game Center button is optional. On failure mGkLayer stays null and slide() ignores it. It
// starts 40 * mK below the screen's bottom, the place hideMenu returns it to.
void MainMenuLayer::prepareGkLayer() {
    auto* layer = newAutoreleased<GkLayer>();
    if (!layer->init()) {
        Log::error("main menu: no Game Center button");
        return;
    }
    mGkLayer = layer;
    layer->setPosition({winSize.width - 220 * mK, -40 * mK});
    addChild(layer, 2);
}

void MainMenuLayer::setupButtonState() {
    VLMenuItemSprite* arcade = mEntries[kArcade].get();
    if (!arcade)
        return;
    // Two conditions have to hold: the arcade conversation has been held and licence category 0 is
    // complete. Either one missing leaves the entry disabled with its locked look.
    const bool open = isDone(kConvoArcade) && licenseCategoryCompleted(0);
    arcade->setIsEnabled(open);
}

void MainMenuLayer::showIntro() {
    showLogoInstant();
    showRozaInstant();
    // init still has the decorations and the social panel to make when this is queued. The delay
    // lets showMenu run after them, so that showMenuDefault finds the panel, the logo and the
    // boat.
    after(0.4f, [this] { showMenu(); });
}

// Keeps one pending step at a time. stopAllActions drops a step queued earlier, so after two quick
// presses just the later one is carried out. It acts on the layer's own actions, so slides running
// on the buttons go on.
void MainMenuLayer::after(float delay, std::function<void()> then) {
    stopAllActions();
    runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(delay),
                                    VLCallBlock::actionWithBlock(std::move(then))));
}

// The single place where the stored menu settings are turned into a menu. It is reached after the
// intro and again from tryToStartCampaignMenu.
void MainMenuLayer::showMenu() {
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    const MenuSettings settings = profile->currentMenuSettings();
    const MenuSettings::Menu menu = settings.menuToShow();
    Log::info("main menu: menu settings (%d, %d)", settings.careerMenuMode, settings.sectionToLoad);
    // The tutorial leaves before takeMenuToShow is called, because showMenuTuto stores or resets
    // the settings itself, depending on the step.
    if (menu == MenuSettings::Menu::Tutorial) {
        showMenuTuto();
        return;
    }
    // The race settings' licence and event, read before the settings are reset.
    const GameSettings race = profile->currentGameSettings();
    profile->takeMenuToShow();
    switch (menu) {
    case MenuSettings::Menu::LicenseMenu: {
        License* license = race.license.get();
        // A missing licence and a licence without a bundle end the same way: an error is logged
        // and the title menu opens, so the player is never left with an empty screen. The event
        // class case below works alike.
        LicenseBundle* bundle = license ? license->licenseBundle() : nullptr;
        if (!bundle) {
            Log::error("main menu: the licence menu was asked for with no licence in the race settings");
            showMenuDefault();
            return;
        }
        showMenuLicense(bundle);
        return;
    }
    case MenuSettings::Menu::TrainingMenu:
        showmMenuTraining();
        return;
    case MenuSettings::Menu::Shop:
        showmMenuShop();
        return;
    case MenuSettings::Menu::EventClassMenu: {
        Event* event = race.event.get();
        EventBundle* bundle = event ? event->eventBundle() : nullptr;
        if (!bundle) {
            Log::error("main menu: the event classes were asked for with no event in the race settings");
            showMenuDefault();
            return;
        }
        showMenuEventClass(bundle);
        return;
    }
    // Tutorial has already returned above and is listed here to complete the switch.
    case MenuSettings::Menu::Tutorial:
    case MenuSettings::Menu::DefaultMenu:
        break;
    }
    showMenuDefault();
}

// Stops everything running on the node, including an earlier slide and the highlight pulse, then
// waits for the delay and moves for 0.2 seconds. Since it kills the pulse, a highlight must be
// started after the slide and not before. A null node is ignored, so callers pass entries without
// checking them.
void MainMenuLayer::slide(VLNode* node, CGPoint to, float delay) {
    if (!node)
        return;
    node->stopAllActions();
    node->runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(delay),
                                          VLMoveTo::actionWithDuration(kSlide, to)));
}

void MainMenuLayer::showMenuDefault() {
    ProfileSettings::sharedInstance()->resetMenuSettings();
    mMainMenu->setVisible(true);
    // The delays stagger the entries: Career starts at once, Arcade after 0.1 seconds and Extra
    // after 0.2, so the last one stands at 0.4. hideMenu runs the order backwards in the same
    // time.
    slide(mEntries[kExtra].get(), placeFor(kExtra, true), 0.2f);
    slide(mEntries[kArcade].get(), placeFor(kArcade, true), 0.1f);
    slide(mEntries[kCareer].get(), placeFor(kCareer, true), 0);
    slide(mEntries[kProfile].get(), placeFor(kProfile, true), 0);
    // The Game Center button's disc (51 points across) 3 points clear of the screen's bottom edge, level with
    // the profile button's foot: at 18 the edge cut its lower part off.
    slide(mGkLayer.get(), {winSize.width - 220 * mK, 29 * mK}, 0);
    if (mSocialWindowSprite) {
        // Stops a fade-out left over from hideMenu, which would otherwise work against this one.
        mSocialWindowSprite->stopAllActions();
        mSocialWindowSprite->runAction(VLFadeTo::actionWithDuration(0.1f, 255));
    }
    showLogo();
    showRoza();
    // A fresh container replaces the career submenu's. It holds the three main entries from top to
    // bottom; the profile and Game Center buttons are left out of it.
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    mNavigButton->initWithSize({1, 3}, true);
    const std::array<VLNode*, 3> items{mEntries[kCareer].get(), mEntries[kArcade].get(),
                                       mEntries[kExtra].get()};
    mNavigButton->populateContainer(items);
    // Must follow the new container, because the control profile is installed with the current
    // mNavigButton.
    setupControllerForLayer();
    // handleControl reads this to decide whether the back control does anything.
    mMenuShowedPresently = kTitleMenu;
    const VLMenuItemSprite* arcade = mEntries[kArcade].get();
    VisibleScreen::enter("title");
    Log::info("main menu: the title menu, Arcade %s", arcade && arcade->isEnabled() ? "open" : "locked");
}

void MainMenuLayer::hideMenu() {
    slide(mEntries[kCareer].get(), placeFor(kCareer, false), 0.2f);
    slide(mEntries[kArcade].get(), placeFor(kArcade, false), 0.1f);
    slide(mEntries[kExtra].get(), placeFor(kExtra, false), 0);
    slide(mEntries[kProfile].get(), placeFor(kProfile, false), 0);
    slide(mGkLayer.get(), {winSize.width - 220 * mK, -40 * mK}, 0);
    if (mSocialWindowSprite) {
        mSocialWindowSprite->stopAllActions();
        // The panel is faded and not closed, so one left open is open again when the title menu
        // returns.
        mSocialWindowSprite->runAction(VLFadeTo::actionWithDuration(0.1f, 0));
    }
    hideLogo();
    hideRoza();
}

void MainMenuLayer::launchCampaign() {
    hideMenu();
    // The last entry is gone after 0.4 seconds, so the 0.6 leaves a short gap before the career
    // entries come in.
    after(0.6f, [this] { tryToStartCampaignMenu(); });
}

void MainMenuLayer::tryToStartCampaignMenu() {
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    if (profile->isTutoOver()) {
        showCampaignMenu();
        return;
    }
    // Stores the same pair as the unfinished steps of showMenuTuto, and leaves it to showMenu to
    // choose the menu from it.
    profile->setMenuSettings(2, 0);
    showMenu();
}

void MainMenuLayer::showCampaignMenu() {
    for (const Entry which : {kLicensesEntry, kRace, kShopEntry}) {
        VLMenuItemSprite* item = mEntries[which].get();
        if (!item)
            continue;
        // Looked up before the actions are stopped, as the tag is gone afterwards. A pulse cut off
        // halfway would leave the entry partly transparent, so it is made opaque. An entry without
        // a pulse keeps its opacity, because onlyEnableMenuItem may have dimmed it on purpose.
        // Training is not in the list since it is never highlighted.
        const bool highlighted = item->getActionByTag(kHighlightTag) != nullptr;
        item->stopAllActions();
        if (highlighted)
            item->setOpacity(255);
    }
    // Here the top entry comes last: Licenses starts after 0.3 seconds and stands at 0.5, while
    // Training and Back start at once.
    slide(mEntries[kLicensesEntry].get(), placeFor(kLicensesEntry, true), 0.3f);
    slide(mEntries[kRace].get(), placeFor(kRace, true), 0.2f);
    slide(mEntries[kShopEntry].get(), placeFor(kShopEntry, true), 0.1f);
    slide(mEntries[kTrainingEntry].get(), placeFor(kTrainingEntry, true), 0);
    slide(mEntries[kBack].get(), placeFor(kBack, true), 0);
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // One column of five, in the order of the items below. Back is part of it, so a controller can
    // reach it by moving down as well as by its back control.
    mNavigButton->initWithSize({1, 5}, true);
    const std::array<VLNode*, 5> items{mEntries[kLicensesEntry].get(), mEntries[kRace].get(),
                                       mEntries[kShopEntry].get(), mEntries[kTrainingEntry].get(),
                                       mEntries[kBack].get()};
    mNavigButton->populateContainer(items);
    setupControllerForLayer();
    mMenuShowedPresently = kCareerMenu;
    VisibleScreen::enter("career");
    Log::info("main menu: the career submenu");
}

void MainMenuLayer::hideCampaignMenu() {
    slide(mEntries[kLicensesEntry].get(), placeFor(kLicensesEntry, false), 0.3f);
    slide(mEntries[kRace].get(), placeFor(kRace, false), 0.2f);
    slide(mEntries[kShopEntry].get(), placeFor(kShopEntry, false), 0.1f);
    slide(mEntries[kTrainingEntry].get(), placeFor(kTrainingEntry, false), 0);
    slide(mEntries[kBack].get(), placeFor(kBack, false), 0);
}

void MainMenuLayer::launchBackFromCampaign() {
    hideCampaignMenu();
    // The wait runs on the layer and the slides on the entries, so a slide that has not ended by
    // then still finishes while the title menu comes in.
    after(0.4f, [this] { showMenuDefault(); });
}

void MainMenuLayer::launchLicenses() {
    hideCampaignMenu();
    // A null bundle opens the licence menu at its start. showMenu passes a bundle instead, to
    // return to the category of the last licence.
    after(0.4f, [this] { showMenuLicense(nullptr); });
}

void MainMenuLayer::launchEventClass() {
    hideCampaignMenu();
    after(0.6f, [this] { showMenuEventClass(nullptr); });
}

void MainMenuLayer::launchShop() {
    hideCampaignMenu();
    after(0.6f, [this] { showmMenuShop(); });
}

void MainMenuLayer::launchTraining() {
    hideCampaignMenu();
    after(0.6f, [this] { showmMenuTraining(); });
}

void MainMenuLayer::launchArcade() {
    hideMenu();
    after(0.4f, [this] {
        if (ModeMenuLayer* arcade = mArcadeLayer.get()) {
            arcade->showMenu();
            return;
        }
        Log::error("main menu: no arcade menu is installed");
        // The title entries have already been hidden, so they are brought back rather than leaving
        // the screen without a menu.
        showMenuDefault();
    });
}

void MainMenuLayer::launchExtra() {
    // Nothing is hidden beforehand, since the whole scene is replaced. If the new scene cannot be
    // made, the title menu simply stays.
    if (VLScene* options = SceneOptions::scene())
        VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(0.4f, options));
}

void MainMenuLayer::launchProfile() {
    if (VLScene* profile = SceneProfile::scene())
        VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(0.5f, profile));
}

void MainMenuLayer::launchDebug() {
    if (VLScene* debug = SceneDebugMenu::scene())
        VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(0.4f, debug));
}

// Returns the menu held in the given member, making it on first use. The result is null when no
// factory is installed or the factory fails. In both cases the member stays empty, so the next
// call tries again, and callers have to handle null.
ModeMenuLayer* MainMenuLayer::modeMenu(RefPtr<ModeMenuLayer>& layer,
                                       const ModeMenuFactories::Factory& factory, const char* name, int z) {
    if (layer)
        return layer.get();
    if (!factory)
        return nullptr;
    ModeMenuLayer* made = factory(this);
    if (!made) {
        Log::error("main menu: the %s menu cannot be made", name);
        return nullptr;
    }
    layer = made;
    made->setPosition({0, 0});
    made->setAnchorPoint({0, 0});
    addChild(made, z);
    return made;
}

// Shared by the licence and event class menus. The bundle's type selects which closeAndGoToBundle
// is called, so ModeMenuLayer has to accept both kinds.
template <class Bundle>
void MainMenuLayer::showBundleMenu(RefPtr<ModeMenuLayer>& layer, const ModeMenuFactories::Factory& factory,
                                   const char* name, Bundle* bundle, Section section) {
    ModeMenuLayer* menu = modeMenu(layer, factory, name, 0);
    if (!menu) {
        Log::error("main menu: no %s menu is installed", name);
        // The career entries were slid out before this was called, so without a menu to show they
        // are slid back in.
        showCampaignMenu();
        return;
    }
    if (bundle)
        menu->closeAndGoToBundle(bundle, 0);
    else
        menu->showMenu();
    mMenuShowedPresently = section;
}

void MainMenuLayer::showMenuLicense(LicenseBundle* bundle) {
    showBundleMenu(mLicenseLayer, factories().licenses, "licence", bundle, kLicenses);
}

void MainMenuLayer::showMenuEventClass(EventBundle* bundle) {
    showBundleMenu(mEventClassLayer, factories().eventClasses, "event class", bundle, kEventClasses);
}

void MainMenuLayer::showmMenuShop() {
    // Made at the first opening and kept. A failed attempt leaves the member null, so the next
    // press tries again.
    if (!mShopLayer) {
        mShopLayer = ShopLayer::layerWithParent(this);
        if (!mShopLayer) {
            Log::error("main menu: the shop cannot be made");
            showCampaignMenu();
            return;
        }
        mShopLayer->setPosition({0, 0});
        mShopLayer->setAnchorPoint({0, 0});
        addChild(mShopLayer.get());
    }
    mShopLayer->showMenu();
    mMenuShowedPresently = kShop;
    VisibleScreen::enter("shop");
    Log::info("main menu: the shop");
}

void MainMenuLayer::showmMenuTraining() {
    // Has to be read before modeMenu, which fills the member. Only a menu kept from an earlier
    // visit is refreshed; one just made is shown as it is.
    const bool existed = mTrainingLayer != nullptr;
    ModeMenuLayer* training = modeMenu(mTrainingLayer, factories().training, "training", 0);
    if (!training) {
        Log::error("main menu: no training menu is installed");
        showCampaignMenu();
        return;
    }
    if (existed)
        training->refreshMenu();
    training->showMenu();
    training->setVisible(true);
    mMenuShowedPresently = kTraining;
}

// Walks through the tutorial by looking for the first step not yet done. Before licence category 0
// is complete these are conversations 0 and 1, then Licenses as the one open entry. After it come
// conversation 7, the shop until conversation 18 is done, conversation 12, and Race until
// conversation 19 is done. When nothing is left the tutorial is marked as over. Progress is read
// afresh from the story and the licences on each call, so no step counter is kept.
void MainMenuLayer::showMenuTuto() {
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    if (!licenseCategoryCompleted(0)) {
        profile->setMenuSettings(2, 0);
        if (!isDone(kConvoWelcome)) {
            launchConvo(kConvoWelcome);
        } else if (!isDone(kConvoIntroRace)) {
            launchConvo(kConvoIntroRace);
        } else {
            showCampaignMenu();
            // The order matters here and in the two steps like it below: showCampaignMenu stops
            // the actions on the entries, so a pulse started before it would be lost.
            onlyEnableMenuItem(mEntries[kLicensesEntry].get());
        }
        return;
    }
    if (!isDone(kConvoAfterLicense)) {
        profile->setMenuSettings(2, 0);
        launchConvo(kConvoAfterLicense);
    } else if (!isDone(kConvoBoatBought)) {
        profile->setMenuSettings(2, 0);
        showCampaignMenu();
        onlyEnableMenuItem(mEntries[kShopEntry].get());
    } else if (!isDone(kConvoArcade)) {
        profile->setMenuSettings(2, 0);
        launchConvo(kConvoArcade);
    } else if (!isDone(kConvoFirstEvent)) {
        profile->setMenuSettings(2, 0);
        showCampaignMenu();
        onlyEnableMenuItem(mEntries[kRace].get());
    } else {
        // Undoes the dimming of the earlier steps before the submenu is shown, since
        // showCampaignMenu neither enables entries nor brightens those without a pulse.
        enableAllMenu();
        profile->setIsTutoOver(true);
        showCampaignMenu();
        profile->resetMenuSettings();
    }
}

// Back is not in the list, so the player can still leave the submenu during the tutorial. With a
// null item the four entries stay dimmed and disabled.
void MainMenuLayer::onlyEnableMenuItem(VLMenuItemSprite* item) {
    for (const Entry which : {kLicensesEntry, kTrainingEntry, kRace, kShopEntry})
        if (VLMenuItemSprite* entry = mEntries[which].get()) {
            entry->setOpacity(kDimmedOpacity);
            entry->setIsEnabled(false);
        }
    if (!item)
        return;
    item->setOpacity(255);
    item->setIsEnabled(true);
    highlightButton(item);
}

void MainMenuLayer::highlightButton(VLMenuItemSprite* item) {
    if (!item)
        return;
    // Without this a second call would put two pulses on the same entry.
    item->stopActionByTag(kHighlightTag);
    // Two fade-ins and no fade-out: the entry ramps up from transparent again and again.
    auto* pulse = static_cast<VLActionInterval*>(VLSequence::actionOne(
        VLFadeIn::actionWithDuration(kHighlightFade), VLFadeIn::actionWithDuration(kHighlightFade)));
    // The tag goes on the endless action, as that is the one running on the entry.
    // showCampaignMenu finds the highlight by it.
    VLAction* forever = VLRepeatForever::actionWithAction(pulse);
    forever->setTag(kHighlightTag);
    item->runAction(forever);
}

void MainMenuLayer::enableAllMenu() {
    // A pulse still running would overwrite the opacity set below on its next frame.
    if (VLMenuItemSprite* shop = mEntries[kShopEntry].get())
        shop->stopAllActions();
    for (const Entry which : {kLicensesEntry, kTrainingEntry, kRace, kShopEntry})
        if (VLMenuItemSprite* entry = mEntries[which].get()) {
            entry->setOpacity(255);
            entry->setIsEnabled(true);
        }
}

// A conversation without a window changes nothing, and mLastConvo keeps its old value. Otherwise
// the window is placed and added to this layer before it is started.
void MainMenuLayer::launchConvo(int id) {
    ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, this);
    if (!conversation) {
        Log::error("main menu: conversation %d has no window; the menu stays as it is", id);
        return;
    }
    Log::info("main menu: conversation %d", id);
    mLastConvo = id;
    conversation->setPosition({0, 0});
    addChild(conversation);
    conversation->startConvo();
}

// Called each time mNavigButton is replaced, so that the profile works on the buttons now in view.
// The handler holds the layer weakly and does nothing once it is gone.
void MainMenuLayer::setupControllerForLayer() {
    WeakRef<MainMenuLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [weak](bool pressed, int code) {
                                                    if (MainMenuLayer* self = weak.get())
                                                        self->handleControl(pressed, code);
                                                });
}

void MainMenuLayer::handleControl(bool pressed, int code) {
    if (!pressed)
        return;
    // The back control is handled here and not passed on to the container. In the career submenu
    // it presses the Back entry, with the same sound and slide as a touch; in the other menus it
    // has no effect.
    if (ControlEvent::isBack(code)) {
        if (mMenuShowedPresently == kCareerMenu)
            Navig2DMenuContainer::pressItem(mEntries[kBack].get());
        return;
    }
    if (mNavigButton)
        mNavigButton->pressControl(code);
}

void MainMenuLayer::onExitTransitionDidStart() {
    // Removed when the transition starts and not when it ends, so a controller cannot press
    // entries of a scene that is fading out. The profile is needed for the removal, so the member
    // is cleared afterwards.
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayer::onExitTransitionDidStart();
}

void MainMenuLayer::onExit() {
    // Ends the observation of a share still running, so a finish notice that arrives later no
    // longer reaches doneSharing.
    mShareDone.reset();
    VLLayer::onExit();
}
