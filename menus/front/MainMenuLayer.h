#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLLayer.h"
#include "menus/front/ModeMenuFactories.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RefPtr.h"
#include "story/WKLMenuProtocol.h"

#include <array>
#include <functional>

class ControlProfile;
class EventBundle;
class GkLayer;
class LicenseBundle;
class ModeMenuLayer;
class Navig2DMenuContainer;
class QVParticleSplash;
class SHRItem;
class SHRSharer;
class ShopLayer;
class VLLabelBMFont;
class VLMenu;
class VLMenuItemSprite;
class VLSprite;

// The title menu, the hub of the front end: the title entries (Career, Arcade, Extra, the profile and Game
// Center buttons), the career submenu (Licenses, Race, Shop, Training, Back), the mode menus and the shop as
// child layers made on first use, and around them the background, the logo, the decor boat firing its guns
// and the slide-out social panel. A new player is led through the tutorial by conversations and one career
// entry enabled at a time. Each entry of the scene builds a new layer, which reopens the section that the
// menu settings name (after a race, a conversation or a menu on its way back).
//
// Lengths are a phone's points, doubled on a tablet; `w` is the real window width.
class MainMenuLayer : public VLLayer, public WKLMenuProtocol {
public:
    // What is on screen.
    enum Section {
        kTitleMenu = 1,
        kCareerMenu = 2,
        kShop = 4,
        kTraining = 5,
        kLicenses = 6,
        kEventClasses = 8
    };

    // The entries, in the menu's order.
    enum Entry {
        kCareer,
        kArcade,
        kExtra,
        kLicensesEntry,
        kRace,
        kShopEntry,
        kBack,
        kTrainingEntry,
        kProfile
    };
    static constexpr int kEntryCount = 9;
    // Hidden and shown places of an entry: x is counted from the window's right edge when `fromRight`.
    struct Place {
        bool fromRight;
        CGPoint hidden;
        CGPoint shown;
    };
    static Place placeOf(Entry entry);

    static constexpr int kHighlightTag = 222;
    static constexpr int kPanelSlideTag = 223;
    static constexpr float kHighlightFade = 0.6f;
    static constexpr std::uint8_t kDimmedOpacity = 100;
    static constexpr const char* kTwitterTitle = "Check out Wakeloop on iOS!";
    static constexpr const char* kMailTitle = "Wakeloop!";
    static constexpr const char* kMailText = "Check out this awesome game! <br/><br/>  %s";
    static constexpr const char* kShareImage = "Icon-120.png";
    // The game's own mail share: the icon, the title and the store's address; autoreleased.
    [[nodiscard]] static SHRItem* mailItem();
    // The game's tweet: the icon, the title and the store's address; autoreleased.
    [[nodiscard]] static SHRItem* twitterItem();

    // The mode menus' makers, set by main before the launch.
    static void setModeMenuFactories(ModeMenuFactories factories);
    static const ModeMenuFactories& modeMenuFactories();

    MainMenuLayer();
    ~MainMenuLayer() override;

    [[nodiscard]] bool init() override;
    void onExit() override;
    void onExitTransitionDidStart() override;

    void createMainMenu();
    void prepareGkLayer();
    void setupButtonState();

    void showIntro();
    // Shows the section that the menu settings name, then resets them (but for the tutorial's).
    void showMenu() override;
    void showMenuDefault();
    void hideMenu() override;

    void launchCampaign();
    void tryToStartCampaignMenu();
    void showCampaignMenu();
    void hideCampaignMenu();
    void launchBackFromCampaign();
    void launchLicenses();
    void launchEventClass();
    void launchShop();
    void launchTraining();
    void launchArcade();
    void launchExtra();
    void launchProfile();
    // The developer's progress screen; no entry of the title menu leads there.
    void launchDebug();

    void showMenuLicense() override { showMenuLicense(nullptr); }
    void showMenuLicense(LicenseBundle* bundle);
    void showMenuEventClass() { showMenuEventClass(nullptr); }
    void showMenuEventClass(EventBundle* bundle);
    void showmMenuShop();
    void showmMenuTraining();

    void showMenuTuto();
    void launchConvo(int id);
    void onlyEnableMenuItem(VLMenuItemSprite* item);
    void enableAllMenu();
    void highlightButton(VLMenuItemSprite* item);

    // The title menu has no parent menu.
    void closeAndGoToParent() override {}
    void setupControllerForLayer() override;
    // A control event as the controller's profile delivers it.
    void handleControl(bool pressed, int code);

    // Decorations.
    void showLogoInstant();
    void showLogo();
    void hideLogo();
    void showRozaInstant();
    void showRoza();
    void hideRoza();
    void animRozaUpAndDown();
    void fireGuns();

    // The social panel.
    void createSocialWindow();
    void touchSocialPanel();
    void onTwitterButton();
    void onFacebookButton();
    void onQVButton();
    void onGiftButton();
    void onShareButton();
    void onShareTwitterButton();
    void onShareFacebookButton();
    void popTwitter();
    void popMail();
    void popFacebook();
    void doneSharing();

    int menuShowedPresently() const { return mMenuShowedPresently; }
    VLMenuItemSprite* entry(Entry which) const { return mEntries[which].get(); }
    VLMenu* mainMenu() const { return mMainMenu.get(); }
    GkLayer* gkLayer() const { return mGkLayer.get(); }
    Navig2DMenuContainer* navigation() const { return mNavigButton.get(); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    ModeMenuLayer* arcadeLayer() const { return mArcadeLayer.get(); }
    ModeMenuLayer* licenseLayer() const { return mLicenseLayer.get(); }
    ModeMenuLayer* eventClassLayer() const { return mEventClassLayer.get(); }
    ModeMenuLayer* trainingLayer() const { return mTrainingLayer.get(); }
    ShopLayer* shopLayer() const { return mShopLayer.get(); }
    VLSprite* logo() const { return mLogo.get(); }
    VLSprite* roza() const { return mRoza.get(); }
    VLSprite* flame(int which) const { return which == 1 ? mFire1.get() : mFire2.get(); }
    QVParticleSplash* waterEffects() const { return mWaterEffects.get(); }
    VLSprite* socialWindowSprite() const { return mSocialWindowSprite.get(); }
    VLMenu* socialWindow() const { return mSocialWindow.get(); }
    bool isSocialWindowOpen() const { return mIsSocialWindowOpen; }
    // The panel's three row labels (news, share, gift) and the skin note under them.
    VLLabelBMFont* socialRowLabel(int row) const { return mSocialRows[std::size_t(row)].get(); }
    VLLabelBMFont* socialLabel() const { return mSocialLabel.get(); }
    SHRSharer* sharer() const { return mSharer.get(); }
    // The shares whose end this layer heard.
    int sharesFinished() const { return mSharesFinished; }
    // The conversation the layer last started; -1 before any.
    int lastConvo() const { return mLastConvo; }
    // The last volley's flashes and pause, in seconds.
    int lastVolleyFlashes() const { return mLastVolleyFlashes; }
    int lastVolleyPause() const { return mLastVolleyPause; }

private:
    // A mode menu, made through its factory on first use and added at (0, 0); null without a factory.
    ModeMenuLayer* modeMenu(RefPtr<ModeMenuLayer>& layer, const ModeMenuFactories::Factory& factory,
                            const char* name, int z);
    // The licence or event class menu: pointed at the bundle's list, or shown; without the menu, the career
    // submenu comes back.
    template <class Bundle>
    void showBundleMenu(RefPtr<ModeMenuLayer>& layer, const ModeMenuFactories::Factory& factory,
                        const char* name, Bundle* bundle, Section section);
    // Moves an entry (or the Game Center layer) to its shown or hidden place in 0.2 s after `delay`.
    void slide(VLNode* node, CGPoint to, float delay);
    CGPoint placeFor(Entry which, bool shown) const;
    // Runs `then` after `delay` seconds, the layer's other actions stopped.
    void after(float delay, std::function<void()> then);
    // The background, logo, boat, flames and splash.
    void createDecorations();
    void share(SHRSharer* sharer);

    CGSize winSize;
    float mK = 1;
    RefPtr<VLSprite> mBack, mLogo, mRoza, mFire1, mFire2;
    RefPtr<QVParticleSplash> mWaterEffects;
    std::array<RefPtr<VLMenuItemSprite>, kEntryCount> mEntries;
    RefPtr<ModeMenuLayer> mLicenseLayer, mTrainingLayer, mEventClassLayer, mArcadeLayer;
    RefPtr<ShopLayer> mShopLayer;
    RefPtr<VLMenu> mMainMenu;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    RefPtr<VLSprite> mSocialWindowSprite;
    RefPtr<VLMenu> mSocialWindow;
    bool mIsSocialWindowOpen = false;
    // mLabelNews, mLabelShare, mLabelGift.
    std::array<RefPtr<VLLabelBMFont>, 3> mSocialRows;
    RefPtr<VLLabelBMFont> mSocialLabel;
    RefPtr<SHRSharer> mSharer;
    // The share's end is heard only while the layer is on screen: a share that finishes later reaches
    // nothing.
    platform::NotificationCenter::Subscription mShareDone;
    int mSharesFinished = 0;
    int mMenuShowedPresently = kTitleMenu;
    RefPtr<GkLayer> mGkLayer;
    int mLastConvo = -1;
    int mLastVolleyFlashes = 0;
    int mLastVolleyPause = 0;
};
