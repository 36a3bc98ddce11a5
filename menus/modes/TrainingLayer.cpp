/*
 * Builds and runs the training menu: a track window, a window of statistics pages and a boat
 * window, each with a pair of arrows, and the Back and Start buttons. The nodes are made first,
 * then the track list, then the stored choice is loaded and drawn, since each step needs the one
 * before. An arrow changes the current track, boat or page held in the members, and the labels,
 * the statistics and the Start button are then redrawn from them. The text of a page is worked out
 * by statsPage apart from its layout, which updateStatsGrid does. The choice is saved when the
 * player goes back to the parent menu or starts a race.
 */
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
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/modes/ArcadeChoices.h"
#include "menus/modes/RozaInfo.h"
#include "menus/modes/TrainingChoice.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "story/StoryCoordinator.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

using platform::Localization;
using platform::Log;

namespace {

constexpr vlColor3B kTrainingCyan{25, 182, 205};
constexpr vlColor3B kTrainingYellow{255, 255, 0};
constexpr std::uint8_t kTrainingWindowOpacity = 240;
constexpr int kTrainingChoiceStyle = WKLWindow::kStyleLive | WKLWindow::kStyleHeader;
constexpr float kTrainingMenuFade = 0.4f;
constexpr float kTrainingArrowFade = 0.2f;
constexpr std::uint8_t kStatsGridOpacity = 175;
// The statistics grid, phone points: columns from the left, rows from the bottom, in a grid's own chequer.
// It stands between the page's arrows, 3 points clear of each: the left one keeps 3 points inside the
// screen's edge and reaches 18 points into the window, the right one stands on the window's right edge, 10
// points in. From (8, 8), with columns 58, 58, 54 and 55 points wide, the table would reach under both
// arrows, which would cover the ends of the row titles and of the last column's title: it starts further
// in, its columns narrower.
constexpr CGPoint kStatsGridOrigin{21, 8};
// The columns add up to 206 points, so from 21 the table ends at 227 in a window 240 wide, 3
// points short of the right arrow at 230. A change to a width has to keep that sum.
constexpr std::array<float, 4> kColumnWidths{53, 53, 50, 50};
constexpr std::array<float, 3> kRowHeights{27, 27, 26};
// The smallest of kRowHeights, to which the text of every row is fitted; it has to follow when a
// row is made lower.
constexpr float kLowestRow = 26;
// Label scales are the same on every screen: the tablet's fonts are already twice the phone's in points, as
// its layout is.
constexpr float kTitleScale = 1.2f;
constexpr float kCellScale = 1.3f;
// The small font draws each pixel of its letters two texels wide: a little over half its size, each keeps a
// pixel of the screen wherever the letter falls between pixels, and its 7-pixel capitals all their strokes.
// Titles that would be smaller on one line take two: at their own scale, 1.2, on one line, the longer ones
// ("This Roza", "Time played") would run out of their cells, and shrunk to fit one line lose strokes on the
// phones.
constexpr float kLegibleTitleScale = 0.55f;
// Points kept clear between a text's letters and its cell's edges, above and below.
constexpr float kCellClear = 2;

// A grid label's letters: their height in the label's points, from the top of its first line's capitals to
// the foot of its last line's descenders (the font keeps empty rows under them), and the anchor that
// stands them in the middle of the label's place.
struct GridLetters {
    // Measured before the label's own scale is applied, so it can be divided into a cell's height
    // to get a scale.
    float height;
    // A share of the label's whole box, more than one half when there are empty rows under the
    // letters.
    float anchorY;
};

// Takes the height of the capital H as the height of the letters and the rest of the line as
// blank. With a line of 20, an H of 14 and a scale factor of 1, a one-line box of 20 has 6 blank:
// height 14, anchor 0.5 + 6 / 40 = 0.65. Two lines, a box of 40, give height 34 and anchor 0.575,
// as just the last line's blank is taken off.
GridLetters gridLetters(const VLLabelBMFont& label) {
    const float box = label.contentSize().height;
    const VLBMFontConfiguration* font = label.configuration();
    const BMFontDef* glyph = font ? font->fontDef(U'H') : nullptr;
    // Without a usable glyph or line height the whole box counts as letters and is centred. The
    // test also keeps the divisions below from a zero divisor and the blank from going negative.
    if (!glyph || box <= 0 || font->commonHeight() <= 0 || glyph->rect.size.height > font->commonHeight())
        return {box, 0.5f};
    const float lineHeight = static_cast<float>(font->commonHeight());
    // The box is in points and the font's line height in pixels, hence the scale factor: a box of
    // 40 points at factor 2 with lines of 40 pixels holds 2 lines. The lower bound of 1 keeps the
    // next line from dividing by 0.
    const float lines = std::max(1.0f, std::round(box * vlContentScaleFactor() / lineHeight));
    const float blank = (lineHeight - glyph->rect.size.height) / lineHeight * box / lines;
    return {box - blank, 0.5f + blank / (2 * box)};
}

std::string statCount(std::int32_t value) {
    return LocalizedFormat::format("%d", {static_cast<int>(value)});
}

} // namespace

bool TrainingLayer::initWithParent(MainMenuLayer* parent) {
    if (!VLLayer::init())
        return false;
    mParentLayer = parent;
    setAnchorPoint({0, 0});
    setPosition({0, 0});
    if (!createEventSelectionMenu())
        return false;
    // Must come before load, which checks the stored track position against the length of this
    // list.
    contructTrackArray();
    load();
    showRoza();
    updateTrackLabel();
    // Stays hidden until showMenu, though everything is already drawn for the loaded choice.
    setVisible(false);
    const std::array<VLNode*, 5> navigation{mTrackWindow.get(), mDescription.get(), mRozaInfo.get(),
                                            mBackButItem.get(), mStartButItem.get()};
    createNavig(navigation, 1, static_cast<int>(navigation.size()));
    return true;
}

TrainingLayer::TrainingLayer() = default;

TrainingLayer::~TrainingLayer() = default;

// Makes the windows first, then their slides, labels and arrows, and last the menu, because the
// arrows are measured from the windows and the menu takes the finished arrows. Any part found
// missing by the checks returns false, which makes initWithParent fail.
bool TrainingLayer::createEventSelectionMenu() {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float W = win.width, H = win.height;

    mTitleWindow = window({180 * k, 45 * k}, kTrainingWindowOpacity, "Training", 4, WKLWindow::kStyleLive,
                          kGreyCorners, kTrainingCyan);
    mTrackWindow = window({200 * k, 80 * k}, kTrainingWindowOpacity, "Track selection", 1,
                          kTrainingChoiceStyle, kTrainingYellow, kTrainingCyan);
    mDescription = window({240 * k, 120 * k}, kTrainingWindowOpacity, "", 1, kTrainingChoiceStyle,
                          kTrainingYellow, kTrainingCyan);
    mRozaInfo = window({210 * k, 115 * k}, kTrainingWindowOpacity, "Roza", 1, kTrainingChoiceStyle,
                       kTrainingYellow, kTrainingCyan);
    mBackButItem = makeBackButton(WKLWindow::kStyleLive, kTrainingCyan);
    mStartButItem = makeStartButton(WKLWindow::kStyleLive, kTrainingCyan);
    if (!mTitleWindow || !mTrackWindow || !mDescription || !mRozaInfo || !mBackButItem || !mStartButItem)
        return false;
    // The arrows' callbacks hold this instead of the layer itself, so they neither keep it alive
    // nor use it once it is gone.
    WeakRef<TrainingLayer> weak(this);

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
    // Each entry gives the hidden place, then the shown one. The shown places stack with 5 points
    // between the windows: at k = 1 and a height of 320 the title runs from 315 to 270, the track
    // window from 265 to 185, and the two lower windows start at 180. A change to a window's
    // height therefore moves the places below it, and the arrow centres further down, which repeat
    // these offsets.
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

    // The arrows at the edges of each window's shown place, both inside them, at its middle height; each
    // touch area as tall as its window, reaching past it on its side.
    const auto arrows = [&](WKLWindow* window, CGPoint shownCentre, float leftReach, float leftExtra,
                            float rightExtra, auto step) {
        const CGSize size = window->contentSize();
        // The callback outlives this method, so it takes the weak reference and the step by value;
        // the enclosing lambda may capture by reference because it is called just below and not
        // kept.
        if (!mArrows.add(
                window, shownCentre, size, k,
                [weak, step](bool left) {
                    if (TrainingLayer* self = weak.get()) {
                        play(kSoundConfirm);
                        step(self, left);
                    }
                },
                MenuArrow::RightArrow::InsideTheEdge))
            return false;
        // An arrow stepped inside the screen's edge leaves its touch area where its window puts it.
        MenuArrow::setTouchArea(
            mArrows.arrow(window, true), true, shownCentre, size, k,
            {{leftReach * k, -size.height / 2}, {size.width / 2 + leftExtra * k, size.height}},
            MenuArrow::RightArrow::InsideTheEdge);
        // For the track window, 200 by 80 points, at k = 1 the right area runs from -100 to 80
        // across and from -40 to 40 in height, and the left one from -80 to 90 across.
        MenuArrow::setTouchArea(
            mArrows.arrow(window, false), false, shownCentre, size, k,
            {{-size.width / 2, -size.height / 2}, {size.width / 2 + rightExtra * k, size.height}},
            MenuArrow::RightArrow::InsideTheEdge);
        return true;
    };
    const CGSize stats = mDescription->contentSize(), roza = mRozaInfo->contentSize();
    // The centres are those of the windows at their shown places, worked out from the slide
    // targets, because the windows themselves may still stand elsewhere. The first pair that
    // cannot be made stops the rest.
    const bool arrowsMade =
        arrows(mTrackWindow.get(), {W / 2, H - 55 * k - track.height / 2}, -80, 70, 80,
               [](TrainingLayer* self, bool left) {
                   // The track steps change nothing but the index, so the redraw is asked for
                   // here; the steps of the other two windows redraw by themselves.
                   left ? self->previousTrack() : self->nextTrack();
                   self->updateTrackLabel();
               }) &&
        arrows(mDescription.get(), {5 * k + stats.width / 2, H - 140 * k - stats.height / 2}, -25, 70, 80,
               [](TrainingLayer* self, bool left) {
                   left ? self->previousStatsMode() : self->nextStatsMode();
               }) &&
        arrows(mRozaInfo.get(), {W - 5 * k - roza.width / 2, H - 140 * k - roza.height / 2}, 0, 25, 30,
               [](TrainingLayer* self, bool left) {
                   left ? self->previousRozaSelected() : self->nextRozaSelected();
               });
    if (!arrowsMade)
        return false;

    // The two buttons and all six arrows share one menu, so that a single fade covers them. It
    // starts fully transparent because showMenu fades it in.
    mShopMenu =
        VLMenu::menuWithItems({mBackButItem.get(), mStartButItem.get(), rozaArrow(true), rozaArrow(false),
                               trackArrow(true), trackArrow(false), statsArrow(true), statsArrow(false)});
    mShopMenu->setPosition({0, 0});
    mShopMenu->setOpacity(0);
    addChild(mShopMenu.get(), 3);
    return true;
}

// Lays out four columns by three rows: the top row holds the column titles, the left column the
// row titles, and the other six cells the values. The labels start as dashes and get their text
// from updateStatsGrid.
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
    grid->setPosition({kStatsGridOrigin.x * k, kStatsGridOrigin.y * k});
    grid->setOpacity(kStatsGridOpacity);
    window->addChild(grid, 1);
    mGrid = grid;

    // The middle of a column, measured from the grid's left edge: at k = 1 column 2 lies at 53 +
    // 53 + 25 = 131.
    const auto x = [&](int column) {
        float left = 0;
        for (int c = 0; c < column; ++c)
            left += widths[static_cast<std::size_t>(c)];
        return left + widths[static_cast<std::size_t>(column)] / 2;
    };
    // The middle of a row, measured from the grid's bottom edge: at k = 1 the title row, 2, lies
    // at 27 + 27 + 13 = 67.
    const auto y = [&](int rowFromBottom) {
        float bottom = 0;
        for (int r = 0; r < rowFromBottom; ++r)
            bottom += kRowHeights[static_cast<std::size_t>(r)] * k;
        return bottom + kRowHeights[static_cast<std::size_t>(rowFromBottom)] * k / 2;
    };
    // The labels are children of the grid, so their positions need no offset for its place in the
    // window. A label that could not be made is passed on as null for the check after the last
    // cell.
    const auto cell = [&](int column, int rowFromBottom) {
        VLLabelBMFont* label = makeLabel("--", kSmallFont, {x(column), y(rowFromBottom)}, grid);
        if (label)
            label->setAlignment(kVLTextAlignmentCenter);
        return label;
    };
    mRow1TitleLbl = cell(0, 1);
    mRow2TitleLbl = cell(0, 0);
    mColumn1TitleLbl = cell(1, 2);
    mColumn2TitleLbl = cell(2, 2);
    mColumn3TitleLbl = cell(3, 2);
    // In these names the first number is the column and the second the row counted from the top,
    // while cell takes its row from the bottom: row 1 of the values is 1 here and row 2 is 0.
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

// The reference points into mTrackArray or, for a position outside it, at a shared locked entry.
// With an empty list the track thus counts as locked, and Start stays disabled.
const TrackInfos& TrainingLayer::currentTrackInfos() const {
    return TrackInfos::at(mTrackArray, mCurrentTrackIndex);
}

void TrainingLayer::load() {
    // The page of statistics is not part of the stored choice, so the menu opens on the best
    // times.
    mCurrentMode = kBestTimes;
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    const TrainingChoice choice = TrainingChoice::load(player, mTrackArray.size());
    mCurrentTrackIndex = choice.trackIndex;
    chooseRoza(choice.boatIndex);
}

// Sets the position and the boat together, so that they do not come apart: either a valid position
// with its boat, or -1 with none. It draws nothing; its callers follow it with showRoza.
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
    // The boat is stored by type because its position among the owned boats shifts when one is
    // bought or sold; the track is stored by its position.
    return TrainingChoice::save(mCurrentRozaStats ? mCurrentRozaStats->rozaInfos().rozaType
                                                  : TrainingChoice::kNoBoatStored,
                                mCurrentTrackIndex);
}

// Looks for the chosen boat itself, not its old position: if it was third of three and the first
// has been sold, it is found at 1 and stays chosen. If it is gone, the fallback boat takes its
// place.
void TrainingLayer::refreshMenu() {
    // The owned list is the player's own: a boat bought or sold since is found at its place now.
    const PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    const auto& owned = player->boatsOwnedList();
    const auto found = std::find(owned.begin(), owned.end(), mCurrentRozaStats);
    // The test for a chosen boat is needed beside the search, since with none chosen the search
    // would look for null.
    chooseRoza(mCurrentRozaStats && found != owned.end() ? static_cast<int>(found - owned.begin())
                                                         : TrainingChoice::fallbackBoat(player));
    showRoza();
    updateStartButton();
}

void TrainingLayer::previousTrack() {
    mCurrentTrackIndex = ArcadeChoices::previous(mCurrentTrackIndex, static_cast<int>(mTrackArray.size()));
}

void TrainingLayer::nextTrack() {
    mCurrentTrackIndex = ArcadeChoices::next(mCurrentTrackIndex, static_cast<int>(mTrackArray.size()));
}

void TrainingLayer::updateTrackLabel() {
    // Clear of the lock on its left.
    const float k = ModeMenuScreen::k();
    // The name is centred in a window 200 points wide, so 130 points of room leave 35 free on each
    // side.
    showTrack(mLabelTrackName.get(), mTrackLock.get(), currentTrackInfos(), 1, 130 * k);
    // The best times depend on the track as well as the boat, so the page is worked out again with
    // every track step.
    updateStatsGrid();
    updateStartButton();
}

void TrainingLayer::previousRozaSelected() {
    stepRoza(false);
}

void TrainingLayer::nextRozaSelected() {
    stepRoza(true);
}

// The number of boats is read at each step because the owned list can change while the menu
// exists. Without boats there is nothing to step to, and the position stays as it is.
void TrainingLayer::stepRoza(bool forward) {
    const int count =
        static_cast<int>(GlobalDataManager::sharedInstance()->pilotPlayer()->boatsOwnedList().size());
    if (count == 0)
        return;
    chooseRoza(forward ? ArcadeChoices::next(mCurrentIndex, count)
                       : ArcadeChoices::previous(mCurrentIndex, count));
    showRoza();
}

void TrainingLayer::showRoza() {
    RozaStats* stats = mCurrentRozaStats.get();
    // Without a boat there is nothing to draw, but Start still has to be brought up to date.
    if (!stats) {
        updateStartButton();
        return;
    }
    const float k = ModeMenuScreen::k();
    // The earlier boat has to leave the window before its reference is replaced, or the pictures
    // would pile up there.
    if (mCurrentRoza)
        mCurrentRoza->removeFromParentAndCleanup(true);
    mCurrentRoza = Roza::rozaWithRozaStats(stats);
    const CGSize box = mRozaInfo->contentSize();
    if (mCurrentRoza) {
        mCurrentRoza->setPosition({box.width / 2, box.height / 2});
        mRozaInfo->addChild(mCurrentRoza.get());
    } else {
        // The name, class card and statistics are still shown for such a boat; the missing picture
        // is what keeps Start disabled in updateStartButton.
        Log::error("training: boat type %d cannot be drawn; it cannot be raced", stats->rozaInfos().rozaType);
    }
    // The card is replaced before the name is fitted, because the name's room is measured up to
    // the new card.
    replaceClassCard(mRozaCard, mRozaInfo.get(), stats->rozaInfos().rozaClass);
    mLabelRoza->setString(stats->rozaInfos().rozaName);
    // Clear of the class card on its right, whose art is as wide in points on every screen: the name is
    // centred, so its room is twice the way from its centre to the card.
    float room = 140 * k;
    if (mRozaCard) {
        // Taking off half the width relies on the card being anchored at its middle. At k = 1 the
        // name is centred at 95, so a card whose left edge is at 160 leaves 2 * (160 - 3 - 95) =
        // 124 points, less than the usual 140.
        const float cardLeft = mRozaCard->position().x - mRozaCard->boundingBox().size.width / 2;
        room = std::min(room, 2 * (cardLeft - 3 * k - mLabelRoza->position().x));
    }
    fitLabel(mLabelRoza.get(), 1, room);
    updateStatsGrid();
    updateStartButton();
}

// Start needs an open track, a chosen boat and a picture of that boat. startEvent relies on this
// when it uses the boat without testing it, so whatever changes one of the three must call this
// afterwards.
void TrainingLayer::updateStartButton() {
    enableDimmed(mStartButItem.get(), !currentTrackInfos().isLocked() && mCurrentRozaStats && mCurrentRoza);
}

void TrainingLayer::previousStatsMode() {
    // The pages go round: before the best times comes the profile page, and nextStatsMode goes the
    // other way. Comparing with <= and not == also brings a value below the range back into it.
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
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // Zero is what statsPage passes when there is no record; 62.348 reads as 62.35 seconds.
    if (!(seconds > 0) || seconds > kLongestTime)
        return "--";
    return LocalizedFormat::format("%.2fs", {static_cast<double>(seconds)});
}

// Works out one page's texts without touching a label. Cells are indexed by column, then row.
// Missing records and a missing boat are allowed for: they come out as dashes for times and as
// zeros for counts.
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
        // The three columns widen the search step by step: this boat on this track, then its class
        // on this track, then any boat on this track. Each column holds the training time above
        // the event time.
        const BestStat* record = times ? times->getBestStat(rozaClass, rozaType, trackType) : nullptr;
        page.cells[0] = {timeText(record ? record->bestTimeTraining() : 0),
                         timeText(record ? record->bestTimeEvent() : 0)};
        page.cells[1] = {timeText(times ? times->getBestTrainingTimeForClass(rozaClass, trackType) : 0),
                         timeText(times ? times->getBestEventTimeForClass(rozaClass, trackType) : 0)};
        page.cells[2] = {timeText(times ? times->getBestTrainingTime(trackType) : 0),
                         timeText(times ? times->getBestEventTime(trackType) : 0)};
        return page;
    }
    // Two pages share this branch because their rows are the same, this boat and all boats; what
    // differs is the three columns. Unlike the best times, these figures do not depend on the
    // chosen track.
    case kRozaStats:
    case kMoarStats: {
        const bool races = mode == kRozaStats;
        page = {text(races ? "Roza Stats" : "Moar Stats"),
                {text("This Roza"), text("All")},
                races ? std::array{text("Races"), text("win"), text("podium")}
                      : std::array{text("Time played"), text("kills"), text("crashes")},
                {}};
        // Index 0 is the upper row and index 1 the lower, matching the row titles just set. Either
        // entry may be null and then counts as zero.
        const BestStat* records[2] = {times ? times->getBestStatForAllTrack(rozaClass, rozaType) : nullptr,
                                      times ? times->getBestStatAllBoats() : nullptr};
        for (std::size_t row = 0; row < 2; ++row) {
            const BestStat* record = records[row];
            if (races) {
                page.cells[0][row] = statCount(record ? record->nbRace() : 0);
                page.cells[1][row] = statCount(record ? record->nbVictory() : 0);
                page.cells[2][row] = statCount(record ? record->nbPodium() : 0);
            } else {
                page.cells[0][row] = Tools::formatTime(record ? static_cast<int>(record->timePlayed()) : 0);
                page.cells[1][row] = statCount(record ? record->kill() : 0);
                page.cells[2][row] = statCount(record ? record->crash() : 0);
            }
        }
        return page;
    }
    case kProfileStats: {
        const PilotPlayer* player = data->pilotPlayer();
        // This page has one row of values. The second row's title is empty and its cells keep the
        // empty strings they start with, so that row shows no text.
        page = {
            text("Profile Stats"), {text("Earned"), ""}, {text("Boats"), text("Coins"), text("Tools")}, {}};
        page.cells[0][0] = player ? player->rozaOwnedformatted() : "";
        page.cells[1][0] = statCount(player ? player->allTimeGold() : 0);
        page.cells[2][0] = statCount(player ? player->allTimeTool() : 0);
        return page;
    }
    default:
        return page;
    }
}

// Writes the current page into the labels and fits them to the table. It is called after each
// change of track, boat or page, and sets every text and scale afresh, so nothing of the earlier
// page remains.
void TrainingLayer::updateStatsGrid() {
    if (mCurrentMode < 0 || mCurrentMode >= kStatsModes)
        return;
    const StatsPage page = statsPage(mCurrentMode, mCurrentRozaStats.get(), currentTrackInfos().trackName());
    const float k = ModeMenuScreen::k();
    mLabelDescriptionTitle->setString(page.title);
    fitLabel(mLabelDescriptionTitle.get(), 1, 200 * k);
    // The title keeps to the band between the window's top and its grid: the tablet's font is tall
    // enough at the width's scale to run under the grid and past the frame.
    const float gridTop = (kStatsGridOrigin.y + kRowHeights[0] + kRowHeights[1] + kRowHeights[2]) * k;
    const float band = mDescription->contentSize().height - 8 * k - gridTop - 2 * k;
    const float titleHeight = mLabelDescriptionTitle->contentSize().height;
    // contentSize does not include the scale, hence the product. A title 24 points high at scale 1
    // exceeds a band of 22 and is set to 22 / 24, about 0.92; one that fits keeps the scale its
    // width gave it.
    if (titleHeight > 0 && titleHeight * mLabelDescriptionTitle->scale() > band)
        mLabelDescriptionTitle->setScale(band / titleHeight);
    // Every text inside its cell, a little clear of its lines; the row titles at one scale, the column titles
    // at another and the cells at a third, each the largest at which all of its kind fit, so that the table
    // reads evenly.
    const std::array<VLLabelBMFont*, 5> titles{mRow1TitleLbl.get(), mRow2TitleLbl.get(),
                                               mColumn1TitleLbl.get(), mColumn2TitleLbl.get(),
                                               mColumn3TitleLbl.get()};
    // Same order as the labels above and the widths below: the two row titles, then the three
    // column titles. The spans further down cut all three arrays at 2.
    const std::array<std::string, 5> titleTexts{page.rows[0], page.rows[1], page.columns[0], page.columns[1],
                                                page.columns[2]};
    // Leaves 3 points clear on each side, so a column of 53 gives 47 points for text and one of 50
    // gives 44.
    const auto room = [k](float columnWidth) { return (columnWidth - 6) * k; };
    const std::array<float, 5> titleWidths{room(kColumnWidths[0]), room(kColumnWidths[0]),
                                           room(kColumnWidths[1]), room(kColumnWidths[2]),
                                           room(kColumnWidths[3])};
    const std::array<VLLabelBMFont*, 6> cells{m1_1Lbl.get(), m1_2Lbl.get(), m2_1Lbl.get(),
                                              m2_2Lbl.get(), m3_1Lbl.get(), m3_2Lbl.get()};
    // Goes over the group twice: the first pass sets the texts and finds the smallest scale
    // needed, the second applies it to all, since the last label may be the one that lowers it.
    // With 47 points of room, texts 60 and 40 wide would need about 0.78 and 1.18, so both get
    // 0.78. It returns that scale for fitTitles to judge.
    const auto fitAll = [k](std::span<VLLabelBMFont* const> labels, std::span<const std::string> texts,
                            std::span<const float> widths, float scale) {
        float shared = scale;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            labels[i]->setString(texts[i]);
            const float width = labels[i]->contentSize().width;
            // An empty text has no width to divide by and sets no limit on the others.
            if (width > 0)
                shared = std::min(shared, widths[i] / width);
            // The rows' height as well as the columns' width.
            const float height = gridLetters(*labels[i]).height;
            if (height > 0)
                shared = std::min(shared, (kLowestRow - 2 * kCellClear) * k / height);
        }
        for (VLLabelBMFont* target : labels) {
            target->setScale(shared);
            // Worked out again for each text, because the anchor depends on the number of lines,
            // which changes when a title is broken.
            target->setAnchorPoint({0.5f, gridLetters(*target).anchorY});
        }
        return shared;
    };
    // The row titles shrink on their own, the column titles together; a group too small to read on one line
    // breaks its titles of two words onto two.
    const auto fitTitles = [&fitAll](std::span<VLLabelBMFont* const> labels,
                                     std::span<const std::string> texts, std::span<const float> widths) {
        // Tries one line first and keeps it if the scale reached is at least 0.55. Otherwise the
        // fit starts over from the full title scale, since the broken titles are narrower but
        // taller.
        if (fitAll(labels, texts, widths, kTitleScale) >= kLegibleTitleScale)
            return;
        std::vector<std::string> broken(texts.begin(), texts.end());
        for (std::string& text : broken)
            if (const std::size_t space = text.find(' '); space != std::string::npos)
                text[space] = '\n';
        fitAll(labels, broken, widths, kTitleScale);
    };
    // The two groups are fitted apart, so a long column title does not shrink the row titles, and
    // one group may break its titles while the other does not.
    fitTitles(std::span(titles).first(2), std::span(titleTexts).first(2), std::span(titleWidths).first(2));
    fitTitles(std::span(titles).subspan(2), std::span(titleTexts).subspan(2),
              std::span(titleWidths).subspan(2));
    // Column by column, upper row first, as in the array of cell labels. The values are fitted but
    // not broken onto two lines.
    const std::array<std::string, 6> cellTexts{page.cells[0][0], page.cells[0][1], page.cells[1][0],
                                               page.cells[1][1], page.cells[2][0], page.cells[2][1]};
    const std::array<float, 6> cellWidths{room(kColumnWidths[1]), room(kColumnWidths[1]),
                                          room(kColumnWidths[2]), room(kColumnWidths[2]),
                                          room(kColumnWidths[3]), room(kColumnWidths[3])};
    fitAll(cells, cellTexts, cellWidths, kCellScale);
}

// Reads the page back from the labels, so it gives what is on the screen and not what statsPage
// would return now.
TrainingLayer::StatsPage TrainingLayer::shownPage() const {
    // A title broken onto two lines reads as its words.
    const auto words = [](const VLLabelBMFont* label) {
        std::string text = label->string();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    return {mLabelDescriptionTitle->string(),
            {words(mRow1TitleLbl.get()), words(mRow2TitleLbl.get())},
            {words(mColumn1TitleLbl.get()), words(mColumn2TitleLbl.get()), words(mColumn3TitleLbl.get())},
            {{{m1_1Lbl->string(), m1_2Lbl->string()},
              {m2_1Lbl->string(), m2_2Lbl->string()},
              {m3_1Lbl->string(), m3_2Lbl->string()}}}};
}

void TrainingLayer::showMenu() {
    setVisible(true);
    mShopMenu->setVisible(true);
    // Ends a fade that may still be running from an earlier showing, so that two do not set the
    // opacity at once.
    mShopMenu->stopAllActions();
    mShopMenu->runAction(VLFadeIn::actionWithDuration(kTrainingMenuFade));
    slideIn(kTrainingArrowFade);
    setupControllerForLayer();
    nameScreen();
    // The conversation starts after the menu is shown and its controller is set up, and just while
    // the story has not marked it as done. Without a story it is skipped.
    const StoryCoordinator* story = StoryCoordinator::current();
    if (story && !story->hasDoneConvo(kConvo))
        launchConvo(kConvo);
}

void TrainingLayer::hideMenu() {
    slideOut();
}

void TrainingLayer::closeAndGoToParent() {
    // The result is not used: a failed write is logged by TrainingChoice, and the menu closes all
    // the same.
    save();
    // Captures the reference to the parent and not the layer, so the callback does not depend on
    // this menu still existing, and it tests that the parent does.
    leaveThen([parent = mParentLayer] {
        if (MainMenuLayer* menu = parent.get())
            menu->showCampaignMenu();
    });
}

void TrainingLayer::setGameSettings() {
    const TrackInfos& track = currentTrackInfos();
    // The race gets the stats held by the drawn boat, so without a picture it gets null.
    ProfileSettings::sharedInstance()->setGame(GameSettings::kTraining, 0, 0, track.trackName(),
                                               mCurrentRoza ? mCurrentRoza->stats() : nullptr, nullptr,
                                               Track::getMusicForTrack(track.trackName()), nullptr, false);
}

void TrainingLayer::startEvent() {
    // The callback uses mCurrentRozaStats without a test, because Start is enabled just when a
    // boat is chosen and drawn. The choice is saved first, so that it is remembered whatever
    // happens in the race.
    raceIfEnabled(mStartButItem.get(), "training: Start is disabled on a locked track or without a boat",
                  [this] {
                      save();
                      setGameSettings();
                      Log::info("training: boat %d on track %d", mCurrentRozaStats->rozaInfos().rozaType,
                                currentTrackInfos().trackName());
                  });
}

void TrainingLayer::pressA(const VLNode* /*row*/) {
    // The button starts the race from whichever row is selected, so the row is not looked at.
    Navig2DMenuContainer::pressItem(mStartButItem.get());
}

// Arrows are looked up by the window they were added for, so this and the two methods below need
// no members of their own for them.
VLMenuItemSprite* TrainingLayer::trackArrow(bool left) const {
    return mArrows.arrow(mTrackWindow.get(), left);
}

VLMenuItemSprite* TrainingLayer::rozaArrow(bool left) const {
    return mArrows.arrow(mRozaInfo.get(), left);
}

VLMenuItemSprite* TrainingLayer::statsArrow(bool left) const {
    return mArrows.arrow(mDescription.get(), left);
}
