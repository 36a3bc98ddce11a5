/*
 * Lets the player choose one test of a licence category and race it. Building makes the windows
 * first, then the cards, then restores the stored selection, which fills those windows. A chosen
 * card goes through setDescriptionWindowForLicense, which sets the current test, its texts, medal
 * times and boat, notes its id in the record and refreshes Start. startLicense reads that same
 * current test, saves the record, passes the race settings to the profile and starts the race.
 */
#include "menus/modes/LicenseSelectionLayer.h"

#include "app/shell/VisibleScreen.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLSprite.h"
#include "menus/modes/LicenseLayer.h"
#include "menus/modes/VLMenuItemLicense.h"
#include "platform/core/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>
#include <array>

using platform::Log;

namespace {

constexpr vlColor3B kLicencePurple{129, 20, 235};
constexpr float kMedalScale = 1.2f;
// The description's text keeps above the medals.
constexpr float kLicenceDescriptionRoom = 44;
// The gap a medal time keeps to the medal after it.
constexpr float kMedalGap = 3;

// Guns are on for the tests that shoot targets.
bool testShoots(const License* license) {
    return license->licenseType() == 4 || license->licenseType() == 7;
}

} // namespace

// A category without tests is logged but does not fail: the screen comes up with no strip and no
// selection. A strip that cannot be built does fail.
bool LicenseSelectionLayer::initWithParent(LicenseLayer* parent, LicenseBundle* bundle) {
    if (!beginBuild() || !bundle)
        return false;
    mCurLicenseBundle = bundle;
    mParentScreen = parent;
    if (!createLicenseSelectionMenu())
        return false;
    std::vector<VLMenuItem*> cards = buildArrayFor(bundle);
    if (cards.empty())
        Log::error("licences: category %d has no tests", bundle->licenseCategory());
    else if (!buildStrip(cards))
        return false;
    loadWith(cards);
    // Choosing a card refreshes Start too, but with no cards loadWith returns before choosing one,
    // so the button's state is set here.
    refreshStart();
    const std::array<VLNode*, 3> items{mBidon.get(), mBackButItem.get(), mStartButItem.get()};
    createNavig(items, 1, 3);
    return true;
}

LicenseSelectionLayer::LicenseSelectionLayer() : CardStripScreen(kRecordName) {}

LicenseSelectionLayer::~LicenseSelectionLayer() = default;

bool LicenseSelectionLayer::createLicenseSelectionMenu() {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    if (!buildFrame({WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor, kLicencePurple,
                     WKLWindow::kStyleHeader, win.height - 140 * k, 80}))
        return false;
    mTitleWindow = window({180 * k, 45 * k}, 240, "License Selection", 4, 0, kGreyCorners, kLicencePurple);
    // An item with an empty picture that is left out of the selection menu. It is what stripRow
    // returns, giving the card strip a place among the navigation items beside Back and Start.
    mBidon = VLMenuItemSprite::itemWithNormalSprite(VLSprite::node(), nullptr);
    if (!mTitleWindow || !mBidon)
        return false;
    // Anchored at its top edge, the 45-unit title has its bottom 105 - 45 = 60 units above the
    // screen at the first position below, so it is wholly out of sight; at the second its top is 5
    // units inside.
    mTitleWindow->setAnchorPoint({0.5f, 1});
    addChild(mTitleWindow.get());
    mSlide.add({mTitleWindow,
                {win.width / 2, win.height + 105 * k},
                {win.width / 2, win.height - 5 * k},
                0.3f,
                0.3f});

    // The medals and their times.
    WKLWindow* description = mDescriptionWindow.get();
    std::size_t placed = 0;
    // Places a medal and makes the empty label for its time. The slot in mMedals follows the order
    // of the calls, and medal() in the header counts on gold, silver, bronze being 0, 1, 2. The
    // slot advances even when the picture is missing, so the later medals keep their places.
    const auto medal = [&](const char* picture, CGPoint icon, CGPoint text) {
        mMedals[placed] = frame(picture);
        if (VLSprite* sprite = mMedals[placed++].get()) {
            sprite->setPosition({icon.x * k, icon.y * k});
            description->addChild(sprite);
        }
        // A time reads from just right of its medal.
        VLLabelBMFont* time = makeLabel("", kSmallFont, {text.x * k, text.y * k}, description);
        if (time) {
            time->setAnchorPoint({0, 0.5f});
            time->setScale(kMedalScale);
        }
        return time;
    };
    mLabelDescriptionTimeGold = medal("small_gold_trophy.png", {25, 24}, {36, 25});
    mLabelDescriptionTimeSilver = medal("small_silver_trophy.png", {97, 24}, {108, 25});
    mLabelDescriptionTimeBronze = medal("small_bronze_trophy.png", {165, 24}, {176, 25});

    mSelectionMenu = VLMenu::menuWithItems({mStartButItem.get(), mBackButItem.get(), rozaItem.get()});
    mSelectionMenu->setPosition({0, 0});
    addChild(mSelectionMenu.get());
    // The time labels are required because choosing a card writes to them unchecked; a missing
    // medal picture is tolerated.
    return mLabelDescriptionTimeGold && mLabelDescriptionTimeSilver && mLabelDescriptionTimeBronze;
}

std::vector<VLMenuItem*> LicenseSelectionLayer::buildArrayFor(LicenseBundle* bundle) {
    // A test opens once the one before it has a trophy.
    unlockAfterTrophies(bundle->licenses(),
                        [bundle](const License* license) { return bundle->getNextLicenseFrom(license); });
    // The cards come after the unlocking, since createMenuItemFor reads each test's lock to decide
    // between a badge and a result.
    return cardsOf(bundle->licenses(), mCards,
                   [this](License* license) { return createMenuItemFor(license); });
}

// Makes the card in one of two looks: a plain badge, or the trophy and best time. Null when the
// face, its resting picture or the item cannot be made.
VLMenuItemLicense* LicenseSelectionLayer::createMenuItemFor(License* license) {
    const float k = ModeMenuScreen::k();
    WKLWindow* face =
        window({130 * k, 80 * k}, 240, license->name(), 1, WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
               WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor);
    VLSprite* normal = restingFace(face);
    VLMenuItemLicense* card =
        normal ? VLMenuItemLicense::itemWithLicense(license, normal, face, cardBlock()) : nullptr;
    if (!card)
        return nullptr;
    // A test run shows its trophy and best time.
    if (license->isLocked() || license->timeBest() < 0) {
        // A negative best time stands for a test never run, so such a card gets a badge and no
        // time, as a locked one does.
        placePlainBadge(card, license->isLocked());
        return card;
    }
    if (const auto trophy = license->getTrophyImage())
        placeIn(card, frame(*trophy), {32, 29});
    VLLabelBMFont* best = VLLabelBMFont::labelWithString(
        LocalizedFormat::format("Best: \n%.1fs", {static_cast<double>(license->timeBest())}), kLargeFont);
    if (best) {
        best->setScale(0.8f);
        placeIn(card, best, {85, 27});
    }
    return card;
}

// Makes the card's test the current one and brings everything that depends on it into line. A null
// card, or one without a test, leaves the earlier selection as it was.
void LicenseSelectionLayer::setDescriptionWindowForLicense(VLMenuItemLicense* card) {
    License* license = card ? card->license() : nullptr;
    if (!license)
        return;
    mCurrentLicenseSelected = license;
    showRozaForLicense(license);
    showCardText(license->name(), license->description(), kLicenceDescriptionRoom);
    const auto time = [](float seconds) {
        return LocalizedFormat::format("%.1fs", {static_cast<double>(seconds)});
    };
    mLabelDescriptionTimeBronze->setString(time(license->timeBronze()));
    mLabelDescriptionTimeSilver->setString(time(license->timeSilver()));
    mLabelDescriptionTimeGold->setString(time(license->timeGold()));
    // Each time keeps clear of the medal after it, the last one of the window's border: a long time
    // shrinks rather than run onto the next medal.
    const float k = ModeMenuScreen::k();
    const std::array<VLLabelBMFont*, 3> times{mLabelDescriptionTimeGold.get(),
                                              mLabelDescriptionTimeSilver.get(),
                                              mLabelDescriptionTimeBronze.get()};
    // The room runs from the label's left edge to the next medal's left edge less the gap. Gold's
    // time starts at 36 and the silver medal is centred on 97: were that medal 20 wide, its edge
    // would be at 87 and the room 87 - 3 - 36 = 48 units. Bronze, or a time whose next medal is
    // missing, runs to 6 units short of the window's right side.
    for (std::size_t i = 0; i < times.size(); ++i) {
        float end = mDescriptionWindow->contentSize().width - 6 * k;
        if (i + 1 < mMedals.size() && mMedals[i + 1])
            end = mMedals[i + 1]->boundingBox().minX() - kMedalGap * k;
        fitLabel(times[i], kMedalScale, end - times[i]->position().x);
    }
    // The key is made from the category, so each category remembers its own test.
    if (LicenseBundle* bundle = mCurLicenseBundle.get())
        mRecord.set(positionKey(bundle->licenseCategory()), license->licenseId());
    refreshStart();
}

bool LicenseSelectionLayer::showsCard(const VLMenuItem* card) const {
    return mCurrentLicenseSelected.get() == static_cast<const VLMenuItemLicense*>(card)->license();
}

void LicenseSelectionLayer::chooseCard(VLMenuItem* card) {
    setDescriptionWindowForLicense(static_cast<VLMenuItemLicense*>(card));
}

// The new boat is made before the old one is removed, so a test without boat data, or a boat that
// cannot be drawn, leaves the previous picture and name standing.
void LicenseSelectionLayer::showRozaForLicense(License* license) {
    RozaStats* stats = license ? license->getCurrentRoza() : nullptr;
    if (!stats)
        return;
    Roza* roza = Roza::rozaWithRozaStats(stats);
    if (!roza) {
        Log::error("licences: the boat of test %d cannot be drawn", license->licenseId());
        return;
    }
    if (mCurrentRoza)
        mCurrentRoza->removeFromParentAndCleanup(true);
    mCurrentRoza = roza;
    const CGSize box = rozaItem->contentSize();
    roza->setPosition({box.width / 2, box.height / 2});
    rozaItem->addChild(roza);
    showBoatName(stats->rozaInfos());
}

// Loads the record and selects the test whose id it holds for this category. With nothing stored,
// id 0 is looked for, and not finding it is no error; a stored id that matches no card is logged.
// Either way a null choice goes to selectQuietly.
void LicenseSelectionLayer::loadWith(std::span<VLMenuItem* const> cards) {
    mRecord.load();
    LicenseBundle* bundle = mCurLicenseBundle.get();
    if (cards.empty() || !bundle)
        return;
    const std::optional<std::int32_t> stored = mRecord.integer(positionKey(bundle->licenseCategory()));
    const int wanted = stored.value_or(0);
    const auto found = std::find_if(cards.begin(), cards.end(), [wanted](VLMenuItem* item) {
        const License* license = static_cast<VLMenuItemLicense*>(item)->license();
        return license && license->licenseId() == wanted;
    });
    VLMenuItem* chosen = found == cards.end() ? nullptr : *found;
    if (!chosen && stored)
        Log::error("licences: the stored test %d is none of category %d's; the first test is selected",
                   wanted, bundle->licenseCategory());
    selectQuietly(chosen, cards);
}

// A lock plays no part here: a locked test with a boat still lets Start answer, and startLicense
// then refuses it.
void LicenseSelectionLayer::refreshStart() {
    License* license = mCurrentLicenseSelected.get();
    CardStripScreen::refreshStart(license && license->getCurrentRoza());
}

// The test must not be null, as it is used unchecked. The music comes from the test's own track
// name, although no track is set for the race.
void LicenseSelectionLayer::setGameSettingsWithLicense(License* license) {
    ProfileSettings::sharedInstance()->setGame(1, 1, 0, -1, license->getCurrentRoza(), license,
                                               Track::getMusicForTrack(license->trackName()), nullptr,
                                               testShoots(license));
}

// The record is saved before the checks, so the selection is kept even when the start is refused.
// The arguments allow for no selection, passing false flags and -1 as the id.
void LicenseSelectionLayer::startLicense() {
    save();
    License* license = mCurrentLicenseSelected.get();
    if (!clearedToStart(license && license->getCurrentRoza(), license && license->isLocked(),
                        license ? license->licenseId() : -1, "licences", "test"))
        return;
    play(kSoundRaceStart);
    // The settings have to be in the profile before raceNow, or the race would start with those of
    // an earlier game.
    setGameSettingsWithLicense(license);
    Log::info("licences: test %d starts", license->licenseId());
    raceNow();
}

void LicenseSelectionLayer::showMenu() {
    showSelection("licence tests");
    setupControllerForLayer();
}

void LicenseSelectionLayer::hideMenu() {
    hideSelection(false);
}

// Trophies count upwards in merit, from 1 for bronze to 3 for gold, the reverse of the order in
// mMedals; 0 or any other value gives null.
VLLabelBMFont* LicenseSelectionLayer::medalLabel(int trophy) const {
    switch (trophy) {
    case 1:
        return mLabelDescriptionTimeBronze.get();
    case 2:
        return mLabelDescriptionTimeSilver.get();
    case 3:
        return mLabelDescriptionTimeGold.get();
    default:
        return nullptr;
    }
}
