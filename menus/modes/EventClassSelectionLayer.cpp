/*
 * Builds and runs the screen where a bundle's event and the boat to race it with are picked.
 * Initialisation makes the fixed windows and buttons, finds the player's boats, adds the title
 * row, then builds the cards and restores the last choice. Choosing a card sets
 * mCurrentEventSelected and redraws the description and the boat; the arrows move
 * mCurrentRozaSelectedIdx and redraw the boat. Showing a boat also notes the boat and event in
 * mRecord, which the next opening reads back. Start needs both an event and a boat: it copies them
 * into ProfileSettings and then replaces the scene.
 */
#include "menus/modes/EventClassSelectionLayer.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/VisibleScreen.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaInfos.h"
#include "career/RozaStats.h"
#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/modes/EventClassLayer.h"
#include "menus/modes/MenuArrow.h"
#include "menus/modes/VLMenuItemEvent.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "story/StoryCoordinator.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>
#include <array>
#include <mutex>

using platform::Localization;
using platform::Log;

namespace {

constexpr vlColor3B kEventsBlue{29, 20, 230};
constexpr vlColor3B kChampionshipGreen{60, 255, 120};
constexpr vlColor3B kEventsYellow{255, 255, 0};
constexpr float kEventsSlide = 0.3f;
constexpr float kFactScale = 1.2f;
constexpr float kBestLapScale = 0.55f;
constexpr std::uint8_t kFactsGridOpacity = 175;
// The description's text keeps above the facts' grid.
constexpr float kEventDescriptionRoom = 38;

// Indexed by event type, in the same order as the cases of colorFor. The strings are keys for
// Localization, so rewording one also changes which translation is looked up.
constexpr std::array<const char*, 8> kTypeNames{"Cup",        "Eliminations", "Last Man Standing",
                                                "Demolition", "Ceasefire",    "Championship",
                                                "Endurance",  "Carnage"};
// Indexed by licence category, 0 to 3; the strings are localisation keys too.
constexpr std::array<const char*, 4> kBundleTitles{"Amateur Events", "National Events", "Pro Events",
                                                   "Super Events"};

// Card 39 of the S bundle carries two rows: its conversation, then, once it is gold, the next one.
constexpr std::array<EventClassSelectionLayer::StoryRow, 22> kStoryTable{{
    {19, 0, 1, 0},  {26, 0, 2, 0},  {21, 0, 4, 0},  {27, 0, 6, 0},  {22, 0, 7, 0},  {30, 1, 1, 0},
    {31, 1, 8, 0},  {23, 1, 11, 0}, {32, 1, 15, 0}, {35, 2, 1, 0},  {36, 2, 10, 0}, {24, 2, 18, 0},
    {37, 2, 24, 0}, {43, 3, 1, 0},  {44, 3, 5, 0},  {49, 3, 9, 0},  {25, 3, 14, 0}, {50, 3, 19, 0},
    {45, 3, 25, 0}, {46, 3, 32, 0}, {47, 3, 39, 0}, {48, 3, 39, 3},
}};

// A label of the events' screen at its scale.
VLLabelBMFont* eventLabel(const std::string& text, const char* font, CGPoint at, float scale, VLNode* parent,
                          int z = 0) {
    // Gives null, with nothing added to the parent, when the font label cannot be made.
    // createEventSelectionMenu checks the labels it later writes to without a null test.
    VLLabelBMFont* made = VLLabelBMFont::labelWithString(text, font);
    if (!made)
        return nullptr;
    made->setPosition(at);
    made->setScale(scale);
    parent->addChild(made, z);
    return made;
}

PilotPlayer* eventsPlayer() {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

} // namespace

std::span<const EventClassSelectionLayer::StoryRow> EventClassSelectionLayer::storyTable() {
    return kStoryTable;
}

// A null bundle answers -1, the same as "no conversation to start".
int EventClassSelectionLayer::pendingConvoFor(const EventBundle* bundle, const StoryCoordinator* story) {
    return bundle ? pendingConvoFor(bundle->licenseCategory(), bundle->events(), story) : -1;
}

// Works on a plain category and list of events, so it needs no bundle object. The answer is a
// conversation's number, or -1 when none should start now.
int EventClassSelectionLayer::pendingConvoFor(int category, std::span<const RefPtr<Event>> events,
                                              const StoryCoordinator* story) {
    if (!story)
        return -1;
    // Rows of other bundles and conversations already done are skipped; the first row left decides
    // and ends the search. With bundle 3's rows up to 47 done, row 48 asks for trophy 3 on card
    // 39: at trophy 2 the answer is -1, at trophy 3 it is 48. The table's order within a bundle is
    // therefore the order the story is told in.
    for (const StoryRow& row : kStoryTable) {
        if (row.category != category || story->hasDoneConvo(row.convo))
            continue;
        // Only the first pending row counts: a later one waits for it.
        if (row.cardIndex >= static_cast<int>(events.size())) {
            // cardIndex counts from 0, so a row for card 39 needs a bundle of at least 40 events.
            // A shorter bundle also holds back the rows after this one.
            Log::error("events: conversation %d waits on card %d, but bundle %d has %zu; none starts",
                       row.convo, row.cardIndex, category, events.size());
            return -1;
        }
        const Event* event = events[static_cast<std::size_t>(row.cardIndex)].get();
        if (event->isLocked() || event->getTrophy() < row.trophy)
            return -1;
        return row.convo;
    }
    return -1;
}

// Type 8 has a colour here but no entry in kTypeNames. Unknown types fall back to white, which is
// also type 0's colour.
vlColor3B EventClassSelectionLayer::colorFor(int eventType) {
    switch (eventType) {
    case 0:
        return {255, 255, 255};
    case 1:
        return {132, 240, 240};
    case 2:
        return {250, 125, 50};
    case 3:
        return {250, 250, 75};
    case 4:
        return {250, 75, 250};
    case 5:
        return kChampionshipGreen;
    case 6:
        return {118, 118, 250};
    case 7:
        return {248, 57, 57};
    case 8:
        return {128, 128, 0};
    default:
        return {255, 255, 255};
    }
}

// The range test comes before the cast to an unsigned index; -1 or 8 gives an empty string, which
// setEventTypeName takes as "leave the label alone".
std::string EventClassSelectionLayer::typeNameFor(int eventType) {
    if (eventType < 0 || eventType >= static_cast<int>(kTypeNames.size()))
        return "";
    return Localization::localized(kTypeNames[static_cast<std::size_t>(eventType)]);
}

std::string EventClassSelectionLayer::getStringForLicenseCategory(int category) {
    if (category < 0 || category >= static_cast<int>(kBundleTitles.size()))
        return "";
    return Localization::localized(kBundleTitles[static_cast<std::size_t>(category)]);
}

// The order matters: refreshTitle adds the shop shortcut to the slide, so the menu must exist
// first, and the cards come after the boats because loadWith picks from mAvailableBoats. Any false
// return leaves the screen partly built.
bool EventClassSelectionLayer::initWithParent(EventClassLayer* parent, EventBundle* bundle) {
    if (!beginBuild() || !bundle)
        return false;
    mCurEventBundle = bundle;
    mParentLayer = parent;
    // The same parent is kept twice: mParentLayer has the concrete type that goToShop needs to
    // reach the title menu.
    mParentScreen = parent;
    WKLGrid::preloadTextures();
    if (!createEventSelectionMenu())
        return false;
    setupControllerForLayer();
    refreshAvailableBoats();
    if (!refreshTitle())
        return false;
    createScrollingMenu();
    // A bundle without events selects no card, so the boat is drawn here as well; showRozaForEvent
    // accepts a null event and then leaves the best lap blank.
    showRozaForEvent(mCurrentEventSelected.get());
    return true;
}

EventClassSelectionLayer::EventClassSelectionLayer() : CardStripScreen(kRecordName) {}

EventClassSelectionLayer::~EventClassSelectionLayer() = default;

// The category is part of the key, so bundles remember their boats separately. Without a bundle
// the key is that of category 0.
std::string EventClassSelectionLayer::boatKey() const {
    const EventBundle* bundle = mCurEventBundle.get();
    return ProfileRecord::innerKey("", kBoatField, bundle ? bundle->licenseCategory() : 0);
}

bool EventClassSelectionLayer::createEventSelectionMenu() {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    // The tablet's windows stand lower than twice the phone's. The description starts a point under the
    // rule below the event's type, which runs 32 to 33 points down the window.
    const float windowsTop = win.height - (k > 1 ? 344 : 140);
    if (!buildFrame({kEventsYellow, kEventsBlue, kEventsBlue, WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
                     windowsTop, 86}))
        return false;
    WKLWindow* shopFace =
        window({63 * k, 45 * k}, 250, "", 4, WKLWindow::kStyleLive | WKLWindow::kStyleFooter, kStartCorners,
               kGreyCorners);
    if (!shopFace)
        return false;
    // The callbacks hold the screen weakly. The screen holds the buttons, so a strong reference in
    // a callback would form a cycle and keep both alive.
    WeakRef<EventClassSelectionLayer> weak(this);
    if (VLSprite* icon = frame("shopButtonIcon.png")) {
        const CGSize size = shopFace->contentSize();
        icon->setPosition({size.width / 2, size.height / 2});
        shopFace->addChild(icon, 1);
    }
    // Lets the icon, a child of the face, fade together with it.
    shopFace->setCascadeOpacityEnabled(true);
    mQuickLinkShop = button(shopFace, [weak] {
        if (EventClassSelectionLayer* self = weak.get())
            self->goToShop();
    });
    if (!mQuickLinkShop)
        return false;
    // The anchor is the top left corner, so the positions refreshTitle gives the shortcut are its
    // left and top edges, not its centre.
    mQuickLinkShop->setAnchorPoint({0, 1});
    addChild(rozaItem.get());

    // The four facts in a grid under the description.
    WKLWindow* description = mDescriptionWindow.get();
    const std::array<float, 2> widths{72 * k, 152 * k};
    const std::array<float, 2> heights{20 * k, 20 * k};
    // The grid is decoration: if it cannot be built, the labels still stand at the same places.
    // They are added at z 2, above the grid's z 1.
    auto* grid = newAutoreleased<WKLGrid>();
    if (grid->initWithSize(widths, false, heights, false, 2, 2)) {
        grid->setAnchorPoint({0, 0});
        grid->setPosition({8 * k, 8 * k});
        grid->setOpacity(kFactsGridOpacity);
        for (const RefPtr<VLSprite>& piece : grid->gridSprites())
            piece->setColor(kGridTint);
        description->addChild(grid, 1);
    }
    // Each fact centred in its cell: racers and laps on the left, track and prize on the right.
    const float left = 8 * k + widths[0] / 2, right = 8 * k + widths[0] + widths[1] / 2;
    const float upper = 8 * k + heights[1] + heights[0] / 2, lower = 8 * k + heights[1] / 2;
    mLabelDescriptionRacers = eventLabel(Localization::localized("Racers #"), kSmallFont, {left, upper},
                                         kFactScale, description, 2);
    mLabelDescriptionLaps =
        eventLabel(Localization::localized("Laps #"), kSmallFont, {left, lower}, kFactScale, description, 2);
    mLabelDescriptionTrack =
        eventLabel(Localization::localized("Track"), kSmallFont, {right, upper}, kFactScale, description, 2);
    mLabelDescriptionFirstPrize =
        eventLabel(Localization::localized("Prize"), kSmallFont, {right, lower}, kFactScale, description, 2);

    // The boat window.
    VLMenuItemSprite* boat = rozaItem.get();
    // Starts hidden; showRozaForEvent turns it on or off for the boat shown. The picture may be
    // missing, hence the null tests here and there.
    mWarningSign = frame("warningSign.png");
    placeIn(boat, mWarningSign.get(), {30, 25}, 2);
    if (mWarningSign)
        mWarningSign->setVisible(false);
    mLabelBestTime = eventLabel("", kOutlineFont, {203 * k, 77 * k}, kBestLapScale, boat, 2);
    if (!mLabelDescriptionRacers || !mLabelDescriptionLaps || !mLabelDescriptionTrack ||
        !mLabelDescriptionFirstPrize || !mLabelBestTime)
        return false;
    // Anchored at its right edge, so the text grows to the left from x = 203 * k and a longer time
    // stays inside the boat window.
    mLabelBestTime->setAnchorPoint({1, 0.5f});

    // The arrows at the boat window's edges, from where it stands shown.
    const CGSize boatSize = rozaItem->contentSize();
    // The centre is worked out from the shown place rather than read from the item. With k = 1, a
    // screen 480 wide, windowsTop at 180 and a boat window of 200 by 90, it is 480 - 5 - 100 = 375
    // across and 180 - 45 = 135 up.
    const CGPoint boatCentre{win.width - 5 * k - boatSize.width / 2, windowsTop - boatSize.height / 2};
    if (!mArrows.add(rozaItem.get(), boatCentre, boatSize, k, [weak](bool left) {
            EventClassSelectionLayer* self = weak.get();
            if (!self)
                return;
            play(kSoundConfirm);
            Event* event = self->mCurrentEventSelected.get();
            // The step changes just the index and the player's current boat; the call after it
            // redraws the picture, name, warning and best lap.
            left ? self->previousRozaSelected(event) : self->nextRozaSelected(event);
            self->showRozaForEvent(event);
        }))
        return false;

    // The gold and the tools in the top corners, as they are now.
    mCoin = frame("coin1.png");
    // The height is divided by k because placeIn is given unscaled units, as with the warning
    // sign's {30, 25}, while setPosition takes points.
    placeIn(this, mCoin.get(), {10, (win.height - 20 * k) / k});
    mLabelCoins = eventLabel(LocalizedFormat::format("%d", {eventsPlayer()->currentGold()}), kOutlineFont,
                             {50 * k, win.height - 18 * k}, 1, this);
    mLabelTools = eventLabel(LocalizedFormat::format("%d", {eventsPlayer()->currentTool()}), kOutlineFont,
                             {win.width - 5 * k, win.height - 18 * k}, 1, this);
    // With the right edge anchored, the label's left end is its x less its width, and the tool
    // picture is centred 20 * k beyond that. The place is worked out once, from the number's width
    // at this moment.
    if (mLabelTools) {
        mLabelTools->setAnchorPoint({1, 0.5f});
        mToolSpi = frame("tool.png");
        if (mToolSpi) {
            mToolSpi->setPosition({mLabelTools->position().x - mLabelTools->contentSize().width - 20 * k,
                                   mLabelTools->position().y});
            addChild(mToolSpi.get());
        }
    }

    mSelectionMenu = VLMenu::menuWithItems(
        {mStartButItem.get(), mBackButItem.get(), mQuickLinkShop.get(), leftArrow(), rightArrow()});
    mSelectionMenu->setPosition({0, 0});
    addChild(mSelectionMenu.get());
    // The pad's stops differ from the menu's items: the boat window is a stop without being in the
    // menu, and the right arrow is in the menu without being a stop. pressA decides what A does on
    // the boat's row.
    const std::array<VLNode*, 5> items{leftArrow(), rozaItem.get(), mBackButItem.get(), mStartButItem.get(),
                                       mQuickLinkShop.get()};
    createNavig(items, 1, 5);
    return true;
}

bool EventClassSelectionLayer::refreshTitle() {
    EventBundle* bundle = mCurEventBundle.get();
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const int category = bundle->licenseCategory();
    // Takes away the windows of an earlier call before new ones replace them; on the first call
    // both are null and nothing happens.
    for (RefPtr<WKLWindow>* old : {&mTitleWindow, &mClassWindow})
        if (*old) {
            (*old)->removeFromParentAndCleanup(true);
            *old = nullptr;
        }
    mTitleWindow = window({180 * k, 45 * k}, 240, "", 4, 0, kGreyCorners, kEventsBlue);
    mClassWindow = window({60 * k, 45 * k}, 240, "", 4, 0, kGreyCorners, kEventsBlue);
    if (!mTitleWindow || !mClassWindow)
        return false;
    // The title keeps its window's width, between the class window and the shortcut, clear of its corner
    // pieces (a title 10 points in stood on their rivets): a long one shrinks.
    const CGSize titleSize = mTitleWindow->contentSize();
    mTitleLabel = eventLabel(getStringForLicenseCategory(category), WKLWindow::kFont,
                             {titleSize.width / 2, titleSize.height / 2}, WKLWindow::kLabelScale,
                             mTitleWindow.get(), 1);
    // The room is taken off both sides, so the centred text stays clear of the left and right
    // corners alike. The scale passed to fitLabel is the one the label was made with.
    const float cornerRoom = mTitleWindow->textStartPastCorner(10 * k);
    fitLabel(mTitleLabel.get(), WKLWindow::kLabelScale, titleSize.width - 2 * cornerRoom);
    mTitleWindow->setAnchorPoint({0.5f, 1});
    mClassWindow->setAnchorPoint({0.5f, 1});
    const std::string classCard = Roza::smallCardImgForClass(LicenseBundle::rozaClassEquivalentTo(category));
    if (!classCard.empty())
        placeIn(mClassWindow.get(), frame(classCard), {30, 22});
    addChild(mTitleWindow.get());
    addChild(mClassWindow.get());
    // Both windows are anchored at their top edge. Hidden, that edge is 105 * k above the screen,
    // so a window 45 * k high is entirely out of sight with 60 * k to spare; shown, it is 5 * k
    // below the top.
    const float hiddenY = win.height + 105 * k, shownY = win.height - 5 * k;
    const float titleHalf = titleSize.width / 2;
    // With k = 1 and a title 180 wide, the title reaches 90 to either side of the middle. The
    // class window, 60 wide, runs from -156 to -96, leaving a gap of 6, and the shortcut's left
    // edge is at 90 + 5 = 95. Widening the title means moving classX as well; shopX follows by
    // itself.
    const float classX = win.width / 2 - 126 * k;
    mSlide.add({mTitleWindow, {win.width / 2, hiddenY}, {win.width / 2, shownY}, kEventsSlide, kEventsSlide});
    mSlide.add({mClassWindow, {classX, hiddenY}, {classX, shownY}, kEventsSlide, kEventsSlide});
    // Built, the class window waits a little to the right of where hideMenu takes it.
    mClassWindow->setPosition({classX + 3 * k, hiddenY});
    const float shopX = win.width / 2 + titleHalf + 5 * k;
    mSlide.add({mQuickLinkShop, {shopX, hiddenY}, {shopX, shownY}, kEventsSlide, kEventsSlide});
    return true;
}

// Fills mAvailableBoats with boat types. On return the list holds at least one entry, which the
// index arithmetic in stepBoat and showRozaForEvent builds on.
void EventClassSelectionLayer::refreshAvailableBoats() {
    EventBundle* bundle = mCurEventBundle.get();
    PilotPlayer* pilot = eventsPlayer();
    const int rozaClass = LicenseBundle::rozaClassEquivalentTo(bundle->licenseCategory());
    mAvailableBoats = pilot->rozaArrayFor(rozaClass);
    if (!mAvailableBoats.empty())
        return;
    // A player without a boat for these events gets one, saved at once: given once and never lost.
    std::lock_guard lock(GlobalDataManager::careerLock());
    RefPtr<RozaStats> gift(RozaStats::createRozaStatsFromType(kGiftRozaType));
    pilot->addRoza(gift.get());
    pilot->setCurrentRoza(kGiftRozaType);
    pilot->save();
    // A failed write is logged and no more: the boat is already the player's in memory and is
    // still offered below.
    if (!CloudUserDefaults::synchronize())
        Log::error("events: the boat given for bundle %d could not be written to disk",
                   bundle->licenseCategory());
    Log::info("events: no boat for bundle %d; boat %d given", bundle->licenseCategory(), kGiftRozaType);
    // Set directly instead of asking rozaArrayFor again, so the gift is offered whatever its
    // class; showRozaForEvent puts up the warning sign if that class is too low.
    mAvailableBoats = {kGiftRozaType};
}

// buildArrayFor runs first because it opens newly earned events, and pendingConvoFor then sees
// their present locks. An empty bundle gets no strip, but the boat is still chosen and Start is
// switched off through refreshStart.
void EventClassSelectionLayer::createScrollingMenu() {
    EventBundle* bundle = mCurEventBundle.get();
    std::vector<VLMenuItem*> cards = buildArrayFor(bundle);
    if (cards.empty())
        Log::error("events: bundle %d has no events", bundle->licenseCategory());
    else
        buildStrip(cards);
    const int convo = pendingConvoFor(bundle, StoryCoordinator::current());
    if (convo >= 0)
        launchConvo(convo);
    loadWith(cards);
    selectEventInMenu(cards);
}

// Unlocking comes before the cards are made: createMenuItemFor reads isLocked once, for the badge,
// and a card made earlier would keep its lock.
std::vector<VLMenuItem*> EventClassSelectionLayer::buildArrayFor(EventBundle* bundle) {
    // An event opens once the one before it has a trophy.
    unlockAfterTrophies(bundle->events(),
                        [bundle](const Event* event) { return bundle->getNextEventFrom(event); });
    return cardsOf(bundle->events(), mCards, [this](Event* event) { return createMenuItemFor(event); });
}

VLMenuItemEvent* EventClassSelectionLayer::createMenuItemFor(Event* event) {
    const float k = ModeMenuScreen::k();
    const bool championship = event->eventType() == Event::kChampionshipType;
    WKLWindow* face =
        window({120 * k, 80 * k}, 240, event->name(), 1, WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
               kEventsYellow, championship ? kChampionshipGreen : kEventsBlue);
    if (!face)
        return nullptr;
    face->changeStringColor(colorFor(event->eventType()));
    VLSprite* normal = restingFace(face);
    VLMenuItemEvent* card =
        normal ? VLMenuItemEvent::itemWithEvent(event, normal, face, cardBlock()) : nullptr;
    if (!card)
        return nullptr;
    // The badge: a lock, a flag for an event never finished, or its trophy.
    const std::optional<std::string> trophy =
        event->isLocked() || event->posBest() < 1 ? std::nullopt : event->getTrophyImage();
    if (trophy)
        placeIn(card, frame(*trophy), {62, 29});
    else
        placePlainBadge(card, event->isLocked());
    return card;
}

// Does nothing for a null card or one without an event, so the former selection stays.
void EventClassSelectionLayer::setDescriptionWindowForEvent(VLMenuItemEvent* card) {
    if (!card || !card->event())
        return;
    // Set before the rest because setEventTypeName and showsCard read the member, not the card.
    mCurrentEventSelected = card->event();
    Event* event = mCurrentEventSelected.get();
    // The boat is redrawn though it has not changed: its best lap depends on the event's track,
    // and the record must note the new event.
    showRozaForEvent(event);
    // A long description shrinks to stay inside the window and clear of the facts.
    showCardText(event->name(), event->description(), kEventDescriptionRoom);
    setEventTypeName();
    mLabelDescriptionFirstPrize->setString(
        event->eventId() != 0 ? LocalizedFormat::format("First prize: %d coins", {event->prizeForGold()})
                              : Localization::localized("Prize: starting funds"));
    mLabelDescriptionTitle->setColor(colorFor(event->eventType()));
    // The player is added to the opponents: 7 opponents read as 8 racers.
    mLabelDescriptionRacers->setString(LocalizedFormat::format("Racers: %d", {event->opponentNumber() + 1}));
    mLabelDescriptionLaps->setString(LocalizedFormat::format("Laps: %d", {event->lapNumber()}));
    mLabelDescriptionTrack->setString(Track::getTrackNameForType(event->trackName()));
    // Each fact keeps inside its cell, and the two of a column read at one size.
    const float k = ModeMenuScreen::k();
    // Fits both labels separately, then gives both the smaller scale. If the upper one fits at 1.2
    // and the lower one needs 0.9, both end at 0.9. The widths, 68 and 146, are slightly less than
    // the grid's columns of 72 and 152.
    const auto fitColumn = [](VLLabelBMFont* upper, VLLabelBMFont* lower, float width) {
        fitLabel(upper, kFactScale, width);
        fitLabel(lower, kFactScale, width);
        const float shared = std::min(upper->scale(), lower->scale());
        upper->setScale(shared);
        lower->setScale(shared);
    };
    fitColumn(mLabelDescriptionRacers.get(), mLabelDescriptionLaps.get(), 68 * k);
    fitColumn(mLabelDescriptionTrack.get(), mLabelDescriptionFirstPrize.get(), 146 * k);
    // Comes after setEventTypeName, because the scale depends on the final text.
    fitLabel(mLabelDescriptionTitle.get(), 1, mDescriptionWindow->contentSize().width - 12 * k);
}

// The cast holds because this screen's cards are all made by createMenuItemFor; putting another
// kind of item in the strip would break it here, in chooseCard and in selectEventInMenu.
bool EventClassSelectionLayer::showsCard(const VLMenuItem* card) const {
    return mCurrentEventSelected.get() == static_cast<const VLMenuItemEvent*>(card)->event();
}

void EventClassSelectionLayer::chooseCard(VLMenuItem* card) {
    setDescriptionWindowForEvent(static_cast<VLMenuItemEvent*>(card));
}

void EventClassSelectionLayer::setEventTypeName() {
    const Event* event = mCurrentEventSelected.get();
    if (!event)
        return;
    const std::string name = typeNameFor(event->eventType());
    if (!name.empty())
        mLabelDescriptionTitle->setString(name);
}

// Redraws everything that depends on the boat and notes the choice in mRecord. The index is used
// unchecked, so whoever changes mCurrentRozaSelectedIdx or mAvailableBoats must keep it within the
// list, as loadWith and stepBoat do.
void EventClassSelectionLayer::showRozaForEvent(Event* event) {
    EventBundle* bundle = mCurEventBundle.get();
    if (mAvailableBoats.empty() || !bundle)
        return;
    const int type = mAvailableBoats[static_cast<std::size_t>(mCurrentRozaSelectedIdx)];
    RozaStats* boat = eventsPlayer()->rozaWithType(type);
    if (!boat)
        return;
    const int category = bundle->licenseCategory();
    // Set in the record on each showing; startEvent and goToShop call save before the player
    // leaves. A null event leaves the remembered event as it was.
    mRecord.set(boatKey(), type);
    if (event)
        mRecord.set(positionKey(category), event->eventId());

    const float k = ModeMenuScreen::k();
    const CGSize box = rozaItem->contentSize();
    if (mCurrentRoza)
        mCurrentRoza->removeFromParentAndCleanup(true);
    mCurrentRoza = frame(RozaStats::spriteNameForRozaType(type));
    if (mCurrentRoza) {
        // A long boat shrinks to keep clear of the arrows.
        const CGSize picture = mCurrentRoza->contentSize();
        // The size test avoids dividing by zero. With k = 1, a box of 200 by 100 and a picture of
        // 280 by 40, the choices are 1, 140 / 280 = 0.5 and 50 / 40 = 1.25, so the scale is 0.5.
        // The 1 keeps small boats from being enlarged.
        if (picture.width > 0 && picture.height > 0)
            mCurrentRoza->setScale(std::min(
                {1.0f, (box.width - 60 * k) / picture.width, (box.height - 50 * k) / picture.height}));
        mCurrentRoza->setPosition({box.width / 2, box.height / 2});
        rozaItem->addChild(mCurrentRoza.get(), 1);
    }
    const RozaInfos& infos = boat->rozaInfos();
    showBoatName(infos);
    if (mWarningSign)
        mWarningSign->setVisible(infos.rozaClass < LicenseBundle::rozaClassEquivalentTo(category));
    // The time belongs to this boat on this track, not to the event, so two events on one track
    // show the same best lap. No entry, or a time of 0, gives an empty label.
    const BestStat* best = event ? GlobalDataManager::sharedInstance()->bestTimesDic()->getBestStat(
                                       infos.rozaClass, type, event->trackName())
                                 : nullptr;
    mLabelBestTime->setString(
        best && best->bestTimeEvent() > 0
            ? LocalizedFormat::format("Best lap : %.2fs", {double(best->bestTimeEvent())})
            : std::string());
}

void EventClassSelectionLayer::stepBoat(int by) {
    if (mAvailableBoats.empty())
        return;
    const int count = static_cast<int>(mAvailableBoats.size());
    // Wraps at both ends. C++ keeps the sign in %, so with 3 boats a step back from 0 gives -1 % 3
    // = -1, then (-1 + 3) % 3 = 2; a step on from 2 gives 0. With a single boat the index stays 0.
    mCurrentRozaSelectedIdx = ((mCurrentRozaSelectedIdx + by) % count + count) % count;
    mCurrentRozaSelectedType = mAvailableBoats[static_cast<std::size_t>(mCurrentRozaSelectedIdx)];
    eventsPlayer()->setCurrentRoza(mCurrentRozaSelectedType);
}

void EventClassSelectionLayer::previousRozaSelected(Event* /*event*/) {
    stepBoat(-1);
}

void EventClassSelectionLayer::nextRozaSelected(Event* /*event*/) {
    stepBoat(1);
}

// Chooses the boat to start with: the player's current one for this class, else the one stored for
// this bundle, else the first in the list. The record is loaded here, before selectEventInMenu
// reads the stored event from it.
void EventClassSelectionLayer::loadWith(std::span<VLMenuItem* const> /*cards*/) {
    mRecord.load();
    EventBundle* bundle = mCurEventBundle.get();
    const int rozaClass = LicenseBundle::rozaClassEquivalentTo(bundle->licenseCategory());
    const auto offered = [this](int type) {
        const auto found = std::find(mAvailableBoats.begin(), mAvailableBoats.end(), type);
        return found == mAvailableBoats.end() ? -1 : static_cast<int>(found - mAvailableBoats.begin());
    };
    // The player's boat counts if it is in the list; otherwise offered gives -1 and the stored
    // type is tried.
    int index = offered(eventsPlayer()->currentRozaTypeFor(rozaClass));
    if (index < 0) {
        const std::optional<std::int32_t> stored = mRecord.integer(boatKey());
        if (stored)
            index = offered(*stored);
        if (stored && index < 0)
            Log::error("events: the stored boat %d is not offered for bundle %d; the first boat is taken",
                       *stored, bundle->licenseCategory());
    }
    // Turns "not found" into the first boat. The type becomes -1 when there is no boat at all,
    // which refreshStart and startEvent take as "cannot start".
    mCurrentRozaSelectedIdx = std::max(index, 0);
    mCurrentRozaSelectedType =
        mAvailableBoats.empty() ? -1 : mAvailableBoats[static_cast<std::size_t>(mCurrentRozaSelectedIdx)];
    if (mCurrentRozaSelectedType >= 0)
        eventsPlayer()->setCurrentRoza(mCurrentRozaSelectedType);
}

void EventClassSelectionLayer::selectEventInMenu(std::span<VLMenuItem* const> cards) {
    const auto eventOf = [](VLMenuItem* item) { return static_cast<VLMenuItemEvent*>(item)->event(); };
    // Read before anything is selected, since showing an event overwrites this very entry.
    const std::optional<std::int32_t> stored =
        mRecord.integer(positionKey(mCurEventBundle.get()->licenseCategory()));
    // An event just opened wins over the one remembered, once.
    auto found = std::find_if(cards.begin(), cards.end(), [&](VLMenuItem* item) {
        return eventOf(item) && eventOf(item)->hasJustBeenUnlocked();
    });
    if (found != cards.end())
        eventOf(*found)->setHasJustBeenUnlocked(false);
    else if (stored)
        found = std::find_if(cards.begin(), cards.end(), [&](VLMenuItem* item) {
            return eventOf(item) && eventOf(item)->eventId() == *stored;
        });
    VLMenuItem* chosen = found == cards.end() ? nullptr : *found;
    if (!chosen && stored && !cards.empty())
        Log::error("events: the stored event %d is none of bundle %d's; the first event is selected", *stored,
                   mCurEventBundle.get()->licenseCategory());
    // chosen is null when no card matched or the bundle is empty; selectQuietly is handed the
    // cards as well for its fallback.
    selectQuietly(chosen, cards);
    refreshStart();
}

void EventClassSelectionLayer::refreshStart() {
    CardStripScreen::refreshStart(mCurrentEventSelected && mCurrentRozaSelectedType >= 0);
}

// Dereferences the event without a test, so it must come after clearedToStart has accepted the
// pair.
void EventClassSelectionLayer::setGameSettingsWithEvent(Event* event, RozaStats* boat) {
    ProfileSettings::sharedInstance()->setGame(
        GameSettings::kCareerEvent, event->lapNumber(), event->opponentNumber(), event->trackName(), boat,
        nullptr, Track::getMusicForTrack(event->trackName()), event, event->areGunsEnabled());
}

void EventClassSelectionLayer::startEvent() {
    // Saved before the checks, so the choice is kept even when the start is refused.
    save();
    Event* event = mCurrentEventSelected.get();
    RozaStats* boat =
        mCurrentRozaSelectedType >= 0 ? eventsPlayer()->rozaWithType(mCurrentRozaSelectedType) : nullptr;
    if (!clearedToStart(event && boat, event && event->isLocked(), event ? event->eventId() : -1, "events",
                        "event"))
        return;
    // One race per press: a second press during the fade finds Start off.
    mStartButItem->setIsEnabled(false);
    play(kSoundRaceStart);
    // The settings are in place before SceneGame::scene() is called, so the new scene finds this
    // event and boat there rather than those of the race before.
    setGameSettingsWithEvent(event, boat);
    Log::info("events: event %d starts with boat %d", event->eventId(), mCurrentRozaSelectedType);
    if (SceneGame* scene = SceneGame::scene())
        VLDirector::sharedDirector()->replaceScene(
            VLTransitionFade::transitionWithDuration(kStartFade, scene));
}

void EventClassSelectionLayer::goToShop() {
    // Hidden until the tutorial is over, the shortcut does not answer the pad either.
    if (!mQuickLinkShop->visible())
        return;
    save();
    play(kSoundShop);
    EventBundle* bundle = mCurEventBundle.get();
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    // No race is set up: no laps, opponents, track or boat, but the bundle's first event goes
    // along. An empty bundle leaves the former game settings untouched.
    if (bundle && !bundle->events().empty())
        profile->setGame(GameSettings::kNoRace, 0, 0, -1, nullptr, nullptr, "",
                         bundle->events().front().get(), true);
    profile->setMenuSettings(5, 1);
    // Hidden without a slide, since the title menu appears in the same call. If the class screen
    // or its menu is gone, this screen still hides and nothing takes its place.
    hideMenuInstantly();
    EventClassLayer* classes = mParentLayer.get();
    if (MainMenuLayer* menu = classes ? classes->parentMenu() : nullptr)
        menu->showMenu();
}

void EventClassSelectionLayer::showMenu() {
    // Read again at each showing, so the shortcut appears once the tutorial is over without the
    // screen being rebuilt.
    mQuickLinkShop->setVisible(ProfileSettings::sharedInstance()->isTutoOver());
    showSelection("events");
}

void EventClassSelectionLayer::hideMenu() {
    hideSelection(true);
}

void EventClassSelectionLayer::hideMenuInstantly() {
    mSelectionMenu->stopAllActions();
    mSelectionMenu->setOpacity(0);
    // placeHidden moves what refreshTitle gave to mSlide, the shortcut included, so its position
    // is kept aside and put back afterwards.
    const CGPoint shop = mQuickLinkShop->position();
    mSlide.placeHidden();
    mQuickLinkShop->setPosition(shop);
    mArrows.hide();
    // There is no strip when the bundle had no events.
    if (mStrip) {
        mStrip->stopAllActions();
        mStrip->setOpacity(0);
        mStrip->setVisible(false);
    }
    setVisible(false);
}

void EventClassSelectionLayer::pressA(const VLNode* row) {
    // On the boat's row A starts as it does on the strip's.
    if (row == rozaItem.get())
        Navig2DMenuContainer::pressItem(mStartButItem.get());
    else
        CardStripScreen::pressA(row);
}
