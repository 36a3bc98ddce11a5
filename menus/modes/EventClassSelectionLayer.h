#pragma once

#include "engine/core/base/VLTypes.h"
#include "menus/modes/CardStripScreen.h"

#include <span>
#include <string>
#include <vector>

class Event;
class RozaStats;
class EventBundle;
class EventClassLayer;
class StoryCoordinator;
class VLLabelBMFont;
class VLMenuItemEvent;
class VLSprite;

// The events of one career bundle: a strip of event cards (a lock, a flag for an event never finished, or
// its trophy; championships in green), the selected event's type in its colour, its description, racers,
// laps, track and prize, the owned boat it will be raced with (arrows step through the boats offered for the
// bundle's class, a warning sign marks one of a lower class) with its best lap there, the player's gold and
// tools, Back, Start and a shortcut to the boat shop. A trophy on an event opens the next one; the boat and
// the event last chosen in each bundle are remembered per profile; entering a bundle may start a story
// conversation; Start fades into the race.
class EventClassSelectionLayer : public CardStripScreen {
public:
    static constexpr const char* kRecordName = "boatdic";
    static constexpr const char* kBoatField = "roza";
    static constexpr int kSoundShop = 34;
    static constexpr float kStartFade = 0.6f;
    // The boat a player without any boat of the bundle's class or below is given.
    static constexpr int kGiftRozaType = 1;

    // A row of the story's table: the conversation that entering a bundle of the category starts once the
    // event of the card at the index is open (and, where asked, holds that trophy).
    struct StoryRow {
        int convo;
        int category;
        int cardIndex;
        int trophy;
    };
    static std::span<const StoryRow> storyTable();
    // The conversation the bundle's entry starts: the first row of its category not done decides; -1 when
    // that row's event is locked (or lacks its trophy), when its index is past the bundle's events, or when
    // every row is done.
    static int pendingConvoFor(const EventBundle* bundle, const StoryCoordinator* story);
    // The same for the events of a bundle of that category.
    static int pendingConvoFor(int category, std::span<const RefPtr<Event>> events,
                               const StoryCoordinator* story);

    // The colour of an event type's name.
    static vlColor3B colorFor(int eventType);
    // The localised name of an event type; "" outside 0-7.
    static std::string typeNameFor(int eventType);
    // The localised title of a bundle's category; "" outside 0-3.
    static std::string getStringForLicenseCategory(int category);

    EventClassSelectionLayer();
    ~EventClassSelectionLayer() override;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static EventClassSelectionLayer* layerWithParent(EventClassLayer* parent,
                                                                   EventBundle* bundle) {
        return made<EventClassSelectionLayer>(parent, bundle);
    }
    [[nodiscard]] bool initWithParent(EventClassLayer* parent, EventBundle* bundle);

    void showMenu() override;
    void hideMenu() override;
    // The state hideMenu reaches, at once.
    void hideMenuInstantly();
    void fadeOutEventMenu() { fadeOutSelectionMenu(); }
    // Start: the record saved, then the selected event raced after a fade (a locked one refused).
    void startEvent();
    // The shop shortcut: the record saved, the marker that brings the title menu back to this bundle, and
    // the shop.
    void goToShop();

    // The card's event becomes the selection: its facts shown, its boat and id noted in the record.
    void setDescriptionWindowForEvent(VLMenuItemEvent* card);
    void showRozaForEvent(Event* event);
    void previousRozaSelected(Event* event);
    void nextRozaSelected(Event* event);

    // The race settings of an event raced with the boat: game mode 2, the event's laps, opponents, track
    // and music, guns but in a ceasefire.
    static void setGameSettingsWithEvent(Event* event, RozaStats* boat);

    EventBundle* bundle() const { return mCurEventBundle.get(); }
    Event* selectedEvent() const { return mCurrentEventSelected.get(); }
    const std::vector<RefPtr<VLMenuItemEvent>>& cards() const { return mCards; }
    VLMenuItemSprite* shopButton() const { return mQuickLinkShop.get(); }
    VLMenuItemSprite* leftArrow() const { return mArrows.arrow(rozaItem.get(), true); }
    VLMenuItemSprite* rightArrow() const { return mArrows.arrow(rozaItem.get(), false); }
    WKLWindow* titleWindow() const { return mTitleWindow.get(); }
    // The bundle's title in its window.
    VLLabelBMFont* bundleTitleLabel() const { return mTitleLabel.get(); }
    VLLabelBMFont* prizeLabel() const { return mLabelDescriptionFirstPrize.get(); }
    VLLabelBMFont* racersLabel() const { return mLabelDescriptionRacers.get(); }
    VLLabelBMFont* lapsLabel() const { return mLabelDescriptionLaps.get(); }
    VLLabelBMFont* trackLabel() const { return mLabelDescriptionTrack.get(); }
    VLLabelBMFont* bestTimeLabel() const { return mLabelBestTime.get(); }
    VLLabelBMFont* goldLabel() const { return mLabelCoins.get(); }
    VLLabelBMFont* toolsLabel() const { return mLabelTools.get(); }
    VLSprite* warningSign() const { return mWarningSign.get(); }
    VLSprite* boatPicture() const { return mCurrentRoza.get(); }
    const std::vector<int>& availableBoats() const { return mAvailableBoats; }
    int selectedBoatType() const { return mCurrentRozaSelectedType; }

protected:
    const VLNode* stripRow() const override { return leftArrow(); }
    void pressA(const VLNode* row) override;
    void chooseCard(VLMenuItem* card) override;
    bool showsCard(const VLMenuItem* card) const override;
    void startPressed() override { startEvent(); }

private:
    bool createEventSelectionMenu();
    bool refreshTitle();
    void refreshAvailableBoats();
    void createScrollingMenu();
    std::vector<VLMenuItem*> buildArrayFor(EventBundle* bundle);
    VLMenuItemEvent* createMenuItemFor(Event* event);
    void setEventTypeName();
    void loadWith(std::span<VLMenuItem* const> cards);
    void selectEventInMenu(std::span<VLMenuItem* const> cards);
    void stepBoat(int by);
    // Start answers only while an event with a boat is selected.
    void refreshStart();
    // The key of the record's entry of the bundle's category.
    std::string boatKey() const;

    WeakRef<EventBundle> mCurEventBundle;
    WeakRef<EventClassLayer> mParentLayer;
    std::vector<RefPtr<VLMenuItemEvent>> mCards;
    RefPtr<WKLWindow> mTitleWindow, mClassWindow;
    RefPtr<VLMenuItemSprite> mQuickLinkShop;
    RefPtr<VLLabelBMFont> mTitleLabel;
    RefPtr<VLLabelBMFont> mLabelDescriptionFirstPrize, mLabelDescriptionRacers, mLabelDescriptionLaps,
        mLabelDescriptionTrack;
    RefPtr<VLLabelBMFont> mLabelBestTime;
    RefPtr<VLSprite> mWarningSign, mCurrentRoza;
    RefPtr<Event> mCurrentEventSelected;
    RefPtr<VLSprite> mCoin, mToolSpi;
    RefPtr<VLLabelBMFont> mLabelCoins, mLabelTools;
    std::vector<int> mAvailableBoats;
    int mCurrentRozaSelectedIdx = 0;
    int mCurrentRozaSelectedType = -1;
};
