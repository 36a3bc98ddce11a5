#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "race/session/RaceScenes.h"
#include "ui/widgets/ControlProtocol.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ControlProfile;
class GameLayer;
class HudLayer;
class Navig2DMenuContainer;
class RacerInfo;
class RozaStats;
class Ship;
class VLClippingNode;
class VLLabelBMFont;
class VLMenu;
class VLMenuItemSprite;
class VLNodeRGBA;
class VLSprite;
class WKLGrid;
class WKLWindow;

// The screen over a finished career event or arcade race: the ranked racers in a results window, after a
// career event a treasure window to its right (a chest that opens and spills coins, the coins and tools won
// counted up, the trophy and the boats the race unlocked), and three buttons: back to the menus, the race
// again, the shop. Swiping switches the windows, a long list scrolls, the controller moves over the buttons,
// and a championship result starts its story conversation when the buttons come.
//
// It only shows: the race worked the rewards out and credited them before `prepareWithGameRef`. Once the
// results are built it holds no reference to the race, so a button pressed at any moment replaces the scene
// safely. Timed steps that keep state (the counters, the chest's coins) are scheduled on the layer and stop
// themselves. A tablet doubles every distance.
class EndRaceLayer : public VLLayer, public ControlProtocol {
public:
    static constexpr int kExitSound = 37;
    static constexpr int kRetrySound = 34;
    static constexpr int kCountSound = 26;
    static constexpr float kButtonFade = 0.3f;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kBuildDelay = 0.01f;
    static constexpr float kButtonsAfterResults = 1.5f;
    static constexpr float kResultsSlideDelay = 0.5f;
    static constexpr float kCountStartDelay = 3.5f;
    static constexpr float kCoinTick = 0.1f;
    static constexpr float kToolTick = 0.05f;
    static constexpr float kButtonsAfterCoins = 0.2f;
    static constexpr float kChestTick = 1.0f / 30;
    static constexpr int kChestCoins = 20;
    static constexpr float kChestCoinFadeFrom = 1.5f;
    static constexpr float kChestCoinsStop = 3.0f;
    static constexpr float kRewardFade = 0.2f;
    static constexpr float kRewardShow = 1.5f;
    static constexpr int kTouchPriority = 0;
    static constexpr vlColor3B kButtonCorner{0, 255, 0};
    static constexpr vlColor3B kWindowCorner{0, 0, 255};
    static constexpr vlColor3B kWindowCenter{235, 110, 45};
    static constexpr const char* kFont = "zozazFontLarge2.fnt";

    // Phone values; a tablet doubles each.
    struct DeviceConstants {
        float rowHeight = 25;
        float margin = 7;
        float maxGridHeight = 150;
        float windowExtraHeight = 65;
        float line = 1;
        CGSize button{70, 50};
        CGSize treasure{300, 170};
        float treasureX = 350;
        // The chest's coins, in the chest's own points.
        float coinVelocityX = 2;
        float coinVelocityY = 5;
        float coinSpreadY = 8;
        float coinGravity = 0.6f;
        CGPoint chestMouth{30, 42};
        // In the treasure table: the icons' centres and the counters' left edges from the table's left, and
        // the chest's right edge from the right-hand cell's.
        float iconX = 20;
        float labelX = 40;
        float chestInset = 5;
    };
    static DeviceConstants deviceConstants();
    // The rows of the treasure table: the coins, then the tools.
    static constexpr int kTreasureRows = 2;
    // Where the treasure window stands on the swipe container: at `leastX` at the nearest, and far enough
    // that the results window is wholly off the screen once the treasure window has taken its place, and
    // the treasure window wholly off it before.
    static float treasureWindowX(float screenWidth, float resultsWidth, float treasureWidth, float leastX,
                                 float gap);

    [[nodiscard]] static EndRaceLayer* node();
    EndRaceLayer();
    ~EndRaceLayer() override;
    [[nodiscard]] bool init() override;
    // Where exit and shop lead (back) and what retry starts (race).
    void setRaceScenes(RaceScenes scenes) { mScenes = std::move(scenes); }
    // The HUD over the race, set where the race builds this screen: told, as the results window slides in,
    // where on the screen it will stand (it clears what of its own it would cross), and the host of the
    // championship's conversation.
    void setHud(HudLayer* hud);

    void prepareWithGameRef(GameLayer* race, int coins, int tools, int trophy, int trophyGold, int place,
                            bool showResults, bool showTreasure, bool showButtons);
    void showResult(float resultsDelay, float treasureDelay, std::vector<RefPtr<RozaStats>> unlockedRozas);

    // ---- Results

    void loadRacersArray(GameLayer* race);
    // The racers in the event type's order: by position for Eliminations and Last Man Standing, by kills
    // (most first) for Demolition, by time otherwise; `withStats` tells whether the table shows kills and
    // times. Stable: ties keep the race's order.
    static std::vector<RefPtr<Ship>> orderedRacers(std::vector<RefPtr<Ship>> racers, int eventType,
                                                   bool& withStats);
    // 1-based index of the first racer of type 1 (the player); 1 for none at all, count + 1 when absent.
    static int getHeroPosInArray(std::span<RacerInfo* const> racers);
    float getGridPositionToShowHero() const;
    // The grid's offset that shows the player's row: (index - count) x row height, at most 0, and never
    // below the clip's height less the grid's plus a line.
    static float gridPositionToShowHero(int heroIndex, int count, float rowHeight, float clipHeight,
                                        float gridHeight, float line);
    bool createResultWindow();
    void moveToResultsWindow();
    void moveToTreasureWindow();
    CGPoint posForSwipeMenuItem(int index) const;
    void moveExitButton();
    // The championship's conversation when the buttons come: by the event bundle's category and the place.
    void prepareConvo();
    enum class Convo { None, Win, Lose };
    // Won at 3rd or better in category 0, 2nd in 1, a win in 2 and 3: the win conversation unless seen;
    // lost: the lose conversation while neither was seen; nothing outside 0-3.
    static Convo championConvoFor(int category, int place, bool winDone, bool loseDone);
    void enableTouch();

    // ---- Treasure

    bool createTreasureWindow();
    void constructRewards();
    void startCountCoins();
    void countCoins(float dt);
    void stopCoinAnim();
    void startCountTool();
    void countTool(float dt);
    void startShowRewards();
    void loopRewards();
    void launchChestAnim();
    void launchActions();
    void runActions(float dt);
    // The first step of a counter: 1 below 1000 coins, else coins / 500; 1 below 200 tools, else / 200.
    static int coinIncrementFor(int coins);
    static int toolIncrementFor(int tools);
    // A chest coin's opacity at its clock: full until 1.5 s, gone at 2.0 s.
    static std::uint8_t chestCoinOpacity(float clock);

    // ---- Touch and controller

    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;
    // The same at a point of the screen (GL points), for the touch and for tests.
    bool touchBeganAt(CGPoint point);
    void touchMovedTo(CGPoint point);
    void touchEnded();
    void createNavig(std::span<VLNode* const> items);
    void setupControllerForLayer() override;
    void handleControl(bool pressed, int code);
    void onExit() override;

    // The buttons' actions.
    void onExitButton();
    void onRetryButton();
    void onShopButton();

    // ---- What it shows

    VLNode* swipeMenu() const { return mSwipeMenu.get(); }
    WKLWindow* resultsWindow() const { return mResultsWindow.get(); }
    WKLWindow* treasureWindow() const { return mTreasureWindow.get(); }
    WKLGrid* resultGrid() const { return mResultGrid.get(); }
    VLClippingNode* clipper() const { return mClipper.get(); }
    VLSprite* chest() const { return mChest.get(); }
    VLMenuItemSprite* exitButton() const { return mExitButton.get(); }
    VLMenuItemSprite* retryButton() const { return mRetryButton.get(); }
    VLMenuItemSprite* shopButton() const { return mShopButton.get(); }
    const std::vector<RefPtr<Ship>>& racers() const { return mRacersArray; }
    bool showsAdditionalInfos() const { return mShowAdditionalInfos; }
    int currentCoins() const { return mCurrentCoins; }
    int currentTool() const { return mCurrentTool; }
    int coinsIncrement() const { return mCoinsIncrement; }
    int toolIncrement() const { return mToolIncrement; }
    int coinGained() const { return mCoinGained; }
    int toolGained() const { return mToolGained; }
    int currentPosition() const { return mCurrentPosition; }
    bool hasCountedTools() const { return mHasCountedTools; }
    std::size_t rewardLineCount() const { return mRewardNodeArray.size(); }
    const std::vector<RefPtr<VLSprite>>& chestCoins() const { return mSpriteArray; }
    float chestCoinTime(int index) const { return mChestCoinTime[std::size_t(index)]; }
    bool isChestRunning() const { return mChestRunning; }
    bool hasPendingConvo() const { return mHasToLaunchConvo; }

    VLLabelBMFont* coinsLabel() const { return mCoinsLabel.get(); }
    VLLabelBMFont* toolLabel() const { return mToolLabel.get(); }
    VLSprite* coinIcon() const { return mCoin.get(); }
    VLSprite* toolIcon() const { return mTool.get(); }
    WKLGrid* treasureTable() const { return mLeftGrid.get(); }
    WKLGrid* chestCell() const { return mRightGrid.get(); }

private:
    // The middle of a row of the treasure table, in the window's points; row 0 is the top row.
    float treasureRowCentre(int row) const;
    // A counter's figure in its row of the treasure table, beside the icon.
    VLLabelBMFont* counterLabel(int row);
    // The count, kept inside its cell.
    void showCount(VLLabelBMFont* label, int count) const;
    // A framed button with the icon at its centre.
    VLMenuItemSprite* iconButton(const char* icon, void (EndRaceLayer::*action)());
    void placeMenuIn(VLNode* window);
    // How far left the container may go: until the treasure window stands where the results window does.
    float leftmostSwipeX() const;
    void leaveTo(bool shop);

    RefPtr<VLNode> mSwipeMenu;
    RefPtr<WKLWindow> mResultsWindow;
    RefPtr<WKLWindow> mTreasureWindow;
    RefPtr<WKLGrid> mResultGrid;
    RefPtr<VLClippingNode> mClipper;
    CGPoint mLastTouchPos{0, 0};
    bool mIsSwiping = false;
    bool mHasStartedInScrollingZone = false;
    bool mIsScrolling = false;
    bool mHasMoved = false;

    RefPtr<VLSprite> mChest;
    RefPtr<VLNode> mCoinsAnimHolder;
    RefPtr<VLSprite> mCoin;
    RefPtr<VLSprite> mTool;
    std::array<CGPoint, kChestCoins> mChestCoinSpeed{};
    std::array<float, kChestCoins> mChestCoinTime{};
    bool mChestRunning = false;
    int mCoinsIncrement = 1;
    int mCurrentCoins = 0;
    RefPtr<VLLabelBMFont> mCoinsLabel;
    int mToolIncrement = 1;
    int mCurrentTool = 0;
    RefPtr<VLLabelBMFont> mToolLabel;
    RefPtr<WKLGrid> mLeftGrid;
    RefPtr<WKLGrid> mRightGrid;

    int mToolGained = 0;
    int mCoinGained = 0;
    int mTrophyGoldGained = 0;
    std::vector<RefPtr<RozaStats>> mUnlockedRozaArray;
    std::vector<RefPtr<VLNodeRGBA>> mRewardNodeArray;
    std::size_t mCurrentRewardNodeCount = 0;
    int mNewTrophy = 0;
    RefPtr<VLMenuItemSprite> mExitButton;
    RefPtr<VLMenuItemSprite> mRetryButton;
    RefPtr<VLMenuItemSprite> mShopButton;
    RefPtr<VLMenu> mMenu;
    bool mShowExitButton = false;
    bool mShowResultWindow = false;
    bool mShowTreasureWindow = false;
    bool mHasCountedTools = false;
    int mCurrentPosition = 0;
    std::vector<RefPtr<Ship>> mRacersArray;
    RefPtr<GameLayer> mGameRef;
    bool mShowAdditionalInfos = false;
    std::vector<RefPtr<VLSprite>> mSpriteArray;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    bool mHasToLaunchConvo = false;
    Convo mConvo = Convo::None;
    // What the race told before it let go: its mode, event type and bundle category.
    int mGameMode = 0;
    int mEventType = -1;
    int mCategory = -1;
    bool mIsLeaving = false;
    RaceScenes mScenes = RaceScenes::standard();
    RefPtr<HudLayer> mHud;
};
