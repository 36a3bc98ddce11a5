#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <vector>

class CreditInfo;
class GameLayer;
class VLLabelBMFont;
class VLMenu;

// The credits, over the credits race: 11 labels in a column at five-eighths of the screen's width scroll
// the 37 lines upwards without end, a label that leaves at the top coming back under the lowest one with the
// next line. Meanwhile the player drives and shoots: the guns stay full, targets keep appearing far ahead
// while the boat runs at its top speed, and whatever falls far behind is taken away. Back returns to the
// options; B (Backspace) and the pause (Escape) press it too. Touches and other keys go on to the race.
class CreditLayer : public VLLayer {
public:
    static constexpr int kLabelCount = 11;
    static constexpr float kStartSpeed = 50;
    static constexpr float kMaxDragSpeed = 200;
    // The column, in a 3.5-inch phone's points: between two lines, the first line's height, and where a
    // label leaves at the top. A tablet takes these 2.4 times (the phone's height to the tablet's), other
    // phones as they are.
    static constexpr float kLineSpacing = 30;
    static constexpr float kFirstLineY = 260;
    static constexpr float kTopLineY = 350;
    static constexpr float kTabletColumnScale = 2.4f;
    // Back's top-left corner on a 3.5-inch phone; its x follows the screen's width over 480, and on a
    // tablet its y is 2.4 times as high.
    static constexpr CGPoint kBackCorner{5, 315};
    static constexpr float kPhoneWidth = 480;
    // Targets appear this far ahead on every device, one chance in this many a frame.
    static constexpr float kTargetAhead = 1400;
    static constexpr int kTargetChance = 100;
    static constexpr const char* kTargetMap = "target1.tmx";
    // A pixel-fraction threshold: above every fraction, so that any hit explodes a credits target.
    static constexpr float kTargetHp = 1000;
    static constexpr float kTargetScale = 0.85f;
    static constexpr int kTargetZ = 10;
    // Phone points behind the boat, doubled on a tablet.
    static constexpr float kCleanUpBehind = 300;
    static constexpr int kAmmo = 100;
    static constexpr float kFadeIn = 0.4f;
    static constexpr float kBackFade = 0.75f;
    // Over the race layer's own nodes.
    static constexpr int kZ = 20;

    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static CreditLayer* layerWithGame(GameLayer* game);
    CreditLayer();
    ~CreditLayer() override;
    [[nodiscard]] bool initWithGame(GameLayer* game);

    void update(float dt) override;
    // The parts of a frame, in order.
    void refillAmmo();
    void spawnTargets();
    void cleanUp();
    void scroll(float dt);
    // Back to the options, once.
    void onBack();

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

    const std::vector<RefPtr<VLLabelBMFont>>& labels() const { return mLabels; }
    const std::vector<RefPtr<CreditInfo>>& credits() const { return mCredits; }
    int topIndex() const { return mTopIndex; }
    int lowIndex() const { return mLowIndex; }
    VLLabelBMFont* topLabel() const { return mTopLabel.get(); }
    VLLabelBMFont* bottomLabel() const { return mBottomLabel.get(); }
    float currentSpeed() const { return mCurrentSpeed; }
    void setCurrentSpeed(float speed) { mCurrentSpeed = speed; }
    VLMenu* menu() const { return mMenu.get(); }
    // Where a label leaves at the top and at the bottom.
    float topLine() const { return mTopLine; }
    float bottomLine() const { return -mSpacing; }

private:
    // The line of the index (wrapped over the list); a recycled label fades in with it.
    void show(VLLabelBMFont* label, int index, bool fadeIn);
    static int wrapped(int index, int count);

    std::vector<RefPtr<VLLabelBMFont>> mLabels;
    std::vector<RefPtr<CreditInfo>> mCredits;
    RefPtr<VLMenu> mMenu;
    int mTopIndex = 0;
    int mLowIndex = kLabelCount - 1;
    float mCurrentSpeed = kStartSpeed;
    RefPtr<VLLabelBMFont> mTopLabel;
    RefPtr<VLLabelBMFont> mBottomLabel;
    bool bMoving = false;
    CGPoint touchOrigin{};
    CGPoint touchStop{};
    float fMoveDelta = 0;
    bool isUpdating = false;
    WeakRef<GameLayer> mGameLayerRef;
    float mFactor = 1;
    float mColumnScale = 1;
    float mSpacing = kLineSpacing;
    float mTopLine = 350;
    bool mLeaving = false;
};
