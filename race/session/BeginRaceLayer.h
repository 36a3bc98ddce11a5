#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/ControlProtocol.h"

#include <span>

class ControlProfile;
class GameLayer;
class RacerInfo;
class VLClippingNode;
class WKLGrid;
class WKLWindow;

// The window that lists a career event's racers in starting order before the start, over the race: a
// framed "Racers" table whose rows scroll by touch when there are more than fit. A touch outside it, or the
// controller's A or right, slides it out to the left and gives the controller back to the race.
//
// It takes touches before the race does, so the first touch closes it and only the next one starts the
// lights; once it is closing it takes no more touches, and it closes only once however many ways it is
// asked to at the same time.
class BeginRaceLayer : public VLLayer, public ControlProtocol {
public:
    static constexpr float kSlideTime = 0.3f;
    static constexpr int kTouchPriority = -1;
    static constexpr std::uint8_t kGridOpacity = 230;
    static constexpr vlColor3B kCornerColor{0, 0, 255};
    static constexpr vlColor3B kCenterColor{235, 110, 45};
    // More racers than this are left out of the table, with a log line.
    static constexpr int kMaxRacers = 21;

    // Phone values; a tablet doubles each.
    struct DeviceConstants {
        float rowHeight = 25;
        float margin = 7;
        float maxGridHeight = 150;
        float lineWidth = 1;
    };
    static DeviceConstants deviceConstants();

    // Autoreleased; null when the window cannot be built. `race` (held weakly: the window stands over it)
    // takes the controller back when the window closes, and pauses at the controller's pause.
    [[nodiscard]] static BeginRaceLayer* layerWithRacersList(std::span<RacerInfo* const> racers,
                                                             GameLayer* race);
    BeginRaceLayer();
    ~BeginRaceLayer() override;
    [[nodiscard]] bool initWithRacersList(std::span<RacerInfo* const> racers, GameLayer* race);
    [[nodiscard]] bool createResultWindow(std::span<RacerInfo* const> racers);
    void enableTouch();
    // Slides out and goes, once.
    void closeLayer();

    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;
    // The same at a point of the screen (GL points), for the touch and for tests.
    bool touchBeganAt(CGPoint point);
    void touchMovedTo(CGPoint point);
    void touchEnded();

    void setupControllerForLayer() override;
    // A control event: A or right closes.
    void handleControl(bool pressed, int code);
    void onExit() override;

    // The lowest y the grid may scroll to: the clipper's height less the grid's, plus a line; never above 0.
    static float scrollFloor(float clipperHeight, float gridHeight, float lineWidth);

    WKLWindow* resultsWindow() const { return mResultsWindow.get(); }
    WKLGrid* resultGrid() const { return mResultGrid.get(); }
    VLClippingNode* clipper() const { return mClipper.get(); }
    int racerCount() const { return mRacerCount; }
    bool isScrolling() const { return mIsScrolling; }
    bool isTouching() const { return mIsTouching; }
    bool isClosing() const { return mIsClosing; }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }

private:
    RefPtr<WKLWindow> mResultsWindow;
    RefPtr<WKLGrid> mResultGrid;
    int mRacerCount = 0;
    RefPtr<VLClippingNode> mClipper;
    bool mIsScrolling = false;
    CGPoint mLastPoint{0, 0};
    bool mIsTouching = false;
    bool mIsClosing = false;
    RefPtr<ControlProfile> mControlProfile;
    WeakRef<GameLayer> mParentLayer;
};
