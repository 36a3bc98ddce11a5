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
#include "platform/Localization.h"
#include "platform/Log.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "story/StoryCoordinator.h"
#include "ui/Navig2DMenuContainer.h"
#include "ui/WKLGrid.h"
#include "ui/WKLWindow.h"
#include "ui/menus/ScrollingMenu.h"

#include <algorithm>
#include <array>
#include <mutex>

using platform::Localization;
using platform::Log;

namespace {

constexpr vlColor3B kGreyCorners{166, 166, 166};
constexpr vlColor3B kBlue{29, 20, 230};
constexpr vlColor3B kChampionshipGreen{60, 255, 120};
constexpr vlColor3B kYellow{255, 255, 0};
constexpr vlColor3B kWhite{255, 255, 255};
constexpr vlColor3B kRed{255, 0, 0};
constexpr vlColor3B kGreen{0, 255, 0};
constexpr vlColor3B kDisabledTint{110, 110, 110};
constexpr const char* kTitleFont = "zozazFontLargeOutline2.fnt";
constexpr const char* kSmallFont = "zozazFont2.fnt";
constexpr const char* kLargeFont = "zozazFontLarge2.fnt";
constexpr float kSlide = 0.3f;
constexpr float kArrowFade = 0.2f;
constexpr float kDescriptionScale = 0.8f;
constexpr float kFactScale = 1.2f;
constexpr float kBestLapScale = 0.55f;
constexpr std::uint8_t kGridOpacity = 175;
constexpr vlColor3B kGridTint{70, 70, 120};

constexpr std::array<const char*, 8> kTypeNames{"Cup",        "Eliminations", "Last Man Standing",
                                                "Demolition", "Ceasefire",    "Championship",
                                                "Endurance",  "Carnage"};
constexpr std::array<const char*, 4> kBundleTitles{"Amateur Events", "National Events", "Pro Events",
                                                   "Super Events"};

// Card 39 of the S bundle carries two rows: its conversation, then, once it is gold, the next one.
constexpr std::array<EventClassSelectionLayer::StoryRow, 22> kStoryTable{{
    {19, 0, 1, 0},  {26, 0, 2, 0},  {21, 0, 4, 0},  {27, 0, 6, 0},  {22, 0, 7, 0},  {30, 1, 1, 0},
    {31, 1, 8, 0},  {23, 1, 11, 0}, {32, 1, 15, 0}, {35, 2, 1, 0},  {36, 2, 10, 0}, {24, 2, 18, 0},
    {37, 2, 24, 0}, {43, 3, 1, 0},  {44, 3, 5, 0},  {49, 3, 9, 0},  {25, 3, 14, 0}, {50, 3, 19, 0},
    {45, 3, 25, 0}, {46, 3, 32, 0}, {47, 3, 39, 0}, {48, 3, 39, 3},
}};

VLLabelBMFont* label(const std::string& text, const char* font, CGPoint at, float scale, VLNode* parent,
                     int z = 0) {
    VLLabelBMFont* made = VLLabelBMFont::labelWithString(text, font);
    if (!made)
        return nullptr;
    made->setPosition(at);
    made->setScale(scale);
    parent->addChild(made, z);
    return made;
}

PilotPlayer* player() {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

} // namespace

std::span<const EventClassSelectionLayer::StoryRow> EventClassSelectionLayer::storyTable() {
    return kStoryTable;
}

int EventClassSelectionLayer::pendingConvoFor(const EventBundle* bundle, const StoryCoordinator* story) {
    return bundle ? pendingConvoFor(bundle->licenseCategory(), bundle->events(), story) : -1;
}

int EventClassSelectionLayer::pendingConvoFor(int category, std::span<const RefPtr<Event>> events,
                                              const StoryCoordinator* story) {
    if (!story)
        return -1;
    for (const StoryRow& row : kStoryTable) {
        if (row.category != category || story->hasDoneConvo(row.convo))
            continue;
        // Only the first pending row counts: a later one waits for it.
        if (row.cardIndex >= static_cast<int>(events.size())) {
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

EventClassSelectionLayer::EventClassSelectionLayer() = default;

EventClassSelectionLayer::~EventClassSelectionLayer() = default;

EventClassSelectionLayer* EventClassSelectionLayer::layerWithParent(EventClassLayer* parent,
                                                                    EventBundle* bundle) {
    auto* layer = newAutoreleased<EventClassSelectionLayer>();
    return layer->initWithParent(parent, bundle) ? layer : nullptr;
}

void EventClassSelectionLayer::unlockEvents(EventBundle* bundle) {
    if (!bundle)
        return;
    for (const RefPtr<Event>& event : bundle->events()) {
        Event* next = bundle->getNextEventFrom(event.get());
        if (next && event->getTrophy() != 0)
            next->unlock();
    }
}

bool EventClassSelectionLayer::initWithParent(EventClassLayer* parent, EventBundle* bundle) {
    if (!VLLayer::init() || !bundle)
        return false;
    setTouchEnabled(true);
    mCurEventBundle = bundle;
    mParentLayer = parent;
    unlockEvents(bundle);
    WKLGrid::preloadTextures();
    if (!createEventSelectionMenu())
        return false;
    setupControllerForLayer();
    refreshAvailableBoats();
    if (!refreshTitle())
        return false;
    createScrollingMenu();
    showRozaForEvent(mCurrentEventSelected.get());
    return true;
}

std::string EventClassSelectionLayer::boatKey() const {
    const EventBundle* bundle = mCurEventBundle.get();
    return ProfileRecord::innerKey("", kBoatField, bundle ? bundle->licenseCategory() : 0);
}

std::string EventClassSelectionLayer::positionKey() const {
    const EventBundle* bundle = mCurEventBundle.get();
    return mRecord.innerKey(kPositionField, bundle ? bundle->licenseCategory() : 0);
}

bool EventClassSelectionLayer::createEventSelectionMenu() {
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    // The tablet's windows stand lower than twice the phone's.
    const float windowsTop = win.height - (k > 1 ? 344 : 140);

    mDescriptionWindow = window({240 * k, 120 * k}, 240, "", 1, WKLWindow::kStyleHeader, kYellow, kBlue);
    mRozaWindow = window({210 * k, 115 * k}, 240, "Roza", 1, WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
                         kYellow, kBlue);
    WKLWindow* backFace = window({100 * k, 50 * k}, 250, "Back", 4, WKLWindow::kStyleLive, kRed, kBlue);
    WKLWindow* startFace = window({100 * k, 50 * k}, 250, "Start", 4, WKLWindow::kStyleLive, kGreen, kBlue);
    WKLWindow* shopFace = window({63 * k, 45 * k}, 250, "", 4,
                                 WKLWindow::kStyleLive | WKLWindow::kStyleFooter, kGreen, kGreyCorners);
    if (!mDescriptionWindow || !mRozaWindow || !backFace || !startFace || !shopFace)
        return false;
    mDescriptionWindow->setAnchorPoint({0, 1});
    addChild(mDescriptionWindow.get(), -2);

    WeakRef<EventClassSelectionLayer> weak(this);
    mBackButItem = makeBackButton(backFace);
    mStartButItem = button(startFace, [weak] {
        if (EventClassSelectionLayer* self = weak.get())
            self->startEvent();
    });
    if (VLSprite* icon = frame("shopButtonIcon.png")) {
        const CGSize size = shopFace->contentSize();
        icon->setPosition({size.width / 2, size.height / 2});
        shopFace->addChild(icon, 1);
    }
    shopFace->setCascadeOpacityEnabled(true);
    mQuickLinkShop = button(shopFace, [weak] {
        if (EventClassSelectionLayer* self = weak.get())
            self->goToShop();
    });
    rozaItem = VLMenuItemSprite::itemWithNormalSprite(mRozaWindow.get(), nullptr);
    if (!mBackButItem || !mStartButItem || !mQuickLinkShop || !rozaItem)
        return false;
    mBackButItem->setAnchorPoint({0, 0});
    mStartButItem->setAnchorPoint({1, 0});
    mQuickLinkShop->setAnchorPoint({0, 1});
    rozaItem->setAnchorPoint({1, 1});
    addChild(rozaItem.get());

    mSlide.add({mDescriptionWindow, {-255 * k, windowsTop}, {5 * k, windowsTop}, kSlide, kSlide});
    mSlide.add(
        {rozaItem, {win.width + 205 * k, windowsTop}, {win.width - 5 * k, windowsTop}, kSlide, kSlide});
    mSlide.add({mBackButItem, {-105 * k, 5 * k}, {5 * k, 5 * k}, kSlide, kSlide});
    mSlide.add({mStartButItem, {win.width + 105 * k, 5 * k}, {win.width - 5 * k, 5 * k}, kSlide, kSlide});

    // The description: the type's name, the text, and the four facts in a grid under them.
    WKLWindow* description = mDescriptionWindow.get();
    const CGSize size = description->contentSize();
    mLabelDescriptionTitle = label("", kTitleFont, {size.width / 2, size.height - 7 * k}, 1, description);
    mLabelDescription = label("", kTitleFont, {15 * k, 88 * k}, kDescriptionScale, description);
    if (!mLabelDescriptionTitle || !mLabelDescription)
        return false;
    mLabelDescriptionTitle->setAnchorPoint({0.5f, 1});
    mLabelDescription->setAnchorPoint({0, 1});
    const std::array<float, 2> widths{72 * k, 152 * k};
    const std::array<float, 2> heights{20 * k, 20 * k};
    auto* grid = newAutoreleased<WKLGrid>();
    if (grid->initWithSize(widths, false, heights, false, 2, 2)) {
        grid->setAnchorPoint({0, 0});
        grid->setPosition({8 * k, 8 * k});
        grid->setOpacity(kGridOpacity);
        // Dimmed, so that the white facts read on both greys of the chequer.
        for (const RefPtr<VLSprite>& piece : grid->gridSprites())
            piece->setColor(kGridTint);
        description->addChild(grid, 1);
    }
    // Each fact centred in its cell: racers and laps on the left, track and prize on the right.
    const float left = 8 * k + widths[0] / 2, right = 8 * k + widths[0] + widths[1] / 2;
    const float upper = 8 * k + heights[1] + heights[0] / 2, lower = 8 * k + heights[1] / 2;
    mLabelDescriptionRacers =
        label(Localization::localized("Racers #"), kSmallFont, {left, upper}, kFactScale, description, 2);
    mLabelDescriptionLaps =
        label(Localization::localized("Laps #"), kSmallFont, {left, lower}, kFactScale, description, 2);
    mLabelDescriptionTrack =
        label(Localization::localized("Track"), kSmallFont, {right, upper}, kFactScale, description, 2);
    mLabelDescriptionFirstPrize =
        label(Localization::localized("Prize"), kSmallFont, {right, lower}, kFactScale, description, 2);

    // The boat window.
    VLMenuItemSprite* boat = rozaItem.get();
    mWarningSign = frame("warningSign.png");
    placeIn(boat, mWarningSign.get(), {30, 25}, 2);
    if (mWarningSign)
        mWarningSign->setVisible(false);
    mLabelBestTime = label("", kTitleFont, {203 * k, 77 * k}, kBestLapScale, boat, 2);
    mLabelRoza = label("", kLargeFont, {95 * k, 25 * k}, 1, boat, 2);
    if (!mLabelDescriptionRacers || !mLabelDescriptionLaps || !mLabelDescriptionTrack ||
        !mLabelDescriptionFirstPrize || !mLabelBestTime || !mLabelRoza)
        return false;
    mLabelBestTime->setAnchorPoint({1, 0.5f});

    // The arrows at the boat window's edges, from where it stands shown.
    const CGSize boatSize = rozaItem->contentSize();
    const CGPoint boatCentre{win.width - 5 * k - boatSize.width / 2, windowsTop - boatSize.height / 2};
    mLeftArrowRoza = MenuArrow::arrow(true, boatCentre, boatSize, k, [weak] {
        if (EventClassSelectionLayer* self = weak.get()) {
            play(kSoundConfirm);
            self->previousRozaSelected(self->mCurrentEventSelected.get());
            self->showRozaForEvent(self->mCurrentEventSelected.get());
        }
    });
    mRightArrowRoza = MenuArrow::arrow(false, boatCentre, boatSize, k, [weak] {
        if (EventClassSelectionLayer* self = weak.get()) {
            play(kSoundConfirm);
            self->nextRozaSelected(self->mCurrentEventSelected.get());
            self->showRozaForEvent(self->mCurrentEventSelected.get());
        }
    });
    if (!mLeftArrowRoza || !mRightArrowRoza)
        return false;

    // The gold and the tools in the top corners, as they are now.
    mCoin = frame("coin1.png");
    placeIn(this, mCoin.get(), {10, (win.height - 20 * k) / k});
    mLabelCoins = label(LocalizedFormat::format("%d", {player()->currentGold()}), kTitleFont,
                        {50 * k, win.height - 18 * k}, 1, this);
    mLabelTools = label(LocalizedFormat::format("%d", {player()->currentTool()}), kTitleFont,
                        {win.width - 5 * k, win.height - 18 * k}, 1, this);
    if (mLabelTools) {
        mLabelTools->setAnchorPoint({1, 0.5f});
        mToolSpi = frame("tool.png");
        if (mToolSpi) {
            mToolSpi->setPosition({mLabelTools->position().x - mLabelTools->contentSize().width - 20 * k,
                                   mLabelTools->position().y});
            addChild(mToolSpi.get());
        }
    }

    mEventSelectionMenu =
        VLMenu::menuWithItems({mStartButItem.get(), mBackButItem.get(), mQuickLinkShop.get(),
                               mLeftArrowRoza.get(), mRightArrowRoza.get()});
    mEventSelectionMenu->setPosition({0, 0});
    addChild(mEventSelectionMenu.get());
    const std::array<VLNode*, 5> items{mLeftArrowRoza.get(), rozaItem.get(), mBackButItem.get(),
                                       mStartButItem.get(), mQuickLinkShop.get()};
    createNavig(items, 1, 5);
    return true;
}

bool EventClassSelectionLayer::refreshTitle() {
    EventBundle* bundle = mCurEventBundle.get();
    const float k = ModeMenuScreen::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const int category = bundle->licenseCategory();
    for (RefPtr<WKLWindow>* old : {&mTitleWindow, &mClassWindow})
        if (*old) {
            (*old)->removeFromParentAndCleanup(true);
            *old = nullptr;
        }
    mTitleWindow = window({180 * k, 45 * k}, 240, "", 4, 0, kGreyCorners, kBlue);
    mClassWindow = window({60 * k, 45 * k}, 240, "", 4, 0, kGreyCorners, kBlue);
    if (!mTitleWindow || !mClassWindow)
        return false;
    // The title keeps its window's width, between the class window and the shortcut: a long one shrinks.
    const CGSize titleSize = mTitleWindow->contentSize();
    mTitleLabel =
        label(getStringForLicenseCategory(category), WKLWindow::kFont,
              {titleSize.width / 2, titleSize.height / 2}, WKLWindow::kLabelScale, mTitleWindow.get(), 1);
    fitLabel(mTitleLabel.get(), WKLWindow::kLabelScale, titleSize.width - 20 * k);
    mTitleWindow->setAnchorPoint({0.5f, 1});
    mClassWindow->setAnchorPoint({0.5f, 1});
    const std::string classCard = Roza::smallCardImgForClass(LicenseBundle::rozaClassEquivalentTo(category));
    if (!classCard.empty())
        placeIn(mClassWindow.get(), frame(classCard), {30, 22});
    addChild(mTitleWindow.get());
    addChild(mClassWindow.get());
    const float hiddenY = win.height + 105 * k, shownY = win.height - 5 * k;
    const float titleHalf = titleSize.width / 2;
    const float classX = win.width / 2 - 126 * k;
    mSlide.add({mTitleWindow, {win.width / 2, hiddenY}, {win.width / 2, shownY}, kSlide, kSlide});
    mSlide.add({mClassWindow, {classX, hiddenY}, {classX, shownY}, kSlide, kSlide});
    // Built, the class window waits a little to the right of where hideMenu takes it.
    mClassWindow->setPosition({classX + 3 * k, hiddenY});
    const float shopX = win.width / 2 + titleHalf + 5 * k;
    mSlide.add({mQuickLinkShop, {shopX, hiddenY}, {shopX, shownY}, kSlide, kSlide});
    return true;
}

void EventClassSelectionLayer::refreshAvailableBoats() {
    EventBundle* bundle = mCurEventBundle.get();
    PilotPlayer* pilot = player();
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
    if (!CloudUserDefaults::synchronize())
        Log::error("events: the boat given for bundle %d could not be written to disk",
                   bundle->licenseCategory());
    Log::info("events: no boat for bundle %d; boat %d given", bundle->licenseCategory(), kGiftRozaType);
    mAvailableBoats = {kGiftRozaType};
}

void EventClassSelectionLayer::createScrollingMenu() {
    EventBundle* bundle = mCurEventBundle.get();
    std::vector<VLMenuItem*> cards = buildArrayFor(bundle);
    if (!cards.empty()) {
        const float k = ModeMenuScreen::k();
        const CGSize win = VLDirector::sharedDirector()->winSize();
        const CGSize card = cards.front()->contentSize();
        if (mEventScrollingMenu)
            mEventScrollingMenu->removeFromParentAndCleanup(true);
        auto* strip = newAutoreleased<ScrollingMenu>();
        if (strip->initWithArray(cards, {win.width / 2, win.height - card.height - 15 * k}, card.width,
                                 win.width / win.height > 1.7f ? 7 : 5)) {
            strip->setIsAutoSelectingAtOrigin(true);
            strip->setHasScaleDown(true);
            strip->setOpacity(0);
            addChild(strip);
            mEventScrollingMenu = strip;
        }
    } else {
        Log::error("events: bundle %d has no events", bundle->licenseCategory());
    }
    const int convo = pendingConvoFor(bundle, StoryCoordinator::current());
    if (convo >= 0)
        launchConvo(convo);
    loadWith(cards);
    selectEventInMenu(cards);
}

std::vector<VLMenuItem*> EventClassSelectionLayer::buildArrayFor(EventBundle* bundle) {
    std::vector<VLMenuItem*> cards;
    mCards.clear();
    for (const RefPtr<Event>& event : bundle->events())
        if (VLMenuItemEvent* card = createMenuItemFor(event.get())) {
            mCards.emplace_back(card);
            cards.push_back(card);
        }
    return cards;
}

VLMenuItemEvent* EventClassSelectionLayer::createMenuItemFor(Event* event) {
    const float k = ModeMenuScreen::k();
    const bool championship = event->eventType() == Event::kChampionshipType;
    WKLWindow* face =
        window({120 * k, 80 * k}, 240, event->name(), 1, WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
               kYellow, championship ? kChampionshipGreen : kBlue);
    if (!face)
        return nullptr;
    face->changeStringColor(colorFor(event->eventType()));
    VLSprite* normal = restingFace(face);
    if (!normal)
        return nullptr;
    WeakRef<EventClassSelectionLayer> weak(this);
    VLMenuItemEvent* card = VLMenuItemEvent::itemWithEvent(event, normal, face, [weak](VLMenuItem* item) {
        EventClassSelectionLayer* self = weak.get();
        if (!self)
            return;
        if (!self->mDisableSfx)
            play(kSoundCardSelected);
        self->setDescriptionWindowForEvent(static_cast<VLMenuItemEvent*>(item));
    });
    if (!card)
        return nullptr;
    if (event->isLocked()) {
        placeIn(card, frame("lock.png"), {62, 27});
    } else if (event->posBest() < 1) {
        placeIn(card, frame("smallFlagMenu.png"), {62, 27});
    } else if (const auto trophy = event->getTrophyImage()) {
        placeIn(card, frame(*trophy), {62, 29});
    } else {
        placeIn(card, frame("smallFlagMenu.png"), {62, 27});
    }
    return card;
}

void EventClassSelectionLayer::setDescriptionWindowForEvent(VLMenuItemEvent* card) {
    Event* event = card ? card->event() : nullptr;
    if (!event)
        return;
    mCurrentEventSelected = event;
    showRozaForEvent(event);
    const float k = ModeMenuScreen::k();
    mLabelDescriptionTitle->setString(event->name());
    mLabelDescription->setString(event->description());
    setEventTypeName();
    // A long description shrinks to stay inside the window and clear of the facts.
    const CGSize text = mLabelDescription->contentSize();
    float scale = kDescriptionScale;
    if (text.width > 0)
        scale = std::min(scale, (mDescriptionWindow->contentSize().width - 30 * k) / text.width);
    if (text.height > 0)
        scale = std::min(scale, 38 * k / text.height);
    mLabelDescription->setScale(scale);
    mLabelDescriptionFirstPrize->setString(
        event->eventId() != 0 ? LocalizedFormat::format("First prize: %d coins", {event->prizeForGold()})
                              : Localization::localized("Prize: starting funds"));
    mLabelDescriptionTitle->setColor(colorFor(event->eventType()));
    mLabelDescriptionRacers->setString(LocalizedFormat::format("Racers: %d", {event->opponentNumber() + 1}));
    mLabelDescriptionLaps->setString(LocalizedFormat::format("Laps: %d", {event->lapNumber()}));
    mLabelDescriptionTrack->setString(Track::getTrackNameForType(event->trackName()));
    // Each fact keeps inside its cell.
    fitLabel(mLabelDescriptionRacers.get(), kFactScale, 68 * k);
    fitLabel(mLabelDescriptionLaps.get(), kFactScale, 68 * k);
    fitLabel(mLabelDescriptionTrack.get(), kFactScale, 146 * k);
    fitLabel(mLabelDescriptionFirstPrize.get(), kFactScale, 146 * k);
    fitLabel(mLabelDescriptionTitle.get(), 1, mDescriptionWindow->contentSize().width - 12 * k);
}

void EventClassSelectionLayer::setEventTypeName() {
    const Event* event = mCurrentEventSelected.get();
    if (!event)
        return;
    const std::string name = typeNameFor(event->eventType());
    if (!name.empty())
        mLabelDescriptionTitle->setString(name);
}

void EventClassSelectionLayer::showRozaForEvent(Event* event) {
    EventBundle* bundle = mCurEventBundle.get();
    if (mAvailableBoats.empty() || !bundle)
        return;
    const int type = mAvailableBoats[static_cast<std::size_t>(mCurrentRozaSelectedIdx)];
    RozaStats* boat = player()->rozaWithType(type);
    if (!boat)
        return;
    const int category = bundle->licenseCategory();
    mRecord.set(boatKey(), type);
    if (event)
        mRecord.set(positionKey(), event->eventId());

    const float k = ModeMenuScreen::k();
    const CGSize box = rozaItem->contentSize();
    if (mCurrentRoza)
        mCurrentRoza->removeFromParentAndCleanup(true);
    mCurrentRoza = frame(RozaStats::spriteNameForRozaType(type));
    if (mCurrentRoza) {
        // A long boat shrinks to keep clear of the arrows.
        const CGSize picture = mCurrentRoza->contentSize();
        if (picture.width > 0 && picture.height > 0)
            mCurrentRoza->setScale(std::min(
                {1.0f, (box.width - 60 * k) / picture.width, (box.height - 50 * k) / picture.height}));
        mCurrentRoza->setPosition({box.width / 2, box.height / 2});
        rozaItem->addChild(mCurrentRoza.get(), 1);
    }
    const RozaInfos& infos = boat->rozaInfos();
    mLabelRoza->setString(infos.rozaName);
    fitLabel(mLabelRoza.get(), 1, 120 * k);
    if (mRozaCard)
        mRozaCard->removeFromParentAndCleanup(true);
    mRozaCard = frame(Roza::smallCardImgForClass(infos.rozaClass));
    placeIn(rozaItem.get(), mRozaCard.get(), {175, 23}, 2);
    if (mWarningSign)
        mWarningSign->setVisible(infos.rozaClass < LicenseBundle::rozaClassEquivalentTo(category));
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
    mCurrentRozaSelectedIdx = ((mCurrentRozaSelectedIdx + by) % count + count) % count;
    mCurrentRozaSelectedType = mAvailableBoats[static_cast<std::size_t>(mCurrentRozaSelectedIdx)];
    player()->setCurrentRoza(mCurrentRozaSelectedType);
}

void EventClassSelectionLayer::previousRozaSelected(Event* /*event*/) {
    stepBoat(-1);
}

void EventClassSelectionLayer::nextRozaSelected(Event* /*event*/) {
    stepBoat(1);
}

void EventClassSelectionLayer::loadWith(std::span<VLMenuItem* const> /*cards*/) {
    mRecord.load();
    EventBundle* bundle = mCurEventBundle.get();
    const int rozaClass = LicenseBundle::rozaClassEquivalentTo(bundle->licenseCategory());
    const auto offered = [this](int type) {
        const auto found = std::find(mAvailableBoats.begin(), mAvailableBoats.end(), type);
        return found == mAvailableBoats.end() ? -1 : static_cast<int>(found - mAvailableBoats.begin());
    };
    int index = offered(player()->currentRozaTypeFor(rozaClass));
    if (index < 0) {
        const std::optional<std::int32_t> stored = mRecord.integer(boatKey());
        if (stored)
            index = offered(*stored);
        if (stored && index < 0)
            Log::error("events: the stored boat %d is not offered for bundle %d; the first boat is taken",
                       *stored, bundle->licenseCategory());
    }
    mCurrentRozaSelectedIdx = std::max(index, 0);
    mCurrentRozaSelectedType =
        mAvailableBoats.empty() ? -1 : mAvailableBoats[static_cast<std::size_t>(mCurrentRozaSelectedIdx)];
    if (mCurrentRozaSelectedType >= 0)
        player()->setCurrentRoza(mCurrentRozaSelectedType);
}

void EventClassSelectionLayer::selectEventInMenu(std::span<VLMenuItem* const> cards) {
    if (cards.empty() || !mEventScrollingMenu) {
        refreshStart();
        return;
    }
    const std::optional<std::int32_t> stored = mRecord.integer(positionKey());
    VLMenuItemEvent* chosen = nullptr;
    for (VLMenuItem* item : cards) {
        auto* card = static_cast<VLMenuItemEvent*>(item);
        if (card->event() && card->event()->hasJustBeenUnlocked()) {
            card->event()->setHasJustBeenUnlocked(false);
            chosen = card;
            break;
        }
    }
    if (!chosen && stored)
        for (VLMenuItem* item : cards) {
            auto* card = static_cast<VLMenuItemEvent*>(item);
            if (card->event() && card->event()->eventId() == *stored) {
                chosen = card;
                break;
            }
        }
    if (!chosen && stored)
        Log::error("events: the stored event %d is none of bundle %d's; the first event is selected", *stored,
                   mCurEventBundle.get()->licenseCategory());
    mDisableSfx = true;
    if (chosen)
        mEventScrollingMenu->moveToItemInstantly(chosen);
    else
        mEventScrollingMenu->manualySelectIdx(0, false);
    // A card already at the strip's origin is not selected again: its event is shown all the same.
    VLMenuItemEvent* shown = chosen ? chosen : static_cast<VLMenuItemEvent*>(cards.front());
    if (mCurrentEventSelected.get() != shown->event())
        setDescriptionWindowForEvent(shown);
    mDisableSfx = false;
    refreshStart();
}

void EventClassSelectionLayer::refreshStart() {
    const bool startable = mCurrentEventSelected && mCurrentRozaSelectedType >= 0;
    mStartButItem->setIsEnabled(startable);
    mStartButItem->setColor(startable ? kWhite : kDisabledTint);
}

bool EventClassSelectionLayer::save() const {
    return mRecord.save();
}

void EventClassSelectionLayer::setGameSettingsWithEvent(Event* event, RozaStats* boat) {
    ProfileSettings::sharedInstance()->setGame(
        GameSettings::kCareerEvent, event->lapNumber(), event->opponentNumber(), event->trackName(), boat,
        nullptr, Track::getMusicForTrack(event->trackName()), event, event->areGunsEnabled());
}

void EventClassSelectionLayer::startEvent() {
    save();
    Event* event = mCurrentEventSelected.get();
    RozaStats* boat =
        mCurrentRozaSelectedType >= 0 ? player()->rozaWithType(mCurrentRozaSelectedType) : nullptr;
    if (!event || !boat) {
        Log::error("events: Start without an event and its boat does nothing");
        return;
    }
    if (event->isLocked()) {
        play(kSoundRefused);
        Log::info("events: event %d is locked", event->eventId());
        return;
    }
    // One race per press: a second press during the fade finds Start off.
    mStartButItem->setIsEnabled(false);
    play(kSoundRaceStart);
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
    if (bundle && !bundle->events().empty())
        profile->setGame(GameSettings::kNoRace, 0, 0, -1, nullptr, nullptr, "",
                         bundle->events().front().get(), true);
    profile->setMenuSettings(5, 1);
    hideMenuInstantly();
    EventClassLayer* classes = mParentLayer.get();
    if (MainMenuLayer* menu = classes ? classes->parentMenu() : nullptr)
        menu->showMenu();
}

void EventClassSelectionLayer::closeAndGoToParent() {
    save();
    leaveThen([parent = mParentLayer] {
        if (EventClassLayer* classes = parent.get())
            classes->showMenu();
    });
}

void EventClassSelectionLayer::fadeOutEventMenu() {
    mEventSelectionMenu->setOpacity(0);
}

void EventClassSelectionLayer::invisible() {
    setVisible(false);
}

void EventClassSelectionLayer::showMenu() {
    setVisible(true);
    fadeSelection(mEventSelectionMenu.get(), mEventScrollingMenu.get(), true);
    mSlide.show();
    // The arrows come when the boat window is in.
    for (VLMenuItemSprite* arrow : {mLeftArrowRoza.get(), mRightArrowRoza.get()}) {
        arrow->stopAllActions();
        arrow->setOpacity(0);
        arrow->runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(kSlide),
                                               VLFadeIn::actionWithDuration(kArrowFade)));
    }
    mQuickLinkShop->setVisible(ProfileSettings::sharedInstance()->isTutoOver());
    VisibleScreen::enter("events");
}

void EventClassSelectionLayer::hideMenu() {
    fadeSelection(mEventSelectionMenu.get(), mEventScrollingMenu.get(), false, true);
    mSlide.hide();
    for (VLMenuItemSprite* arrow : {mLeftArrowRoza.get(), mRightArrowRoza.get()}) {
        arrow->stopAllActions();
        arrow->setOpacity(0);
    }
}

void EventClassSelectionLayer::hideMenuInstantly() {
    mEventSelectionMenu->stopAllActions();
    mEventSelectionMenu->setOpacity(0);
    const CGPoint shop = mQuickLinkShop->position();
    mSlide.placeHidden();
    mQuickLinkShop->setPosition(shop);
    for (VLMenuItemSprite* arrow : {mLeftArrowRoza.get(), mRightArrowRoza.get()}) {
        arrow->stopAllActions();
        arrow->setOpacity(0);
    }
    if (mEventScrollingMenu) {
        mEventScrollingMenu->stopAllActions();
        mEventScrollingMenu->setOpacity(0);
        mEventScrollingMenu->setVisible(false);
    }
    setVisible(false);
}

void EventClassSelectionLayer::moveLeftInSlidingMenu() {
    if (mEventScrollingMenu)
        mEventScrollingMenu->moveToItemLeft(false);
}

void EventClassSelectionLayer::moveRightInSlidingMenu() {
    if (mEventScrollingMenu)
        mEventScrollingMenu->moveToItemRight(false);
}

void EventClassSelectionLayer::handlePress(int code) {
    if (!mNavigButton)
        return;
    const VLNode* row = mNavigButton->ptrAtCurrentPos();
    const bool onStrip = row == mLeftArrowRoza.get();
    const bool onBoat = row == rozaItem.get();
    switch (code) {
    case ControlEvent::kUp:
    case ControlEvent::kDown:
        mNavigButton->pressControl(code);
        if (mNavigButton->ptrAtCurrentPos() == mLeftArrowRoza.get() && mEventScrollingMenu)
            mNavigButton->colorCorners(mEventScrollingMenu->currentMenuItemSelected(), true);
        return;
    case ControlEvent::kLeft:
        if (onStrip)
            moveLeftInSlidingMenu();
        else if (onBoat)
            mLeftArrowRoza->activate();
        return;
    case ControlEvent::kRight:
        if (onStrip)
            moveRightInSlidingMenu();
        else if (onBoat)
            mRightArrowRoza->activate();
        return;
    case ControlEvent::kA:
        if (onStrip || onBoat)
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
