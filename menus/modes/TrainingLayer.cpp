#include "menus/modes/TrainingLayer.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/Tools.h"
#include "app/shell/VisibleScreen.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/LocalizedFormat.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/modes/MenuArrow.h"
#include "menus/modes/RozaInfo.h"
#include "menus/modes/TrainingChoice.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "story/StoryCoordinator.h"
#include "ui/Navig2DMenuContainer.h"
#include "ui/WKLGrid.h"
#include "ui/WKLWindow.h"

#include <algorithm>
#include <span>

using platform::Localization;
using platform::Log;

namespace {

constexpr vlColor3B kCyan{25, 182, 205};
constexpr vlColor3B kGreyCorners{166, 166, 166};
constexpr vlColor3B kYellow{255, 255, 0};
constexpr vlColor3B kRed{255, 0, 0};
constexpr vlColor3B kGreen{0, 255, 0};
constexpr vlColor3B kWhite{255, 255, 255};
constexpr const char* kLargeFont = "zozazFontLarge2.fnt";
constexpr const char* kOutlineFont = "zozazFontLargeOutline2.fnt";
constexpr const char* kSmallFont = "zozazFont2.fnt";
constexpr std::uint8_t kWindowOpacity = 240;
constexpr int kChoiceStyle = WKLWindow::kStyleLive | WKLWindow::kStyleHeader;
constexpr float kMenuFade = 0.4f;
constexpr float kArrowFade = 0.2f;
constexpr float kLeaveDelay = 0.4f;
constexpr std::uint8_t kDisabledOpacity = 128;
constexpr std::uint8_t kGridOpacity = 175;
constexpr vlColor3B kGridTint{70, 70, 120};
// The statistics grid, phone points: columns from the left, rows from the bottom.
constexpr std::array<float, 4> kColumnWidths{58, 58, 54, 55};
constexpr std::array<float, 3> kRowHeights{27, 27, 26};
constexpr float kLowestRow = 26;
constexpr float kTitleScale = 1.2f;
constexpr float kCellScale = 1.3f;

std::string count(std::int32_t value) {
    return LocalizedFormat::format("%d", {static_cast<int>(value)});
}

} // namespace

TrainingLayer::TrainingLayer() = default;

TrainingLayer::~TrainingLayer() = default;

TrainingLayer* TrainingLayer::layerWithParent(MainMenuLayer* parent) {
    auto* layer = newAutoreleased<TrainingLayer>();
    return layer->initWithParent(parent) ? layer : nullptr;
}

bool TrainingLayer::initWithParent(MainMenuLayer* parent) {
    if (!VLLayer::init())
        return false;
    mParentLayer = parent;
    setAnchorPoint({0, 0});
    setPosition({0, 0});
    if (!createEventSelectionMenu())
        return false;
    contructTrackArray();
    load();
    showRoza();
    updateTrackLabel();
    setVisible(false);
    const std::array<VLNode*, 5> navigation{mTrackWindow.get(), mDescription.get(), mRozaInfo.get(),
                                            mBackButItem.get(), mStartButItem.get()};
    createNavig(navigation, 1, static_cast<int>(navigation.size()));
    return true;
}

bool TrainingLayer::createEventSelectionMenu() {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float W = win.width, H = win.height;

    mTitleWindow =
        window({180 * k, 45 * k}, kWindowOpacity, "Training", 4, WKLWindow::kStyleLive, kGreyCorners, kCyan);
    mTrackWindow =
        window({200 * k, 80 * k}, kWindowOpacity, "Track selection", 1, kChoiceStyle, kYellow, kCyan);
    mDescription = window({240 * k, 120 * k}, kWindowOpacity, "", 1, kChoiceStyle, kYellow, kCyan);
    mRozaInfo = window({210 * k, 115 * k}, kWindowOpacity, "Roza", 1, kChoiceStyle, kYellow, kCyan);
    WKLWindow* backFace = window({100 * k, 50 * k}, 250, "Back", 4, WKLWindow::kStyleLive, kRed, kCyan);
    WKLWindow* startFace = window({100 * k, 50 * k}, 250, "Start", 4, WKLWindow::kStyleLive, kGreen, kCyan);
    if (!mTitleWindow || !mTrackWindow || !mDescription || !mRozaInfo || !backFace || !startFace)
        return false;
    WeakRef<TrainingLayer> weak(this);
    mBackButItem = button(backFace, [weak] {
        play(kSoundConfirm, kBackPitch);
        if (TrainingLayer* self = weak.get())
            self->closeAndGoToParent();
    });
    mStartButItem = button(startFace, [weak] {
        if (TrainingLayer* self = weak.get())
            self->startEvent();
    });
    if (!mBackButItem || !mStartButItem)
        return false;

    mTitleWindow->setAnchorPoint({0.5f, 1});
    mTrackWindow->setAnchorPoint({0.5f, 1});
    mDescription->setAnchorPoint({0, 1});
    mRozaInfo->setAnchorPoint({1, 1});
    mBackButItem->setAnchorPoint({0, 0});
    mStartButItem->setAnchorPoint({1, 0});
    addChild(mTitleWindow.get());
    addChild(mTrackWindow.get());
    addChild(mDescription.get(), -2);
    addChild(mRozaInfo.get());
    mSlide.add({mTitleWindow, {W / 2, H + 45 * k}, {W / 2, H - 5 * k}, 0.2f, 0.2f});
    mSlide.add({mTrackWindow, {-W / 2, H - 55 * k}, {W / 2, H - 55 * k}, 0.4f, 0.4f});
    mSlide.add({mDescription, {-W / 2, H - 140 * k}, {5 * k, H - 140 * k}, 0.3f, 0.3f});
    mSlide.add({mRozaInfo, {W + 205 * k, H - 140 * k}, {W - 5 * k, H - 140 * k}, 0.3f, 0.3f});
    mSlide.add({mBackButItem, {-105 * k, 5 * k}, {5 * k, 5 * k}, 0.2f, 0.2f});
    mSlide.add({mStartButItem, {W + 105 * k, 5 * k}, {W - 5 * k, 5 * k}, 0.2f, 0.2f});

    const CGSize track = mTrackWindow->contentSize();
    mLabelTrackName = makeLabel("", kLargeFont, {track.width / 2, 20 * k}, mTrackWindow.get());
    mTrackLock = frame("lock.png");
    placeIn(mTrackWindow.get(), mTrackLock.get(), {30, 30}, 2);
    mLabelRoza = makeLabel("", kLargeFont, {95 * k, 25 * k}, mRozaInfo.get());
    if (!mLabelTrackName || !mLabelRoza || !createStatsGrid())
        return false;
    mLabelTrackName->setAnchorPoint({0.5f, 0});

    // The arrows at the edges of each window's shown place, at its middle height; each touch area as tall as
    // its window, reaching past it on its side.
    const auto arrows = [&](WKLWindow* window, CGPoint shownCentre, float leftReach, float leftExtra,
                            float rightExtra, auto step) {
        const CGSize size = window->contentSize();
        const auto make = [&](bool left) {
            VLMenuItemSprite* item = MenuArrow::arrow(left, shownCentre, size, k, [weak, step, left] {
                if (TrainingLayer* self = weak.get()) {
                    play(kSoundConfirm);
                    step(self, left);
                }
            });
            if (item && left)
                item->setActiveArea(
                    {{leftReach * k, -size.height / 2}, {size.width / 2 + leftExtra * k, size.height}});
            else if (item)
                item->setActiveArea(
                    {{-size.width / 2, -size.height / 2}, {size.width / 2 + rightExtra * k, size.height}});
            return item;
        };
        return std::pair{make(true), make(false)};
    };
    const CGSize stats = mDescription->contentSize(), roza = mRozaInfo->contentSize();
    std::tie(mLeftArrowTrack, mRightArrowTrack) =
        arrows(mTrackWindow.get(), {W / 2, H - 55 * k - track.height / 2}, -80, 70, 80,
               [](TrainingLayer* self, bool left) {
                   left ? self->previousTrack() : self->nextTrack();
                   self->updateTrackLabel();
               });
    std::tie(mLeftArrowStats, mRightArrowStats) = arrows(
        mDescription.get(), {5 * k + stats.width / 2, H - 140 * k - stats.height / 2}, -25, 70, 80,
        [](TrainingLayer* self, bool left) { left ? self->previousStatsMode() : self->nextStatsMode(); });
    std::tie(mLeftArrowRoza, mRightArrowRoza) =
        arrows(mRozaInfo.get(), {W - 5 * k - roza.width / 2, H - 140 * k - roza.height / 2}, 0, 25, 30,
               [](TrainingLayer* self, bool left) {
                   left ? self->previousRozaSelected() : self->nextRozaSelected();
               });
    for (VLMenuItemSprite* item : {mLeftArrowTrack.get(), mRightArrowTrack.get(), mLeftArrowStats.get(),
                                   mRightArrowStats.get(), mLeftArrowRoza.get(), mRightArrowRoza.get()})
        if (!item)
            return false;

    mShopMenu = VLMenu::menuWithItems({mBackButItem.get(), mStartButItem.get(), mLeftArrowRoza.get(),
                                       mRightArrowRoza.get(), mLeftArrowTrack.get(), mRightArrowTrack.get(),
                                       mLeftArrowStats.get(), mRightArrowStats.get()});
    mShopMenu->setPosition({0, 0});
    mShopMenu->setOpacity(0);
    addChild(mShopMenu.get(), 3);
    return true;
}

bool TrainingLayer::createStatsGrid() {
    const float k = ModeMenuScreen::k();
    WKLWindow* window = mDescription.get();
    const CGSize size = window->contentSize();
    mLabelDescriptionTitle = makeLabel(Localization::localized("Best Times"), kOutlineFont,
                                       {size.width / 2, size.height - 8 * k}, window);
    if (!mLabelDescriptionTitle)
        return false;
    mLabelDescriptionTitle->setAnchorPoint({0.5f, 1});

    std::array<float, 4> widths{};
    std::transform(kColumnWidths.begin(), kColumnWidths.end(), widths.begin(),
                   [k](float w) { return w * k; });
    // The grid counts its rows from the top.
    const std::array<float, 3> heights{kRowHeights[2] * k, kRowHeights[1] * k, kRowHeights[0] * k};
    auto* grid = newAutoreleased<WKLGrid>();
    if (!grid->initWithSize(widths, false, heights, false, 4, 3))
        return false;
    grid->setAnchorPoint({0, 0});
    grid->setPosition({8 * k, 8 * k});
    grid->setOpacity(kGridOpacity);
    // Dimmed, so that the white texts read on both greys of the chequer.
    for (const RefPtr<VLSprite>& piece : grid->gridSprites())
        piece->setColor(kGridTint);
    window->addChild(grid, 1);
    mGrid = grid;

    const auto x = [&](int column) {
        float left = 0;
        for (int c = 0; c < column; ++c)
            left += widths[static_cast<std::size_t>(c)];
        return left + widths[static_cast<std::size_t>(column)] / 2;
    };
    const auto y = [&](int rowFromBottom) {
        float bottom = 0;
        for (int r = 0; r < rowFromBottom; ++r)
            bottom += kRowHeights[static_cast<std::size_t>(r)] * k;
        return bottom + kRowHeights[static_cast<std::size_t>(rowFromBottom)] * k / 2;
    };
    const auto cell = [&](int column, int rowFromBottom) {
        return makeLabel("--", kSmallFont, {x(column), y(rowFromBottom)}, grid);
    };
    mRow1TitleLbl = cell(0, 1);
    mRow2TitleLbl = cell(0, 0);
    mColumn1TitleLbl = cell(1, 2);
    mColumn2TitleLbl = cell(2, 2);
    mColumn3TitleLbl = cell(3, 2);
    m1_1Lbl = cell(1, 1);
    m1_2Lbl = cell(1, 0);
    m2_1Lbl = cell(2, 1);
    m2_2Lbl = cell(2, 0);
    m3_1Lbl = cell(3, 1);
    m3_2Lbl = cell(3, 0);
    for (VLLabelBMFont* made : {mRow1TitleLbl.get(), mRow2TitleLbl.get(), mColumn1TitleLbl.get(),
                                mColumn2TitleLbl.get(), mColumn3TitleLbl.get(), m1_1Lbl.get(), m1_2Lbl.get(),
                                m2_1Lbl.get(), m2_2Lbl.get(), m3_1Lbl.get(), m3_2Lbl.get()})
        if (!made)
            return false;
    return true;
}

void TrainingLayer::contructTrackArray() {
    const int completed = RozaInfo::completedCategories();
    mTrackArray = TrackInfos::listFor(RozaInfo::openClasses(completed));
    mCurrentTrackIndex = 0;
}

const TrackInfos& TrainingLayer::currentTrackInfos() const {
    return TrackInfos::at(mTrackArray, mCurrentTrackIndex);
}

void TrainingLayer::load() {
    mCurrentMode = kBestTimes;
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    const TrainingChoice choice = TrainingChoice::load(player, mTrackArray.size());
    mCurrentTrackIndex = choice.trackIndex;
    chooseRoza(choice.boatIndex);
}

void TrainingLayer::chooseRoza(int index) {
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    const auto& owned = player->boatsOwnedList();
    if (index < 0 || static_cast<std::size_t>(index) >= owned.size()) {
        mCurrentIndex = -1;
        mCurrentRozaStats = nullptr;
        return;
    }
    mCurrentIndex = index;
    mCurrentRozaStats = owned[static_cast<std::size_t>(index)];
}

bool TrainingLayer::save() const {
    return TrainingChoice::save(mCurrentRozaStats ? mCurrentRozaStats->rozaInfos().rozaType
                                                  : TrainingChoice::kNoBoat,
                                mCurrentTrackIndex);
}

void TrainingLayer::refreshMenu() {
    // The owned list is the player's own: a boat bought or sold since is found at its place now.
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    const auto& owned = player->boatsOwnedList();
    const auto found = std::find(owned.begin(), owned.end(), mCurrentRozaStats);
    chooseRoza(mCurrentRozaStats && found != owned.end() ? static_cast<int>(found - owned.begin())
                                                         : TrainingChoice::fallbackBoat(player));
    showRoza();
    updateStartButton();
}

void TrainingLayer::previousTrack() {
    const int count = static_cast<int>(mTrackArray.size());
    mCurrentTrackIndex =
        mCurrentTrackIndex <= 0 || mCurrentTrackIndex >= count ? count - 1 : mCurrentTrackIndex - 1;
    mCurrentTrackIndex = std::max(mCurrentTrackIndex, 0);
}

void TrainingLayer::nextTrack() {
    const int count = static_cast<int>(mTrackArray.size());
    mCurrentTrackIndex =
        mCurrentTrackIndex + 1 >= count || mCurrentTrackIndex < 0 ? 0 : mCurrentTrackIndex + 1;
}

void TrainingLayer::updateTrackLabel() {
    const TrackInfos& track = currentTrackInfos();
    const float k = ModeMenuScreen::k();
    mLabelTrackName->setString(Track::getTrackNameForType(track.trackName()));
    // Clear of the lock on its left.
    fitLabel(mLabelTrackName.get(), k, 130 * k);
    mLabelTrackName->setColor(track.isLocked() ? kLockedTrackColor : kWhite);
    if (mTrackLock)
        mTrackLock->setVisible(track.isLocked());
    updateStatsGrid();
    updateStartButton();
}

void TrainingLayer::previousRozaSelected() {
    const int count =
        static_cast<int>(GlobalDataManager::sharedInstance()->pilotPlayer()->boatsOwnedList().size());
    if (count == 0)
        return;
    chooseRoza(mCurrentIndex <= 0 || mCurrentIndex >= count ? count - 1 : mCurrentIndex - 1);
    showRoza();
}

void TrainingLayer::nextRozaSelected() {
    const int count =
        static_cast<int>(GlobalDataManager::sharedInstance()->pilotPlayer()->boatsOwnedList().size());
    if (count == 0)
        return;
    chooseRoza(mCurrentIndex + 1 >= count || mCurrentIndex < 0 ? 0 : mCurrentIndex + 1);
    showRoza();
}

void TrainingLayer::showRoza() {
    RozaStats* stats = mCurrentRozaStats.get();
    if (!stats) {
        updateStartButton();
        return;
    }
    const float k = ModeMenuScreen::k();
    if (mCurrentRoza)
        mCurrentRoza->removeFromParentAndCleanup(true);
    mCurrentRoza = Roza::rozaWithRozaStats(stats);
    const CGSize box = mRozaInfo->contentSize();
    if (mCurrentRoza) {
        mCurrentRoza->setPosition({box.width / 2, box.height / 2});
        mRozaInfo->addChild(mCurrentRoza.get());
    } else {
        Log::error("training: boat type %d cannot be drawn; it cannot be raced", stats->rozaInfos().rozaType);
    }
    if (mRozaCard)
        mRozaCard->removeFromParentAndCleanup(true);
    mRozaCard = frame(Roza::smallCardImgForClass(stats->rozaInfos().rozaClass));
    placeIn(mRozaInfo.get(), mRozaCard.get(), {175, 23});
    mLabelRoza->setString(stats->rozaInfos().rozaName);
    // Clear of the class card on its right, whose art is as wide in points on every screen: the name is
    // centred, so its room is twice the way from its centre to the card.
    float room = 140 * k;
    if (mRozaCard) {
        const float cardLeft = mRozaCard->position().x - mRozaCard->boundingBox().size.width / 2;
        room = std::min(room, 2 * (cardLeft - 3 * k - mLabelRoza->position().x));
    }
    fitLabel(mLabelRoza.get(), k, room);
    updateStatsGrid();
    updateStartButton();
}

void TrainingLayer::updateStartButton() {
    const bool open = !currentTrackInfos().isLocked() && mCurrentRozaStats && mCurrentRoza;
    mStartButItem->setIsEnabled(open);
    mStartButItem->setOpacity(open ? 255 : kDisabledOpacity);
}

void TrainingLayer::previousStatsMode() {
    mCurrentMode = mCurrentMode <= kBestTimes ? kProfileStats : mCurrentMode - 1;
    updateStatsGrid();
    nameScreen();
}

void TrainingLayer::nextStatsMode() {
    mCurrentMode = mCurrentMode >= kProfileStats ? kBestTimes : mCurrentMode + 1;
    updateStatsGrid();
    nameScreen();
}

void TrainingLayer::nameScreen() const {
    // One screen a page of statistics.
    VisibleScreen::enter("training " + std::to_string(mCurrentMode + 1));
}

std::string TrainingLayer::timeText(float seconds) {
    if (!(seconds > 0) || seconds > kLongestTime)
        return "--";
    return LocalizedFormat::format("%.2fs", {static_cast<double>(seconds)});
}

TrainingLayer::StatsPage TrainingLayer::statsPage(int mode, const RozaStats* boat, int trackType) {
    const int rozaType = boat ? boat->rozaInfos().rozaType : 0;
    const int rozaClass = boat ? boat->rozaInfos().rozaClass : 0;
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    const BestTimesDictionary* times = data->bestTimesDic();
    const auto text = [](const char* key) { return Localization::localized(key); };
    StatsPage page;
    switch (mode) {
    case kBestTimes: {
        page = {text("Best Times"),
                {text("Training"), text("Event")},
                {text("This Roza"), text("This Class"), text("All")},
                {}};
        const BestStat* record = times ? times->getBestStat(rozaClass, rozaType, trackType) : nullptr;
        page.cells[0] = {timeText(record ? record->bestTimeTraining() : 0),
                         timeText(record ? record->bestTimeEvent() : 0)};
        page.cells[1] = {timeText(times ? times->getBestTrainingTimeForClass(rozaClass, trackType) : 0),
                         timeText(times ? times->getBestEventTimeForClass(rozaClass, trackType) : 0)};
        page.cells[2] = {timeText(times ? times->getBestTrainingTime(trackType) : 0),
                         timeText(times ? times->getBestEventTime(trackType) : 0)};
        return page;
    }
    case kRozaStats:
    case kMoarStats: {
        const bool races = mode == kRozaStats;
        page = {text(races ? "Roza Stats" : "Moar Stats"),
                {text("This Roza"), text("All")},
                races ? std::array{text("Races"), text("win"), text("podium")}
                      : std::array{text("Time played"), text("kills"), text("crashes")},
                {}};
        const BestStat* records[2] = {times ? times->getBestStatForAllTrack(rozaClass, rozaType) : nullptr,
                                      times ? times->getBestStatAllBoats() : nullptr};
        for (std::size_t row = 0; row < 2; ++row) {
            const BestStat* record = records[row];
            if (races) {
                page.cells[0][row] = count(record ? record->nbRace() : 0);
                page.cells[1][row] = count(record ? record->nbVictory() : 0);
                page.cells[2][row] = count(record ? record->nbPodium() : 0);
            } else {
                page.cells[0][row] = Tools::formatTime(record ? static_cast<int>(record->timePlayed()) : 0);
                page.cells[1][row] = count(record ? record->kill() : 0);
                page.cells[2][row] = count(record ? record->crash() : 0);
            }
        }
        return page;
    }
    case kProfileStats: {
        const PilotPlayer* player = data->pilotPlayer();
        page = {
            text("Profile Stats"), {text("Earned"), ""}, {text("Boats"), text("Coins"), text("Tools")}, {}};
        page.cells[0][0] = player ? player->rozaOwnedformatted() : "";
        page.cells[1][0] = count(player ? player->allTimeGold() : 0);
        page.cells[2][0] = count(player ? player->allTimeTool() : 0);
        return page;
    }
    default:
        return page;
    }
}

void TrainingLayer::updateStatsGrid() {
    if (mCurrentMode < 0 || mCurrentMode >= kStatsModes)
        return;
    const StatsPage page = statsPage(mCurrentMode, mCurrentRozaStats.get(), currentTrackInfos().trackName());
    const float k = ModeMenuScreen::k();
    mLabelDescriptionTitle->setString(page.title);
    fitLabel(mLabelDescriptionTitle.get(), k, 200 * k);
    // The title keeps to the band between the window's top and its grid: the tablet's font is tall
    // enough at the width's scale to run under the grid and past the frame.
    const float gridTop = 8 * k + (kRowHeights[0] + kRowHeights[1] + kRowHeights[2]) * k;
    const float band = mDescription->contentSize().height - 8 * k - gridTop - 2 * k;
    const float titleHeight = mLabelDescriptionTitle->contentSize().height;
    if (titleHeight > 0 && titleHeight * mLabelDescriptionTitle->scale() > band)
        mLabelDescriptionTitle->setScale(band / titleHeight);
    // Every text inside its cell, a little clear of its lines; the titles at one scale and the cells at
    // another, the largest at which all of them fit, so that the table reads evenly.
    const std::array<VLLabelBMFont*, 5> titles{mRow1TitleLbl.get(), mRow2TitleLbl.get(),
                                               mColumn1TitleLbl.get(), mColumn2TitleLbl.get(),
                                               mColumn3TitleLbl.get()};
    const std::array<std::string, 5> titleTexts{page.rows[0], page.rows[1], page.columns[0], page.columns[1],
                                                page.columns[2]};
    const std::array<float, 5> titleWidths{kColumnWidths[0], kColumnWidths[0], kColumnWidths[1],
                                           kColumnWidths[2], kColumnWidths[3]};
    const std::array<VLLabelBMFont*, 6> cells{m1_1Lbl.get(), m1_2Lbl.get(), m2_1Lbl.get(),
                                              m2_2Lbl.get(), m3_1Lbl.get(), m3_2Lbl.get()};
    const auto fitAll = [k](std::span<VLLabelBMFont* const> labels, std::span<const std::string> texts,
                            std::span<const float> widths, float scale) {
        float shared = scale * k;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            labels[i]->setString(texts[i]);
            const float width = labels[i]->contentSize().width;
            if (width > 0)
                shared = std::min(shared, (widths[i] - 6) * k / width);
            // The rows' height as well as the columns' width.
            const float height = labels[i]->contentSize().height;
            if (height > 0)
                shared = std::min(shared, (kLowestRow - 2) * k / height);
        }
        for (VLLabelBMFont* target : labels)
            target->setScale(shared);
    };
    fitAll(titles, titleTexts, titleWidths, kTitleScale);
    const std::array<std::string, 6> cellTexts{page.cells[0][0], page.cells[0][1], page.cells[1][0],
                                               page.cells[1][1], page.cells[2][0], page.cells[2][1]};
    const std::array<float, 6> cellWidths{kColumnWidths[1], kColumnWidths[1], kColumnWidths[2],
                                          kColumnWidths[2], kColumnWidths[3], kColumnWidths[3]};
    fitAll(cells, cellTexts, cellWidths, kCellScale);
}

TrainingLayer::StatsPage TrainingLayer::shownPage() const {
    return {mLabelDescriptionTitle->string(),
            {mRow1TitleLbl->string(), mRow2TitleLbl->string()},
            {mColumn1TitleLbl->string(), mColumn2TitleLbl->string(), mColumn3TitleLbl->string()},
            {{{m1_1Lbl->string(), m1_2Lbl->string()},
              {m2_1Lbl->string(), m2_2Lbl->string()},
              {m3_1Lbl->string(), m3_2Lbl->string()}}}};
}

void TrainingLayer::showMenu() {
    setVisible(true);
    mShopMenu->setVisible(true);
    mShopMenu->stopAllActions();
    mShopMenu->runAction(VLFadeIn::actionWithDuration(kMenuFade));
    mSlide.show();
    fadeInArrowsOnArrival(mTrackWindow.get(), {mLeftArrowTrack.get(), mRightArrowTrack.get()}, kArrowFade);
    fadeInArrowsOnArrival(mDescription.get(), {mLeftArrowStats.get(), mRightArrowStats.get()}, kArrowFade);
    fadeInArrowsOnArrival(mRozaInfo.get(), {mLeftArrowRoza.get(), mRightArrowRoza.get()}, kArrowFade);
    setupControllerForLayer();
    nameScreen();
    const StoryCoordinator* story = StoryCoordinator::current();
    if (story && !story->hasDoneConvo(kConvo))
        launchConvo(kConvo);
}

void TrainingLayer::hideMenu() {
    for (VLMenuItemSprite* item : {mLeftArrowTrack.get(), mRightArrowTrack.get(), mLeftArrowStats.get(),
                                   mRightArrowStats.get(), mLeftArrowRoza.get(), mRightArrowRoza.get()}) {
        item->stopAllActions();
        item->setOpacity(0);
    }
    mSlide.hide();
}

void TrainingLayer::invisible() {
    setVisible(false);
}

void TrainingLayer::closeAndGoToParent() {
    save();
    WeakRef<MainMenuLayer> parent = mParentLayer;
    hideThen(kLeaveDelay, [this, parent] {
        invisible();
        if (MainMenuLayer* menu = parent.get())
            menu->showCampaignMenu();
    });
}

void TrainingLayer::setGameSettings() {
    const TrackInfos& track = currentTrackInfos();
    ProfileSettings::sharedInstance()->setGame(GameSettings::kTraining, 0, 0, track.trackName(),
                                               mCurrentRoza ? mCurrentRoza->stats() : nullptr, nullptr,
                                               Track::getMusicForTrack(track.trackName()), nullptr, false);
}

void TrainingLayer::startEvent() {
    if (!mStartButItem->isEnabled()) {
        Log::info("training: Start is disabled on a locked track or without a boat");
        return;
    }
    play(kSoundRaceStart);
    save();
    setGameSettings();
    Log::info("training: boat %d on track %d", mCurrentRozaStats->rozaInfos().rozaType,
              currentTrackInfos().trackName());
    if (SceneGame* scene = SceneGame::scene())
        VLDirector::sharedDirector()->replaceScene(scene);
}

void TrainingLayer::handlePress(int code) {
    if (!mNavigButton)
        return;
    const VLNode* row = mNavigButton->ptrAtCurrentPos();
    const auto arrowOf = [&](bool left) -> VLMenuItemSprite* {
        if (row == mTrackWindow.get())
            return left ? mLeftArrowTrack.get() : mRightArrowTrack.get();
        if (row == mDescription.get())
            return left ? mLeftArrowStats.get() : mRightArrowStats.get();
        if (row == mRozaInfo.get())
            return left ? mLeftArrowRoza.get() : mRightArrowRoza.get();
        return nullptr;
    };
    switch (code) {
    case ControlEvent::kUp:
    case ControlEvent::kDown:
        mNavigButton->pressControl(code);
        return;
    case ControlEvent::kLeft:
    case ControlEvent::kRight:
        if (VLMenuItemSprite* arrow = arrowOf(code == ControlEvent::kLeft))
            arrow->activate();
        return;
    case ControlEvent::kA:
        mStartButItem->activate();
        return;
    case ControlEvent::kB:
        mBackButItem->activate();
        return;
    default:
        return;
    }
}
