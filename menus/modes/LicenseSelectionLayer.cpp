#include "menus/modes/LicenseSelectionLayer.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/VisibleScreen.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLSprite.h"
#include "menus/modes/LicenseLayer.h"
#include "menus/modes/VLMenuItemLicense.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "ui/Navig2DMenuContainer.h"
#include "ui/WKLWindow.h"
#include "ui/menus/ScrollingMenu.h"

#include <algorithm>

using platform::Log;

namespace {

constexpr vlColor3B kGreyCorners{166, 166, 166};
constexpr vlColor3B kPurple{129, 20, 235};
constexpr vlColor3B kWhite{255, 255, 255};
constexpr vlColor3B kRed{255, 0, 0};
constexpr vlColor3B kGreen{0, 255, 0};
constexpr vlColor3B kDisabledTint{110, 110, 110};
constexpr const char* kTitleFont = "zozazFontLargeOutline2.fnt";
constexpr const char* kSmallFont = "zozazFont2.fnt";
constexpr const char* kLargeFont = "zozazFontLarge2.fnt";
constexpr float kSlide = 0.3f;
constexpr float kDescriptionScale = 0.8f;
constexpr float kMedalScale = 1.2f;

// Guns are on for the tests that shoot targets.
bool testShoots(const License* license) {
    return license->licenseType() == 4 || license->licenseType() == 7;
}

VLLabelBMFont* label(const std::string& text, const char* font, CGPoint at, float scale, VLNode* parent) {
    VLLabelBMFont* made = VLLabelBMFont::labelWithString(text, font);
    if (!made)
        return nullptr;
    made->setPosition(at);
    made->setScale(scale);
    parent->addChild(made);
    return made;
}

} // namespace

LicenseSelectionLayer::LicenseSelectionLayer() = default;

LicenseSelectionLayer::~LicenseSelectionLayer() = default;

LicenseSelectionLayer* LicenseSelectionLayer::layerWithParent(LicenseLayer* parent, LicenseBundle* bundle) {
    auto* layer = newAutoreleased<LicenseSelectionLayer>();
    return layer->initWithParent(parent, bundle) ? layer : nullptr;
}

void LicenseSelectionLayer::unlockLicenses(LicenseBundle* bundle) {
    if (!bundle)
        return;
    for (const RefPtr<License>& license : bundle->licenses()) {
        License* next = bundle->getNextLicenseFrom(license.get());
        if (next && license->getTrophy() != 0)
            next->unlock();
    }
}

bool LicenseSelectionLayer::initWithParent(LicenseLayer* parent, LicenseBundle* bundle) {
    if (!VLLayer::init() || !bundle)
        return false;
    setTouchEnabled(true);
    mCurLicenseBundle = bundle;
    mParentLayer = parent;
    unlockLicenses(bundle);
    if (!createLicenseSelectionMenu())
        return false;
    std::vector<VLMenuItem*> cards = buildArrayFor(bundle);
    if (!cards.empty()) {
        const float k = ModeMenuScreen::k();
        const CGSize win = VLDirector::sharedDirector()->winSize();
        const CGSize card = cards.front()->contentSize();
        auto* strip = newAutoreleased<ScrollingMenu>();
        if (!strip->initWithArray(cards, {win.width / 2, win.height - card.height - 15 * k}, card.width,
                                  win.width / win.height > 1.7f ? 7 : 5))
            return false;
        strip->setIsAutoSelectingAtOrigin(true);
        strip->setHasScaleDown(true);
        strip->setOpacity(0);
        addChild(strip);
        mLicenseScrollingMenu = strip;
    } else {
        Log::error("licences: category %d has no tests", bundle->licenseCategory());
    }
    loadWith(cards);
    refreshStart();
    const std::array<VLNode*, 3> items{mBidon.get(), mBackButItem.get(), mStartButItem.get()};
    createNavig(items, 1, 3);
    return true;
}

bool LicenseSelectionLayer::createLicenseSelectionMenu() {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float windowsTop = win.height - 140 * k;

    mTitleWindow = window({180 * k, 45 * k}, 240, "License Selection", 4, 0, kGreyCorners, kPurple);
    mDescriptionWindow = window({240 * k, 120 * k}, 240, "", 1, WKLWindow::kStyleHeader,
                                WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor);
    mRozaWindow = window({210 * k, 115 * k}, 240, "Roza", 1, WKLWindow::kStyleHeader,
                         WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor);
    WKLWindow* backFace = window({100 * k, 50 * k}, 250, "Back", 4, WKLWindow::kStyleLive, kRed, kPurple);
    WKLWindow* startFace = window({100 * k, 50 * k}, 250, "Start", 4, WKLWindow::kStyleLive, kGreen, kPurple);
    if (!mTitleWindow || !mDescriptionWindow || !mRozaWindow || !backFace || !startFace)
        return false;

    mTitleWindow->setAnchorPoint({0.5f, 1});
    addChild(mTitleWindow.get());
    mDescriptionWindow->setAnchorPoint({0, 1});
    addChild(mDescriptionWindow.get(), -2);

    WeakRef<LicenseSelectionLayer> weak(this);
    mBackButItem = makeBackButton(backFace);
    mStartButItem = button(startFace, [weak] {
        if (LicenseSelectionLayer* self = weak.get())
            self->startLicense();
    });
    rozaItem = VLMenuItemSprite::itemWithNormalSprite(mRozaWindow.get(), nullptr);
    mBidon = VLMenuItemSprite::itemWithNormalSprite(VLSprite::node(), nullptr);
    if (!mBackButItem || !mStartButItem || !rozaItem || !mBidon)
        return false;
    mBackButItem->setAnchorPoint({0, 0});
    mStartButItem->setAnchorPoint({1, 0});
    rozaItem->setAnchorPoint({1, 1});

    mSlide.add({mTitleWindow,
                {win.width / 2, win.height + 105 * k},
                {win.width / 2, win.height - 5 * k},
                kSlide,
                kSlide});
    mSlide.add({mDescriptionWindow, {-255 * k, windowsTop}, {5 * k, windowsTop}, kSlide, kSlide});
    mSlide.add(
        {rozaItem, {win.width + 205 * k, windowsTop}, {win.width - 5 * k, windowsTop}, kSlide, kSlide});
    mSlide.add({mBackButItem, {-105 * k, 5 * k}, {5 * k, 5 * k}, kSlide, kSlide});
    mSlide.add({mStartButItem, {win.width + 105 * k, 5 * k}, {win.width - 5 * k, 5 * k}, kSlide, kSlide});

    // The description window's labels and medals.
    WKLWindow* description = mDescriptionWindow.get();
    const CGSize size = description->contentSize();
    mLabelDescriptionTitle = label("", kTitleFont, {size.width / 2, size.height - 7 * k}, 1, description);
    mLabelDescription = label("", kTitleFont, {15 * k, 80 * k}, kDescriptionScale, description);
    if (!mLabelDescriptionTitle || !mLabelDescription)
        return false;
    mLabelDescriptionTitle->setAnchorPoint({0.5f, 1});
    mLabelDescription->setAnchorPoint({0, 1});
    const auto medal = [&](const char* picture, CGPoint icon, CGPoint text) {
        if (VLSprite* sprite = frame(picture)) {
            sprite->setPosition({icon.x * k, icon.y * k});
            description->addChild(sprite);
        }
        // A time reads from just right of its medal.
        VLLabelBMFont* time = label("", kSmallFont, {text.x * k, text.y * k}, kMedalScale, description);
        if (time)
            time->setAnchorPoint({0, 0.5f});
        return time;
    };
    mLabelDescriptionTimeGold = medal("small_gold_trophy.png", {25, 24}, {36, 25});
    mLabelDescriptionTimeSilver = medal("small_silver_trophy.png", {97, 24}, {108, 25});
    mLabelDescriptionTimeBronze = medal("small_bronze_trophy.png", {165, 24}, {176, 25});
    mLabelRoza = label("", kLargeFont, {95 * k, 25 * k}, 1, rozaItem.get());

    mLicenseSelectionMenu = VLMenu::menuWithItems({mStartButItem.get(), mBackButItem.get(), rozaItem.get()});
    mLicenseSelectionMenu->setPosition({0, 0});
    addChild(mLicenseSelectionMenu.get());
    return mLabelDescriptionTimeGold && mLabelDescriptionTimeSilver && mLabelDescriptionTimeBronze &&
           mLabelRoza;
}

std::vector<VLMenuItem*> LicenseSelectionLayer::buildArrayFor(LicenseBundle* bundle) {
    std::vector<VLMenuItem*> cards;
    for (const RefPtr<License>& license : bundle->licenses())
        if (VLMenuItemLicense* card = createMenuItemFor(license.get())) {
            mCards.emplace_back(card);
            cards.push_back(card);
        }
    return cards;
}

VLMenuItemLicense* LicenseSelectionLayer::createMenuItemFor(License* license) {
    const float k = ModeMenuScreen::k();
    WKLWindow* face =
        window({130 * k, 80 * k}, 240, license->name(), 1, WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
               WKLWindow::kDefaultCornerColor, WKLWindow::kDefaultCenterColor);
    if (!face)
        return nullptr;
    VLSprite* normal = restingFace(face);
    if (!normal)
        return nullptr;
    WeakRef<LicenseSelectionLayer> weak(this);
    VLMenuItemLicense* card =
        VLMenuItemLicense::itemWithLicense(license, normal, face, [weak](VLMenuItem* item) {
            LicenseSelectionLayer* self = weak.get();
            if (!self)
                return;
            if (!self->mDisableSfx)
                play(kSoundCardSelected);
            self->setDescriptionWindowForLicense(static_cast<VLMenuItemLicense*>(item));
        });
    if (!card)
        return nullptr;

    if (license->isLocked()) {
        placeIn(card, frame("lock.png"), {62, 27});
    } else if (license->timeBest() >= 0) {
        if (const auto trophy = license->getTrophyImage())
            placeIn(card, frame(*trophy), {32, 29});
        VLLabelBMFont* best = VLLabelBMFont::labelWithString(
            LocalizedFormat::format("Best: \n%.1fs", {static_cast<double>(license->timeBest())}), kLargeFont);
        if (best) {
            best->setScale(0.8f);
            placeIn(card, best, {85, 27});
        }
    } else {
        placeIn(card, frame("smallFlagMenu.png"), {62, 27});
    }
    return card;
}

void LicenseSelectionLayer::setDescriptionWindowForLicense(VLMenuItemLicense* card) {
    License* license = card ? card->license() : nullptr;
    if (!license)
        return;
    mCurrentLicenseSelected = license;
    const float k = ModeMenuScreen::k();
    showRozaForLicense(license);
    mLabelDescriptionTitle->setString(license->name());
    mLabelDescription->setString(license->description());
    // A long description shrinks to stay inside the window and clear of the medals.
    const CGSize text = mLabelDescription->contentSize();
    float scale = kDescriptionScale;
    if (text.width > 0)
        scale = std::min(scale, (mDescriptionWindow->contentSize().width - 30 * k) / text.width);
    if (text.height > 0)
        scale = std::min(scale, 44 * k / text.height);
    mLabelDescription->setScale(scale);
    const auto time = [](float seconds) {
        return LocalizedFormat::format("%.1fs", {static_cast<double>(seconds)});
    };
    mLabelDescriptionTimeBronze->setString(time(license->timeBronze()));
    mLabelDescriptionTimeSilver->setString(time(license->timeSilver()));
    mLabelDescriptionTimeGold->setString(time(license->timeGold()));
    // Each time keeps clear of the next medal.
    for (VLLabelBMFont* medal : {mLabelDescriptionTimeBronze.get(), mLabelDescriptionTimeSilver.get(),
                                 mLabelDescriptionTimeGold.get()})
        fitLabel(medal, kMedalScale, 56 * k);
    if (LicenseBundle* bundle = mCurLicenseBundle.get())
        mRecord.set(mRecord.innerKey(kPositionField, bundle->licenseCategory()), license->licenseId());
    refreshStart();
}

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
    mLabelRoza->setString(stats->rozaInfos().rozaName);
    if (mRozaCard)
        mRozaCard->removeFromParentAndCleanup(true);
    mRozaCard = frame(Roza::smallCardImgForClass(stats->rozaInfos().rozaClass));
    if (mRozaCard) {
        const float k = ModeMenuScreen::k();
        mRozaCard->setPosition({175 * k, 23 * k});
        rozaItem->addChild(mRozaCard.get());
    }
}

void LicenseSelectionLayer::loadWith(std::span<VLMenuItem* const> cards) {
    mRecord.load();
    LicenseBundle* bundle = mCurLicenseBundle.get();
    if (cards.empty() || !bundle)
        return;
    const std::string key = mRecord.innerKey(kPositionField, bundle->licenseCategory());
    const std::optional<std::int32_t> stored = mRecord.integer(key);
    const int wanted = stored.value_or(0);
    VLMenuItemLicense* chosen = nullptr;
    for (VLMenuItem* item : cards) {
        auto* card = static_cast<VLMenuItemLicense*>(item);
        if (card->license() && card->license()->licenseId() == wanted) {
            chosen = card;
            break;
        }
    }
    if (!chosen && stored)
        Log::error("licences: the stored test %d is none of category %d's; the first test is selected",
                   wanted, bundle->licenseCategory());
    mDisableSfx = true;
    if (chosen)
        mLicenseScrollingMenu->moveToItemInstantly(chosen);
    else
        mLicenseScrollingMenu->manualySelectIdx(0, false);
    // A card already at the strip's origin is not selected again: its test is shown all the same.
    VLMenuItemLicense* shown = chosen ? chosen : static_cast<VLMenuItemLicense*>(cards.front());
    if (mCurrentLicenseSelected.get() != shown->license())
        setDescriptionWindowForLicense(shown);
    mDisableSfx = false;
}

bool LicenseSelectionLayer::save() const {
    return mRecord.save();
}

void LicenseSelectionLayer::refreshStart() {
    License* license = mCurrentLicenseSelected.get();
    const bool startable = license && license->getCurrentRoza();
    mStartButItem->setIsEnabled(startable);
    mStartButItem->setColor(startable ? kWhite : kDisabledTint);
}

void LicenseSelectionLayer::setGameSettingsWithLicense(License* license) {
    ProfileSettings::sharedInstance()->setGame(1, 1, 0, -1, license->getCurrentRoza(), license,
                                               Track::getMusicForTrack(license->trackName()), nullptr,
                                               testShoots(license));
}

void LicenseSelectionLayer::startLicense() {
    save();
    License* license = mCurrentLicenseSelected.get();
    if (!license || !license->getCurrentRoza()) {
        Log::error("licences: Start without a test and its boat does nothing");
        return;
    }
    if (license->isLocked()) {
        play(kSoundRefused);
        Log::info("licences: test %d is locked", license->licenseId());
        return;
    }
    play(kSoundRaceStart);
    setGameSettingsWithLicense(license);
    Log::info("licences: test %d starts", license->licenseId());
    if (SceneGame* scene = SceneGame::scene())
        VLDirector::sharedDirector()->replaceScene(scene);
}

void LicenseSelectionLayer::closeAndGoToParent() {
    save();
    leaveThen([parent = mParentLayer] {
        if (LicenseLayer* categories = parent.get())
            categories->showMenu();
    });
}

void LicenseSelectionLayer::fadeOutLicenseMenu() {
    mLicenseSelectionMenu->setOpacity(0);
}

void LicenseSelectionLayer::invisible() {
    setVisible(false);
}

void LicenseSelectionLayer::showMenu() {
    setVisible(true);
    fadeSelection(mLicenseSelectionMenu.get(), mLicenseScrollingMenu.get(), true);
    mSlide.show();
    setupControllerForLayer();
    VisibleScreen::enter("licence tests");
}

void LicenseSelectionLayer::hideMenu() {
    fadeSelection(mLicenseSelectionMenu.get(), mLicenseScrollingMenu.get(), false);
    mSlide.hide();
}

void LicenseSelectionLayer::moveLeftInSlidingMenu() {
    if (mLicenseScrollingMenu)
        mLicenseScrollingMenu->moveToItemLeft(false);
}

void LicenseSelectionLayer::moveRightInSlidingMenu() {
    if (mLicenseScrollingMenu)
        mLicenseScrollingMenu->moveToItemRight(false);
}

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

void LicenseSelectionLayer::handlePress(int code) {
    if (!mNavigButton)
        return;
    const bool onStrip = mNavigButton->ptrAtCurrentPos() == mBidon.get();
    switch (code) {
    case ControlEvent::kUp:
    case ControlEvent::kDown:
        mNavigButton->pressControl(code);
        if (mNavigButton->ptrAtCurrentPos() == mBidon.get() && mLicenseScrollingMenu)
            mNavigButton->colorCorners(mLicenseScrollingMenu->currentMenuItemSelected(), true);
        return;
    case ControlEvent::kLeft:
        if (onStrip)
            moveLeftInSlidingMenu();
        return;
    case ControlEvent::kRight:
        if (onStrip)
            moveRightInSlidingMenu();
        return;
    case ControlEvent::kA:
        if (onStrip)
            mStartButItem->activate();
        else
            mNavigButton->activate();
        return;
    case ControlEvent::kB:
        mBackButItem->activate();
        return;
    default:
        return;
    }
}
