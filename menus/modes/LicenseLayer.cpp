/*
 * Shows the four licence categories as cards and steers between the title menu's career submenu
 * and one category's tests. Building goes once over the categories: each card reads its bundle's
 * lock, trophy and prize as they stand then, and all go into one menu with Back. A press leads
 * through pickCard to closeAndGoToLicense, which adds the tests as a child layer, slides this
 * screen out and then shows the child. showMenu is the way back: it takes that child down before
 * the cards slide in again.
 */
#include "menus/modes/LicenseLayer.h"

#include "app/shell/VisibleScreen.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/modes/LicenseSelectionLayer.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "ui/widgets/WKLWindow.h"

using platform::Log;

namespace {

constexpr vlColor3B kLicenceClassPurple{129, 20, 235};
// In design units, like the other sizes and places here; the code multiplies them by k before use.
constexpr float kLicenceCardSide = 125;
constexpr float kLicencePrizeScale = 1.2f;

// What opens categories B, A and S.
constexpr std::array<const char*, LicenseLayer::kCategories> kHints{
    nullptr, "Pass Class C\nChampionship", "Pass Class B\nChampionship", "Pass Class A\nChampionship"};

} // namespace

LicenseLayer::LicenseLayer() = default;

LicenseLayer::~LicenseLayer() = default;

LicenseLayer* LicenseLayer::layerWithParent(MainMenuLayer* parent) {
    auto* layer = newAutoreleased<LicenseLayer>();
    return layer->initWithParent(parent) ? layer : nullptr;
}

bool LicenseLayer::initWithParent(MainMenuLayer* parent) {
    if (!VLLayer::init())
        return false;
    mParentLayer = parent;
    return createLicenseMenu();
}

// The range is checked before the cast: -1 turned into std::size_t would be a huge index, not a
// missing card.
VLMenuItemSprite* LicenseLayer::card(int category) const {
    return category >= 0 && category < kCategories ? mLicButItem[static_cast<std::size_t>(category)].get()
                                                   : nullptr;
}

VLSprite* LicenseLayer::statusSprite(int category) const {
    return category >= 0 && category < kCategories ? mStatusSprite[static_cast<std::size_t>(category)].get()
                                                   : nullptr;
}

VLLabelBMFont* LicenseLayer::prizeLabel(int category) const {
    return category >= 0 && category < kCategories ? mLabelGoldPrize[static_cast<std::size_t>(category)].get()
                                                   : nullptr;
}

// Builds the card and files its item, status sprite and label under the category in three parallel
// arrays. They are indexed unchecked here, so the category must lie in 0 to kCategories - 1. Null
// means the face or the button could not be made, and fails the whole build.
VLMenuItemSprite* LicenseLayer::createCard(int category, bool tutorial) {
    const float k = ModeMenuScreen::k();
    const auto c = static_cast<std::size_t>(category);
    LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(category);
    WKLWindow* face = window({kLicenceCardSide * k, kLicenceCardSide * k}, 240, "", 4, WKLWindow::kStyleLive,
                             WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor);
    if (!face)
        return nullptr;
    // This layer owns the item and the item holds the block, so a strong reference here would keep
    // both alive for ever.
    WeakRef<LicenseLayer> weak(this);
    VLMenuItemSprite* item = button(face, [weak, category] {
        if (LicenseLayer* self = weak.get())
            self->pickCard(category);
    });
    if (!item)
        return nullptr;
    mLicButItem[c] = item;
    if (tutorial)
        tutorialLook(item, category);

    placeIn(item, frame("flag_banner_3_rows.png"), {62, 84});
    if (bundle)
        placeIn(item, frame(bundle->cardImage()), {63, 84});
    // A category without a bundle counts as locked, which also keeps the unlocked branches below
    // from using a null bundle.
    const bool locked = !bundle || bundle->isLocked();
    if (!locked)
        placeIn(item, frame("small_gold_trophy.png"), {85, 44});
    // The lock comes before any trophy; an open category without a trophy image leaves this null.
    VLSprite* status = nullptr;
    if (locked)
        status = frame("lock.png");
    else if (const auto trophy = License::getTrophyImageFor(bundle->currentTrophy()))
        status = frame(*trophy);
    mStatusSprite[c] = status;
    placeIn(item, status, {30, 34});
    // An open card gets its prize and a locked one its hint. Category 0 has no hint, so it would
    // have no label if it were locked.
    VLLabelBMFont* label = nullptr;
    if (!locked) {
        label =
            VLLabelBMFont::labelWithString(LocalizedFormat::format("%d coins", {bundle->goldPrize()}), kFont);
        placeIn(item, label, {85, 25});
    } else if (kHints[c]) {
        label = VLLabelBMFont::labelWithString(platform::Localization::localized(kHints[c]), kFont, 0,
                                               kVLTextAlignmentCenter);
        placeIn(item, label, {82, 35});
    }
    // Centred on its place, the label keeps inside the card's frame.
    if (label) {
        // Twice the distance from the label's centre to the card's right edge, less 12 for the
        // frame. An open card leaves 2 * (125 - 85) - 12 = 68 units, a locked one 2 * (125 - 82) -
        // 12 = 74.
        const float centre = (locked ? 82 : 85) * k;
        fitLabel(label, kLicencePrizeScale, 2 * (kLicenceCardSide * k - centre) - 12 * k);
    }
    mLabelGoldPrize[c] = label;
    return item;
}

bool LicenseLayer::createLicenseMenu() {
    const float k = ModeMenuScreen::k();
    const bool tutorial = ProfileSettings::sharedInstance()->currentMenuSettings().careerMenuMode == 2;
    for (int category = 0; category < kCategories; ++category)
        if (!createCard(category, tutorial))
            return false;

    mTitleWindow =
        window({180 * k, 45 * k}, 240, "Licenses Classes", 4, 0, kGreyCorners, kLicenceClassPurple);
    mBackButItem = makeBackButton(WKLWindow::kStyleLive, kLicenceClassPurple);
    if (!mTitleWindow || !mBackButItem)
        return false;
    mLicenseMenu = addCategoryMenu(mLicButItem, mTitleWindow.get(), mBackButItem.get());
    return true;
}

// The bundle is looked up again at the press, so the lock tested is the present one, not the one
// the card was drawn with. A locked card does nothing, without a sound.
void LicenseLayer::pickCard(int category) {
    LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(category);
    if (!bundle || bundle->isLocked())
        return;
    play(kSoundConfirm);
    closeAndGoToLicense(bundle, 0.4f);
}

// Reuses the child layer while there is one, otherwise builds it for the bundle. If that fails,
// showMenu puts this screen back instead of leaving the player with nothing.
void LicenseLayer::closeAndGoToLicense(LicenseBundle* bundle, float delay) {
    if (!bundle)
        return;
    setVisible(true);
    LicenseSelectionLayer* selection = mLicenseSelectionLayer.get();
    if (!selection) {
        selection = LicenseSelectionLayer::layerWithParent(this, bundle);
        if (!selection) {
            Log::error("licences: the tests of category %d cannot be shown", bundle->licenseCategory());
            showMenu();
            return;
        }
        // The member is a weak reference, so it is addChild below that keeps the new layer alive
        // beyond the autorelease pool.
        mLicenseSelectionLayer = selection;
        selection->setPosition({0, 0});
        selection->setAnchorPoint({0, 0});
        selection->fadeOutLicenseMenu();
        addChild(selection);
    }
    Log::info("licences: the tests of category %d", bundle->licenseCategory());
    // The block runs after the delay, and showMenu may have removed the tests by then; the weak
    // reference turns that into no action.
    WeakRef<LicenseSelectionLayer> weakSelection(selection);
    hideThen(delay, [weakSelection] {
        if (LicenseSelectionLayer* shown = weakSelection.get())
            shown->showMenu();
    });
}

void LicenseLayer::closeAndGoToBundle(LicenseBundle* bundle, float delay) {
    closeAndGoToLicense(bundle, delay);
}

// The block takes its own copy of the weak parent, so it needs nothing from this layer when it
// runs.
void LicenseLayer::closeAndGoToParent() {
    leaveThen([parent = mParentLayer] {
        if (MainMenuLayer* menu = parent.get())
            menu->showCampaignMenu();
    });
}

void LicenseLayer::showMenu() {
    setVisible(true);
    mTitleWindow->setVisible(true);
    mLicenseMenu->setVisible(true);
    // Removing the tests here is what makes the next opening build them afresh, for whichever
    // category is picked.
    if (LicenseSelectionLayer* selection = mLicenseSelectionLayer.get())
        selection->removeFromParentAndCleanup(true);
    mLicenseSelectionLayer = nullptr;
    mSlide.show();
    setupControllerForLayer();
    VisibleScreen::enter("licences");
    Log::info("licences: the four categories");
}

void LicenseLayer::hideMenu() {
    mSlide.hide();
}

void LicenseLayer::invisible() {
    setVisible(false);
}

void LicenseLayer::handlePress(int code) {
    pressGridOrBack(code, mBackButItem.get());
}
