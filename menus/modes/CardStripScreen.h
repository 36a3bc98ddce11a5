#pragma once

#include "engine/nodes/VLMenuItemSprite.h"
#include "menus/modes/ModeMenuScreen.h"
#include "menus/modes/ProfileRecord.h"

#include <span>
#include <string>
#include <vector>

struct RozaInfos;
class ScrollingMenu;
class VLLabelBMFont;
class VLMenu;
class VLSprite;

// What the licence tests and a career bundle's events do alike: a strip of cards under the title that
// scrolls under a swipe or the pad, the selected card's description on the left and its boat on the right,
// Back and Start; a card opens once the one before it has a trophy; the card last chosen in each category is
// kept in a per-profile record. Selecting a card and showing it are one step: the strip runs the card's
// block whenever a card reaches its middle, with a click unless the screen selects the card itself.
class CardStripScreen : public ModeMenuScreen {
public:
    static constexpr const char* kPositionField = "pos";
    // A description no taller than this (phone points) keeps clear of what stands under it.
    static constexpr float kDescriptionScale = 0.8f;

    explicit CardStripScreen(const char* recordName);
    ~CardStripScreen() override;

    // Back: the record saved, this screen slid out and hidden, the screen it came from shown again.
    void closeAndGoToParent() override;

    ScrollingMenu* strip() const { return mStrip.get(); }
    VLMenu* selectionMenu() const { return mSelectionMenu.get(); }
    VLMenuItemSprite* startButton() const { return mStartButItem.get(); }
    VLMenuItemSprite* backButton() const { return mBackButItem.get(); }
    VLMenuItemSprite* boatWindow() const { return rozaItem.get(); }
    VLLabelBMFont* titleLabel() const { return mLabelDescriptionTitle.get(); }
    VLLabelBMFont* descriptionLabel() const { return mLabelDescription.get(); }
    VLLabelBMFont* boatLabel() const { return mLabelRoza.get(); }
    const ProfileRecord& record() const { return mRecord; }

    // Scroll the strip by one card.
    void moveLeftInSlidingMenu();
    void moveRightInSlidingMenu();
    // The selection menu hidden until the screen comes in.
    void fadeOutSelectionMenu();
    bool save() const;

    // Every item after one with a trophy opens (in memory only), in the bundle's order.
    template <class Items, class NextOf>
    static void unlockAfterTrophies(const Items& items, NextOf nextOf) {
        for (const auto& item : items)
            if (auto* next = nextOf(item.get()); next && item->getTrophy() != 0)
                next->unlock();
    }

protected:
    // The cards `make` gives for the items, in order, kept in `kept` (in place of earlier ones); an item
    // without a card is left out.
    template <class Card, class Items, class Make>
    static std::vector<VLMenuItem*> cardsOf(const Items& items, std::vector<RefPtr<Card>>& kept, Make make) {
        kept.clear();
        std::vector<VLMenuItem*> cards;
        for (const auto& item : items)
            if (Card* card = make(item.get())) {
                kept.emplace_back(card);
                cards.push_back(card);
            }
        return cards;
    }

    // How a screen's frame looks: its windows' colours, the boat window's style, and where the windows'
    // tops stand and the description's text begins.
    struct FrameLook {
        vlColor3B corners;
        vlColor3B centre;
        vlColor3B buttonCentre;
        int boatStyle;
        float windowsTop;
        float descriptionTop; // phone points
    };

    // The layer made, taking touches (the strip scrolls under them).
    bool beginBuild();
    // The description window with its title and text, the boat window, Back and Start, each with its
    // slide. False when one cannot be made.
    bool buildFrame(const FrameLook& look);
    // The strip of the cards under the title, in place of any earlier one; the first card's size sets its
    // spacing, and a wide screen shows seven cards, another five. False without cards.
    bool buildStrip(std::span<VLMenuItem* const> cards);
    // A card's block: the click, unless the screen is selecting by itself, then chooseCard.
    VLMenuItem::Block cardBlock();
    // Selects the card at once, without its click; the first card for none. A card already at the strip's
    // middle is not selected again by the strip: it is chosen all the same.
    void selectQuietly(VLMenuItem* chosen, std::span<VLMenuItem* const> cards);
    // The selection's title and description: the title kept inside the window, the text at its scale or
    // smaller where it would leave the window or be taller than `room` phone points.
    void showCardText(const std::string& title, const std::string& description, float room);
    // A card's badge where it has no trophy to show: a lock on a locked card, else a flag (never run).
    static void placePlainBadge(VLNode* card, bool locked);
    // The boat's name and class card in the boat window.
    void showBoatName(const RozaInfos& boat);
    // Start answers, or is greyed and does not.
    void refreshStart(bool startable);
    // Start's checks, after the record is saved: a selection with its boat, not locked (refused with its
    // sound). `what` names the screen and the card in the log ("licences", "test").
    bool clearedToStart(bool ready, bool locked, int id, const char* screen, const char* card);
    // The screen coming in or going: the selection menu and the strip fade, the windows slide (and their
    // arrows come once they are in); the screen is named as it comes.
    void showSelection(const char* screenName);
    void hideSelection(bool hideStrip);
    // The record's entry of the card last chosen in the category.
    std::string positionKey(int category) const { return mRecord.innerKey(kPositionField, category); }

    // The pad on the strip's row: its card lit as the row is entered, left and right scroll it, A starts.
    void rowEntered(const VLNode* row) override;
    void pressSideways(const VLNode* row, bool left) override;
    void pressA(const VLNode* row) override;
    // The pad's row that stands for the strip.
    virtual const VLNode* stripRow() const = 0;
    // The card chosen: its selection shown.
    virtual void chooseCard(VLMenuItem* card) = 0;
    // Whether the card's selection is the one shown.
    virtual bool showsCard(const VLMenuItem* card) const = 0;

    RefPtr<ScrollingMenu> mStrip;
    RefPtr<VLMenu> mSelectionMenu;
    RefPtr<WKLWindow> mDescriptionWindow, mRozaWindow;
    RefPtr<VLMenuItemSprite> mStartButItem, mBackButItem, rozaItem;
    RefPtr<VLLabelBMFont> mLabelDescriptionTitle, mLabelDescription, mLabelRoza;
    RefPtr<VLSprite> mRozaCard;
    ProfileRecord mRecord;
    // The category screen this one came from.
    WeakRef<ModeMenuLayer> mParentScreen;
    bool mDisableSfx = false;
};
