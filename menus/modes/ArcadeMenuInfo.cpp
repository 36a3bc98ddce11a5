/*
 * Builds and runs the arcade set-up screen: five windows with a pair of arrows each, and the Back
 * and Start buttons. An arrow press goes through step() to one stepping method, which changes the
 * choices in memory and then refreshes that choice's label; a new boat or track also re-evaluates
 * Start. The boat and track choices are positions in the two lists read by load(), so lists and
 * choices belong together. Starting a race saves the choices, then hands them to the profile's
 * settings.
 */
#include "menus/modes/ArcadeMenuInfo.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/VisibleScreen.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "platform/core/Log.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaGun.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <array>
#include <utility>

using platform::Log;

namespace {

constexpr vlColor3B kArcadePurple{129, 20, 235};
constexpr vlColor3B kLockedBoatBlack{0, 0, 0};
constexpr float kArcadeMove = 0.2f;
constexpr float kArcadeLateMove = 0.1f;
constexpr float kArcadeArrowFade = 0.2f;
// Equals kArcadeMove plus kArcadeLateMove, 0.2 + 0.1. The layer is hidden after this time when
// going back, so a longer slide needs a longer delay here too.
constexpr float kArcadeBackDelay = 0.3f;
constexpr std::uint8_t kArcadeChoiceOpacity = 220;
constexpr int kArcadeChoiceStyle = WKLWindow::kStyleLive | WKLWindow::kStyleHeader;
constexpr float kAttributesScale = 0.85f;
// The attributes' grid in the boat window, phone points: clear of the window's left arrow, which reaches 13
// points in. Its two columns and its four rows, and where the names begin in theirs.
constexpr CGPoint kAttributesGrid{16, 8};
constexpr float kNamesWidth = 90;
constexpr float kValuesWidth = 40;
// Four rows of 20 make the grid 80 high; standing at 8 it ends at 88, the height at which the
// boat's name begins.
constexpr float kAttributeRow = 20;
constexpr float kNameInset = 7;

std::string countText(int value) {
    return std::to_string(value) + " ";
}

// Passes null through, so that a label can be made and scaled in one expression and checked later
// with the others.
VLLabelBMFont* scaled(VLLabelBMFont* label, float scale) {
    if (label)
        label->setScale(scale);
    return label;
}

// The set-up's values were sized on the retina screen, whose content scale of 2 multiplies them: every
// screen keeps that size in points. The phone's small fonts are as large in points as the retina's, and the
// tablet, twice the phone's points, draws the large fonts a pixel to a point: its doubling is in its fonts.
constexpr float kArcadeLabelFactor = 2;

// A phone value of 0.75 becomes 1.5. Whatever is handed to fitLabel or setScale goes through here,
// or the text would come out at half its size.
float labelScale(float phone) {
    return phone * kArcadeLabelFactor;
}

// The four attribute lines, each split where its localised format leaves its run of blanks: the names go
// into the grid's left column and the values into its right one, so that they line up whatever the font.
std::array<std::pair<std::string, std::string>, ArcadeMenuInfo::kAttributeLines>
attributeColumns(const RozaAttributes& base) {
    const std::array<std::pair<const char*, float>, ArcadeMenuInfo::kAttributeLines> lines{
        {{"top speed:    %.0f", base.topSpeed},
         {"accel.:              %.0f", base.acceleration},
         {"braking:         %.0f", base.braking},
         {"downforce:   %.0f", base.downforce}}};
    std::array<std::pair<std::string, std::string>, ArcadeMenuInfo::kAttributeLines> columns;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = LocalizedFormat::format(lines[i].first, {double(lines[i].second)});
        // The first run of two blanks is the split, so single blanks inside a name are kept. "top
        // speed:    50" has its run at 10 and its value at 14, giving "top speed:" and "50".
        const std::size_t blanks = line.find("  ");
        const std::size_t start =
            line.find_first_not_of(' ', blanks == std::string::npos ? line.size() : blanks);
        // Without a double blank the position is npos: the minimum then keeps the whole line as
        // the name, and the value stays empty.
        columns[i].first = line.substr(0, std::min(blanks, line.size()));
        if (start != std::string::npos)
            columns[i].second = line.substr(start);
    }
    return columns;
}

// Stands the label's letters, not its line, on its position's height: the font's letters fill the top of
// its lines, and a line centred on a row of the table would hold them high in it.
void centreLetters(VLLabelBMFont* label) {
    float low = 0, high = 0;
    bool any = false;
    for (const RefPtr<VLNode>& letter : label->children()) {
        // Hidden letters are skipped, as they would stretch the measured range without being seen.
        if (!letter->visible())
            continue;
        const CGRect box = letter->boundingBox();
        low = any ? std::min(low, box.minY()) : box.minY();
        high = any ? std::max(high, box.maxY()) : box.maxY();
        any = true;
    }
    const float height = label->contentSize().height;
    // An empty text has no letters to measure and keeps its anchor; the height test also prevents
    // a division by zero.
    if (any && height > 0)
        label->setAnchorPoint({label->anchorPoint().x, (low + high) / 2 / height});
}

} // namespace

bool ArcadeMenuInfo::initWithParent(MainMenuLayer* parent) {
    if (!VLLayer::init())
        return false;
    mParentLayer = parent;
    winSize = VLDirector::sharedDirector()->winSize();
    // Must come before the menu is built, whose labels are filled from the lists and choices read
    // here.
    load();
    if (!createArcadeMenu())
        return false;
    // The layer is built complete but stays hidden until showMenu().
    setVisible(false);
    return true;
}

ArcadeMenuInfo::ArcadeMenuInfo() = default;

ArcadeMenuInfo::~ArcadeMenuInfo() = default;

// The completed licence categories decide the open classes and the boat list, and the open classes
// decide the tracks. The choices come last, because their positions only have a meaning in these
// two lists; a list replaced alone would leave its position pointing at another entry.
void ArcadeMenuInfo::load() {
    const int completed = RozaInfo::completedCategories();
    mRozaClassSupported = RozaInfo::openClasses(completed);
    mRozaArray = RozaInfo::listFor(completed);
    mTrackArray = TrackInfos::listFor(mRozaClassSupported);
    mChoices = ArcadeChoices::load(mRozaArray, mTrackArray);
}

bool ArcadeMenuInfo::save() const {
    return mChoices.save(mRozaArray, mTrackArray);
}

const RozaInfo& ArcadeMenuInfo::currentRozaInfos() const {
    // Static, because a reference to it is returned and must outlive the call.
    static constexpr RozaInfo kNone{0, true};
    // A negative position becomes a huge unsigned number, so the single comparison below rejects
    // both ends as well as an empty list.
    const auto index = static_cast<std::size_t>(mChoices.rozaIndex);
    return index < mRozaArray.size() ? mRozaArray[index] : kNone;
}

const TrackInfos& ArcadeMenuInfo::currentTrackInfos() const {
    return TrackInfos::at(mTrackArray, mChoices.trackIndex);
}

// Makes the windows and buttons, registers their slides, fills the windows with labels, then adds
// the arrows and the menu. The first refresh of the labels comes at the end, since it uses the
// labels, locks and Start button without making them. False means a required window, label or
// arrow could not be made.
bool ArcadeMenuInfo::createArcadeMenu() {
    const float k = ModeMenuScreen::k();
    const float W = winSize.width, H = winSize.height;

    mArcadeWindow = window({250 * k, 50 * k}, 255, "Arcade Race Setup", 4, 0, kGreyCorners, kArcadePurple);
    mBackButton = makeBackButton(WKLWindow::kStyleLive | WKLWindow::kStyleFooter, kArcadePurple);
    mStartButton = makeStartButton(WKLWindow::kStyleLive | WKLWindow::kStyleFooter, kArcadePurple);
    const vlColor3B corners = WKLWindow::kDefaultCornerColor, centre = WKLWindow::kDefaultCenterColor;
    mWindows[kLaps] =
        window({150 * k, 100 * k}, kArcadeChoiceOpacity, "Laps", 1, kArcadeChoiceStyle, corners, centre);
    mWindows[kOpponents] =
        window({150 * k, 100 * k}, kArcadeChoiceOpacity, "Opponents", 1, kArcadeChoiceStyle, corners, centre);
    mWindows[kRoza] =
        window({250 * k, 120 * k}, kArcadeChoiceOpacity, "", 1, kArcadeChoiceStyle, corners, centre);
    mWindows[kTrack] = window({250 * k, 80 * k}, kArcadeChoiceOpacity, "Track Selection", 1,
                              kArcadeChoiceStyle, corners, centre);
    mWindows[kGun] =
        window({160 * k, 50 * k}, kArcadeChoiceOpacity, "", 1, WKLWindow::kStyleLive, corners, centre);
    // Checked before anything is added to the layer or given to the slide, both of which use these
    // pointers directly.
    if (!mArcadeWindow || !mBackButton || !mStartButton)
        return false;
    for (const RefPtr<WKLWindow>& choice : mWindows)
        if (!choice)
            return false;

    addChild(mArcadeWindow.get());
    for (const RefPtr<WKLWindow>& choice : mWindows) {
        // Anchored at the bottom left, so the slide places below are corners, not centres. The
        // boat window, 250 by 120 at (35, 142), has its centre at (160, 202), the point
        // createAllArrows() uses for it.
        choice->setAnchorPoint({0, 0});
        addChild(choice.get());
    }
    // Back and Start wait at their shown places; the laps window starts off the right edge and hides a
    // little nearer.
    const auto startingAt = [](CGPoint start, MenuSlide::Move move) {
        move.start = start;
        return move;
    };
    const CGPoint back{60 * k, 30 * k}, start{W - 60 * k, 30 * k};
    mSlide.add(startingAt(back, {mBackButton, {60 * k, -70 * k}, back, kArcadeMove, kArcadeMove}));
    mSlide.add(startingAt(start, {mStartButton, {W - 60 * k, -70 * k}, start, kArcadeMove, kArcadeMove}));
    mSlide.add({mArcadeWindow, {W / 2, H + 70 * k}, {W / 2, H - 30 * k}, kArcadeMove, kArcadeMove});
    mSlide.add(
        startingAt({585 * k, 162 * k},
                   {mWindows[kLaps], {580 * k, 162 * k}, {W - 160 * k, 162 * k}, kArcadeMove, kArcadeMove}));
    mSlide.add({mWindows[kOpponents],
                {W + 60 * k, 60 * k},
                {W - 160 * k, 60 * k},
                kArcadeMove,
                kArcadeMove,
                kArcadeLateMove,
                kArcadeLateMove});
    mSlide.add({mWindows[kRoza], {-285 * k, 142 * k}, {35 * k, 142 * k}, kArcadeMove, kArcadeMove});
    mSlide.add({mWindows[kTrack],
                {-285 * k, 58 * k},
                {35 * k, 58 * k},
                kArcadeMove,
                kArcadeMove,
                kArcadeLateMove,
                kArcadeLateMove});
    mSlide.add(
        {mWindows[kGun], {W / 2 - 80 * k, -70 * k}, {W / 2 - 80 * k, 5 * k}, kArcadeMove, kArcadeMove});

    // The values in their windows.
    mLabelLap =
        scaled(makeLabel(countText(mChoices.laps), kLargeFont, {80 * k, 35 * k}, mWindows[kLaps].get()),
               labelScale(0.75f));
    mLabelOpponents = scaled(
        makeLabel(countText(mChoices.opponents), kLargeFont, {80 * k, 35 * k}, mWindows[kOpponents].get()),
        labelScale(0.75f));
    WKLWindow* rozaWindow = mWindows[kRoza].get();
    mRozaLock = frame("lock.png");
    placeIn(rozaWindow, mRozaLock.get(), {250 - 30, 30}, 2);
    const std::array<float, 2> widths{kNamesWidth * k, kValuesWidth * k};
    // Two widths and four heights, matching the column and row counts passed to the grid.
    const std::array<float, kAttributeLines> heights{kAttributeRow * k, kAttributeRow * k, kAttributeRow * k,
                                                     kAttributeRow * k};
    auto* grid = newAutoreleased<WKLGrid>();
    // The grid is only a background: if it cannot be made, the attributes are still shown without
    // it.
    if (grid->initWithSize(widths, false, heights, false, 2, 4)) {
        grid->setAnchorPoint({0, 0});
        grid->setPosition({kAttributesGrid.x * k, kAttributesGrid.y * k});
        grid->setOpacity(175);
        // Dimmed, so that the white attributes read on both greys of the chequer.
        for (const RefPtr<VLSprite>& piece : grid->gridSprites())
            piece->setColor(kGridTint);
        rozaWindow->addChild(grid);
    }
    // The attributes fill the grid, a line in each row: names a little in from its left side, values
    // centred in the right column. A label a line, as the rows keep their height: four lines of one label
    // stand a line of the font apart, which no scale that fits the names makes a row.
    for (std::size_t row = 0; row < kAttributeLines; ++row) {
        // The centre of the row, counted from the top: row 0 gives 8 + 3.5 * 20 = 78 and row 3
        // gives 8 + 0.5 * 20 = 18, both times k.
        const float y =
            (kAttributesGrid.y + (static_cast<float>(kAttributeLines - row) - 0.5f) * kAttributeRow) * k;
        mStatNames[row] =
            scaled(makeLabel("", kSmallFont, {(kAttributesGrid.x + kNameInset) * k, y}, rozaWindow),
                   labelScale(kAttributesScale));
        // The middle of the right column, 16 + 90 + 40 / 2 = 126 phone points from the window's
        // left side.
        mStatValues[row] =
            scaled(makeLabel("", kSmallFont, {(kAttributesGrid.x + kNamesWidth + kValuesWidth / 2) * k, y},
                             rozaWindow),
                   labelScale(kAttributesScale));
        // Required, because updateRozaLabel() writes to all eight labels without testing them.
        if (!mStatNames[row] || !mStatValues[row])
            return false;
        mStatNames[row]->setAnchorPoint({0, 0.5f});
    }
    mLabelRoza = scaled(makeLabel("", kOutlineFont, {120 * k, 88 * k}, rozaWindow), labelScale(0.5f));
    mLabelTrack = scaled(makeLabel(countText(currentTrackInfos().trackName()), kLargeFont, {130 * k, 30 * k},
                                   mWindows[kTrack].get()),
                         labelScale(0.6f));
    mTrackLock = frame("lock.png");
    placeIn(mWindows[kTrack].get(), mTrackLock.get(), {30, 30}, 2);
    mLabelGuns =
        scaled(makeLabel("", kLargeFont, {79 * k, 25 * k}, mWindows[kGun].get()), labelScale(kGunScale));
    // The update methods use these labels untested, so a missing one ends the set-up here. The
    // locks are not in the list, as a boat or track can be shown without one.
    if (!mLabelLap || !mLabelOpponents || !mLabelRoza || !mLabelTrack || !mLabelGuns)
        return false;
    // Centred across but standing on its lower edge, so a name shrunk to fit stays on the same
    // base just above the grid.
    mLabelRoza->setAnchorPoint({0.5f, 0});

    // The arrows must exist before the menu is made, which takes them as items beside Back and
    // Start.
    if (!createAllArrows())
        return false;
    mArcadeMenu = VLMenu::menuWithItems({mBackButton.get(), mStartButton.get()});
    for (VLMenuItemSprite* item : mArrows.items())
        mArcadeMenu->addChild(item);
    mArcadeMenu->setPosition({0, 0});
    // Hidden separately from the layer, so showMenu() has to show both.
    mArcadeMenu->setVisible(false);
    addChild(mArcadeMenu.get(), 3);

    updateGunLabel();
    updateTrackLabel();
    // Comes after the track's refresh: that one sets Start while there is no boat yet, which
    // disables it, and this one sets it again with the boat in place.
    updateRozaLabel();
    updateLapLabel();
    updateOppoLabel();

    const std::array<VLNode*, 7> navigation{
        mWindows[kRoza].get(),      mWindows[kTrack].get(), mWindows[kGun].get(), mWindows[kLaps].get(),
        mWindows[kOpponents].get(), mBackButton.get(),      mStartButton.get()};
    createNavig(navigation, 1, static_cast<int>(navigation.size()));
    return true;
}

bool ArcadeMenuInfo::createAllArrows() {
    const float k = ModeMenuScreen::k();
    const float W = winSize.width;
    // Each window's reference point: the middle of its shown place.
    const std::array<CGPoint, kChoices> reference{CGPoint{160 * k, 202 * k}, CGPoint{160 * k, 98 * k},
                                                  CGPoint{W / 2 - 2 * k, 30 * k},
                                                  CGPoint{W - 87 * k, 212 * k}, CGPoint{W - 87 * k, 108 * k}};
    // The arrows belong to this layer and keep their block; a strong reference in it would make
    // the layer hold itself alive. A press after the layer has gone does nothing.
    WeakRef<ArcadeMenuInfo> weak(this);
    for (std::size_t choice = 0; choice < kChoices; ++choice) {
        const WKLWindow* face = mWindows[choice].get();
        if (!mArrows.add(face, reference[choice], face->contentSize(), k, [weak, choice](bool left) {
                if (ArcadeMenuInfo* self = weak.get())
                    self->step(static_cast<Choice>(choice), left);
            }))
            return false;
    }
    return true;
}

// The one path from every arrow to the choices. Steps change memory only; nothing is stored until
// save().
void ArcadeMenuInfo::step(Choice choice, bool left) {
    play(kSoundConfirm);
    switch (choice) {
    case kRoza:
        left ? previousRoza() : nextRoza();
        return;
    case kTrack:
        left ? previousTrack() : nextTrack();
        return;
    case kGun:
        left ? previousGuns() : nextGuns();
        return;
    case kLaps:
        left ? previousLap() : nextLap();
        return;
    case kOpponents:
        left ? previousOpponents() : nextOpponents();
        return;
    // The number of choices, not a choice: listed to complete the switch, and changes nothing.
    case kChoices:
        return;
    }
}

// The size is taken from the list at each step, so wrapping follows the list loaded last; an empty
// list keeps position 0.
void ArcadeMenuInfo::previousRoza() {
    mChoices.rozaIndex = ArcadeChoices::previous(mChoices.rozaIndex, static_cast<int>(mRozaArray.size()));
    updateRozaLabel();
}

void ArcadeMenuInfo::nextRoza() {
    mChoices.rozaIndex = ArcadeChoices::next(mChoices.rozaIndex, static_cast<int>(mRozaArray.size()));
    updateRozaLabel();
}

void ArcadeMenuInfo::previousTrack() {
    mChoices.trackIndex = ArcadeChoices::previous(mChoices.trackIndex, static_cast<int>(mTrackArray.size()));
    updateTrackLabel();
}

void ArcadeMenuInfo::nextTrack() {
    mChoices.trackIndex = ArcadeChoices::next(mChoices.trackIndex, static_cast<int>(mTrackArray.size()));
    updateTrackLabel();
}

void ArcadeMenuInfo::previousLap() {
    mChoices.previousLap();
    updateLapLabel();
}

void ArcadeMenuInfo::nextLap() {
    mChoices.nextLap();
    updateLapLabel();
}

void ArcadeMenuInfo::previousOpponents() {
    mChoices.previousOpponents();
    updateOppoLabel();
}

void ArcadeMenuInfo::nextOpponents() {
    mChoices.nextOpponents();
    updateOppoLabel();
}

void ArcadeMenuInfo::previousGuns() {
    mChoices.previousGun();
    updateGunLabel();
}

void ArcadeMenuInfo::nextGuns() {
    mChoices.nextGun();
    updateGunLabel();
}

void ArcadeMenuInfo::updateLapLabel() {
    mLabelLap->setString(countText(mChoices.laps));
}

void ArcadeMenuInfo::updateOppoLabel() {
    mLabelOpponents->setString(countText(mChoices.opponents));
}

// Picks the smaller scale from kLongGunName on, counted in bytes, so an accented letter in UTF-8
// counts more than once. The width limit is applied afterwards by the caller.
float ArcadeMenuInfo::gunLabelScale(const std::string& name) {
    return name.size() >= kLongGunName ? kLongGunScale : kGunScale;
}

void ArcadeMenuInfo::updateGunLabel() {
    // No gun, -1, takes the same lookup as the real types, so its text comes from there too.
    const std::string name = RozaGun::getGunNameForType(mChoices.gun);
    mLabelGuns->setString(name);
    // Between the window's arrows.
    fitLabel(mLabelGuns.get(), labelScale(gunLabelScale(name)), 120 * k());
}

void ArcadeMenuInfo::updateTrackLabel() {
    // Clear of the lock on its left.
    showTrack(mLabelTrack.get(), mTrackLock.get(), currentTrackInfos(), labelScale(0.6f), 160 * k());
    // The new track may be locked or open, which changes whether Start can be used.
    updateStartButton();
}

// Replaces the drawn boat, then refreshes its name, attributes, lock and the Start button. A type
// without a drawable boat or without stats keeps its name, loses its attributes, and cannot be
// raced.
void ArcadeMenuInfo::updateRozaLabel() {
    if (mRoza) {
        // The old boat leaves the window first, or it would stay visible under the next one.
        mRoza->removeFromParentAndCleanup(true);
        mRoza = nullptr;
    }
    const RozaInfo& entry = currentRozaInfos();
    const float k = ModeMenuScreen::k();
    mRoza = Roza::rozaWithRozaType(entry.rozaType());
    RozaStats* stats = mRoza ? mRoza->stats() : nullptr;
    if (!mRoza || !stats) {
        Log::error("arcade: boat type %d cannot be drawn; it cannot be raced", entry.rozaType());
        // Also drops a boat that was made but has no stats; updateStartButton() reads this null as
        // a reason to disable Start.
        mRoza = nullptr;
        // The name is taken from stats made for the type, as there is no boat to ask.
        mLabelRoza->setString(RozaStats::createRozaStatsFromType(entry.rozaType())->rozaInfos().rozaName);
        for (std::size_t row = 0; row < kAttributeLines; ++row) {
            mStatNames[row]->setString("");
            mStatValues[row]->setString("");
        }
        if (mRozaLock)
            mRozaLock->setVisible(true);
        updateStartButton();
        return;
    }
    mRoza->setAnchorPoint({0, 0});
    mRoza->setPosition({195 * k, 55 * k});
    mWindows[kRoza]->addChild(mRoza.get());
    mLabelRoza->setString(stats->rozaInfos().rozaName);
    fitLabel(mLabelRoza.get(), labelScale(0.5f), 230 * k);
    // Every line at one scale, the largest at which each name fits its cell (2 points clear of the column's
    // line) and each line its row.
    const auto columns = attributeColumns(stats->baseAttributes());
    float scale = labelScale(kAttributesScale);
    for (std::size_t row = 0; row < kAttributeLines; ++row) {
        mStatNames[row]->setString(columns[row].first);
        mStatValues[row]->setString(columns[row].second);
        for (const auto& [label, room] : {std::pair{mStatNames[row].get(), kNamesWidth - kNameInset - 2},
                                          std::pair{mStatValues[row].get(), kValuesWidth - kNameInset}}) {
            const CGSize text = label->contentSize();
            // An empty text has no width and must not be divided by; it sets no limit.
            if (text.width > 0)
                scale = std::min(scale, room * k / text.width);
            if (text.height > 0)
                scale = std::min(scale, (kAttributeRow - 1) * k / text.height);
        }
    }
    // A second pass, because the common scale is known only once all eight labels are measured.
    // The letters are centred again here, since their extent changes with each text.
    for (std::size_t row = 0; row < kAttributeLines; ++row)
        for (VLLabelBMFont* label : {mStatNames[row].get(), mStatValues[row].get()}) {
            label->setScale(scale);
            centreLetters(label);
        }
    // White is set for an open boat, while a locked one is shown as a black shape under its lock.
    mRoza->setColor(entry.isLocked() ? kLockedBoatBlack : kWhite);
    if (mRozaLock)
        mRozaLock->setVisible(entry.isLocked());
    updateStartButton();
}

// Start needs an open boat, an open track and a boat that could be drawn. It must be called after
// mRoza has been settled, as its presence is the third condition.
void ArcadeMenuInfo::updateStartButton() {
    enableDimmed(mStartButton.get(),
                 !currentRozaInfos().isLocked() && !currentTrackInfos().isLocked() && mRoza != nullptr);
}

VLMenuItemSprite* ArcadeMenuInfo::arrow(Choice choice, bool left) const {
    return mArrows.arrow(choiceWindow(choice), left);
}

WKLWindow* ArcadeMenuInfo::choiceWindow(Choice choice) const {
    // kChoices is one past the last window, so it is refused along with negative values before the
    // array is indexed.
    if (choice < 0 || choice >= kChoices)
        return nullptr;
    return mWindows[static_cast<std::size_t>(choice)].get();
}

void ArcadeMenuInfo::showMenu() {
    setVisible(true);
    mArcadeMenu->setVisible(true);
    slideIn(kArcadeArrowFade);
    VisibleScreen::enter("arcade");
    setupControllerForLayer();
}

void ArcadeMenuInfo::hideAnimation() {
    slideOut();
}

// Hides at once, without the slide; closeAndGoToParent() calls it when the slide has had its time.
void ArcadeMenuInfo::hideMenu() {
    setVisible(false);
}

void ArcadeMenuInfo::closeAndGoToParent() {
    // Held weakly by the block, so waiting for the slide does not keep the main menu alive; if it
    // has gone, this layer is still hidden.
    WeakRef<MainMenuLayer> parent = mParentLayer;
    // Drops an earlier close still waiting on this layer, so that a second call restarts the delay
    // instead of showing the parent twice.
    stopAllActions();
    hideAnimation();
    // The layer goes once its elements have slid out.
    runAction(VLSequence::actions(
        {VLDelayTime::actionWithDuration(kArcadeBackDelay), VLCallBlock::actionWithBlock([this, parent] {
             hideMenu();
             if (MainMenuLayer* menu = parent.get())
                 menu->showMenu();
         })}));
}

// Turns the choices into the profile's next game. No opponents selects the mode for racing alone,
// and the last argument is then false even with a gun chosen: 0 opponents and gun 4 give
// kArcadeAlone and false, 5 opponents and gun 4 give kArcade and true.
void ArcadeMenuInfo::setGameSettings(const ArcadeChoices& choices, const RozaInfo& roza,
                                     const TrackInfos& track) {
    RozaStats* hero = RozaStats::createRozaStatsFromType(roza.rozaType());
    hero->equipWeaponOfType(choices.gun, -1);
    const bool alone = choices.opponents == 0;
    ProfileSettings::sharedInstance()->setGame(alone ? GameSettings::kArcadeAlone : GameSettings::kArcade,
                                               choices.laps, choices.opponents, track.trackName(), hero,
                                               nullptr, Track::getMusicForTrack(track.trackName()), nullptr,
                                               !alone && choices.gun != ArcadeChoices::kNoGun);
}

void ArcadeMenuInfo::startArcadeGame() {
    raceIfEnabled(mStartButton.get(), "arcade: Start is disabled on a locked boat or track", [this] {
        // Inside the block, so a refused start stores nothing. The result is not used: the race
        // goes ahead with the choices in memory even when the write fails.
        save();
        setGameSettings(mChoices, currentRozaInfos(), currentTrackInfos());
        Log::info("arcade: boat %d on track %d, %d laps, %d opponents, gun %d", currentRozaInfos().rozaType(),
                  currentTrackInfos().trackName(), mChoices.laps, mChoices.opponents, mChoices.gun);
    });
}

// Only the Back row goes back; any other row, a choice window or null included, presses Start.
void ArcadeMenuInfo::pressA(const VLNode* row) {
    Navig2DMenuContainer::pressItem((row == mBackButton.get() ? mBackButton : mStartButton).get());
}
