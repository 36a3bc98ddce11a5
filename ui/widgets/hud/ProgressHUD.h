#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLActionTween.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/hud/ProgressHUDDelegate.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

class TranslucentDrawNode;
class VLLabelTTF;

// The overlay that covers a view while a task runs (the store screen's, over the root view controller's
// view): a dark rounded box in the middle holding an indicator and up to two lines of text. The indicator
// is a spinner (mode 0), a round progress pie (mode 1) or a node of the caller's, such as a tick (mode 2).
// It appears and disappears with a fade, or a fade and a zoom, and keeps itself hidden for a grace time and
// shown for a minimum time when asked. It can run the task itself on a thread of its own.
//
// The node spans the view's bounds. While it shows, it takes every touch, so that nothing under it can be
// pressed.
//
// Threads: the mode, the two texts and the progress may be set from any thread. They are stored at once
// (under a lock or atomically) and drawn on the main thread: from another thread, at the main queue's next
// drain. Everything else, the overlay's nodes among it, belongs to the main thread.
class ProgressHUD : public VLNode, public VLKeyValueCoding, public VLTouchOneByOneDelegate {
public:
    // Modes.
    static constexpr int kModeIndeterminate = 0;
    static constexpr int kModeDeterminate = 1;
    static constexpr int kModeCustomView = 2;
    // Animation types.
    static constexpr int kAnimationFade = 0;
    static constexpr int kAnimationZoom = 1;

    static constexpr float kDefaultMargin = 20;
    static constexpr float kDefaultOpacity = 0.8f;
    static constexpr float kCornerRadius = 10;
    // Between the indicator and the text lines.
    static constexpr float kLinePadding = 4;
    static constexpr float kAnimationDuration = 0.3f;
    static constexpr float kZoomInScale = 1.5f;
    static constexpr float kZoomOutScale = 0.5f;
    // Where a hiding animation leaves the overlay before it finishes.
    static constexpr float kHiddenAlpha = 0.02f;
    // Below this the overlay lets touches through.
    static constexpr float kTouchableAlpha = 0.01f;
    // Asked before every other touch handler.
    static constexpr int kTouchPriority = -2000;
    static constexpr int kAnimationActionTag = 1;
    // The system's bold font, through fontconfig.
    static constexpr const char* kBoldSystemFont = "sans-serif:bold";
    static constexpr float kLabelFontSize = 16;
    static constexpr float kDetailsLabelFontSize = 12;
    static constexpr const char* kViewIsNilException = "ProgressHUDViewIsNillException";
    static constexpr const char* kViewIsNilReason = "The view used in the ProgressHUD initializer is nil.";

    struct Font {
        std::string name;
        float size = 0;
    };

    ProgressHUD();
    ~ProgressHUD() override;

    // Spans the view's bounds. A null view is a programming error: it throws VLException named
    // "ProgressHUDViewIsNillException".
    [[nodiscard]] bool initWithView(VLNode* view);
    // The same: this platform's window is a view like any other.
    [[nodiscard]] bool initWithWindow(VLNode* window);
    // Spans `frame`, in its future parent's space.
    [[nodiscard]] bool initWithFrame(CGRect frame);

    // A new overlay on `view`, above its other children, shown. Autoreleased: the view keeps it.
    [[nodiscard]] static ProgressHUD* showHUDAddedTo(VLNode* view, bool animated);
    // Hides the overlay added last to `view` and takes it off the view once hidden; false when the view has
    // none.
    static bool hideHUDForView(VLNode* view, bool animated);

    // ---- Settings that redraw, from any thread
    int mode() const { return _mode.load(); }
    // The same mode again rebuilds nothing, except mode 0, whose spinner is made anew.
    void setMode(int mode);
    std::string labelText() const;
    void setLabelText(const std::string& text);
    std::string detailsLabelText() const;
    void setDetailsLabelText(const std::string& text);
    float progress() const { return _progress.load(); }
    // Kept as given; the pie of mode 1 shows it clamped to 0..1. Other modes show nothing of it.
    void setProgress(float progress);

    // ---- Showing and hiding
    // With a grace time, the overlay appears only if a task is still running when it has passed.
    void show(bool animated);
    // With a minimum show time, an overlay shown for less waits for the rest of it.
    void hide(bool animated);
    // Runs `method` on `target` with `object` on a thread of its own (inside an autorelease pool of its
    // own), keeping both alive, and shows the overlay; when the method returns, the main queue clears the
    // task and hides the overlay.
    template <class T>
    void showWhileExecuting(void (T::*method)(Ref* object), T* target, Ref* object, bool animated) {
        static_assert(std::is_base_of_v<Ref, T>, "the target is a reference-counted object");
        if (!method || !target)
            return;
        startTask([method, target](Ref* argument) { (target->*method)(argument); }, target, object, animated);
    }

    // ---- Plain properties, main thread only
    int animationType() const { return mAnimationType; }
    void setAnimationType(int type) { mAnimationType = type; }
    ProgressHUDDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(VLDelegate<ProgressHUDDelegate> delegate) { _delegate = delegate; }
    // The dark box's alpha; redraws it.
    float opacity() const { return mOpacity; }
    void setOpacity(float opacity);
    const Font& labelFont() const { return mLabelFont; }
    void setLabelFont(Font font) { mLabelFont = std::move(font); }
    const Font& detailsLabelFont() const { return mDetailsLabelFont; }
    void setDetailsLabelFont(Font font) { mDetailsLabelFont = std::move(font); }
    VLNode* indicator() const { return _indicator.get(); }
    // The box's size, set by the layout.
    float width() const { return mWidth; }
    float height() const { return mHeight; }
    float xxOffset() const { return mXOffset; }
    void setXxOffset(float offset) { mXOffset = offset; }
    float yyOffset() const { return mYOffset; }
    void setYyOffset(float offset) { mYOffset = offset; }
    float margin() const { return mMargin; }
    void setMargin(float margin) { mMargin = margin; }
    float graceTime() const { return mGraceTime; }
    void setGraceTime(float seconds) { mGraceTime = seconds; }
    float minShowTime() const { return mMinShowTime; }
    void setMinShowTime(float seconds) { mMinShowTime = seconds; }
    bool graceTimer() const { return _graceTimerPending; }
    bool minShowTimer() const { return _minShowTimerPending; }
    bool taskInProgress() const { return _taskInProgress.load(); }
    void setTaskInProgress(bool running) { _taskInProgress.store(running); }
    bool removeFromSuperViewOnHide() const { return mRemoveFromSuperViewOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { mRemoveFromSuperViewOnHide = remove; }
    // The indicator of mode 2; set it before the mode.
    VLNode* customView() const { return _customView.get(); }
    void setCustomView(VLNode* view) { _customView = view; }
    // When the overlay last appeared, in seconds of its own clock (which runs with the scheduler).
    std::optional<double> showStarted() const { return _showStarted; }
    bool isFinished() const { return mIsFinished; }
    bool useAnimation() const { return mUseAnimation; }
    // The landscape window never turns, so the overlay never rotates.
    CGAffineTransform rotationTransform() const { return CGAffineTransform::identity(); }
    // How much of the overlay shows, 0 to 1.
    float alpha() const { return _alpha; }
    void setAlpha(float alpha);
    VLLabelTTF* label() const { return _label.get(); }
    VLLabelTTF* detailsLabel() const { return _detailsLabel.get(); }
    TranslucentDrawNode* box() const { return _box.get(); }

    // Rebuilds the indicator for the mode.
    void updateIndicators();
    // Sizes the box around the indicator and the text lines and places them.
    void layoutSubviews();

    // "alpha", for the fades.
    bool setFloatValueForKey(const std::string& key, float value) override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;

private:
    using Task = std::function<void(Ref* object)>;

    void startTask(Task method, Ref* target, Ref* object, bool animated);
    // The task has returned: on the main thread.
    void cleanUp();
    void handleGraceTimer(float dt);
    void handleMinShowTimer(float dt);
    void showUsingAnimation(bool animated);
    void hideUsingAnimation(bool animated);
    void done();
    // Runs `apply` on this overlay now on the main thread, else at the main queue's next drain (and not at
    // all once the overlay is gone).
    void onMainThread(std::function<void(ProgressHUD&)> apply);
    // Stores a text line under the lock; a changed one is laid out on the main thread.
    void storeText(std::string& line, const std::string& text);
    void drawBox();

    std::atomic<int> _mode{kModeIndeterminate};
    int mAnimationType = kAnimationFade;
    Task _methodForExecution;
    RefPtr<Ref> _targetForExecution;
    RefPtr<Ref> _objectForExecution;
    bool mUseAnimation = false;
    float mWidth = 0;
    float mHeight = 0;
    float mMargin = kDefaultMargin;
    std::atomic<bool> _taskInProgress{false};
    // The task's thread: it holds the overlay until the task has run, and is joined once the overlay has
    // cleaned up after it (or goes), so that no thread of a task is left running unowned.
    std::thread _taskThread;
    float mGraceTime = 0;
    float mMinShowTime = 0;
    bool _graceTimerPending = false;
    bool _minShowTimerPending = false;
    std::optional<double> _showStarted;
    RefPtr<VLNode> _indicator;
    RefPtr<VLLabelTTF> _label;
    RefPtr<VLLabelTTF> _detailsLabel;
    std::atomic<float> _progress{0};
    VLDelegate<ProgressHUDDelegate> _delegate;
    mutable std::mutex _textMutex;
    std::string mLabelText;
    std::string mDetailsLabelText;
    float mOpacity = kDefaultOpacity;
    Font mLabelFont{kBoldSystemFont, kLabelFontSize};
    Font mDetailsLabelFont{kBoldSystemFont, kDetailsLabelFontSize};
    bool mIsFinished = false;
    bool mRemoveFromSuperViewOnHide = false;
    RefPtr<VLNode> _customView;
    float mXOffset = 0;
    float mYOffset = 0;
    float _alpha = 0;
    // Seconds the overlay has been running; measures the minimum show time on the scheduler's time.
    double _clock = 0;
    RefPtr<TranslucentDrawNode> _box;
};
