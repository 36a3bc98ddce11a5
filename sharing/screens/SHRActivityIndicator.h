#pragma once

#include "engine/core/scene/VLNodeRGBA.h"
#include "engine/nodes/VLLayerRGBA.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>

class VLLabelTTF;

// The single translucent box of the sharing kit that shows progress: a spinner with a line of text while
// a sharer works, then a large tick with its message, gone 0.6 s later. It sits over everything in the
// window (the director's notification node, else the running scene), centred, and takes no touches.
// The game runs in landscape only, so the box is never turned.
class SHRActivityIndicator : public VLLayerRGBA {
public:
    static constexpr float kSide = 160;
    static constexpr double kShowDuration = 0.3;
    static constexpr double kPersistDuration = 0.1;
    static constexpr double kHideDuration = 0.4;
    static constexpr double kHideDelay = 0.6;
    static constexpr const char* kCompletedMark = "\u2713";
    // The labels' sizes; a message too wide for the box is drawn smaller (no line is cut).
    static constexpr float kCenterFontSize = 40;
    static constexpr float kSubFontSize = 17;

    // The one box, made on first use; null when it cannot be made, which its users must bear.
    static SHRActivityIndicator* currentIndicator();
    // Forgets the box, for tests.
    static void purgeCurrentIndicator();
    // While set, a box not made yet cannot be made: for tests of its users.
    static void setCannotBeMadeForTests(bool cannot);

    // The spinner and `text` below it, the centre message gone.
    void displayActivity(const std::string& text);
    // The tick and `text` below it, the spinner gone; the box hides itself a moment later.
    void displayCompleted(const std::string& text);
    // Nothing removes the label.
    void setCenterMessage(const std::optional<std::string>& text);
    void setSubMessage(const std::optional<std::string>& text);
    void showSpinner();
    // The spinner stopped and gone; the next one is made anew.
    void hideSpinner();

    // Into the window and fading in; a pending delayed hide is cancelled.
    void show();
    // Fading back in from where the box is, cancelling a pending delayed hide.
    void persist();
    // Fading out, the spinner with it; once faded it leaves the window with its spinner (`hidden`).
    void hide();
    void hideAfterDelay();
    void hidden();
    bool isHideScheduled() const { return _delayedHide.has_value(); }
    // The box cannot turn in a landscape-only game: the rotation stays 0.
    void setProperRotation(bool animated = false);

    VLLabelTTF* centerMessageLabel() const { return _centerMessageLabel.get(); }
    VLLabelTTF* subMessageLabel() const { return _subMessageLabel.get(); }
    VLNode* spinner() const { return _spinner.get(); }

    [[nodiscard]] bool init() override;
    ~SHRActivityIndicator() override;

private:
    void showOrPersist();
    void cancelDelayedHide();
    void placeInWindow();
    VLLabelTTF* makeLabel(float fontSize, float y, float height);
    static void setFittedString(VLLabelTTF* label, const std::string& text, float fontSize);

    RefPtr<VLLabelTTF> _centerMessageLabel;
    RefPtr<VLLabelTTF> _subMessageLabel;
    RefPtr<VLNodeRGBA> _spinner;
    std::optional<platform::DispatchQueue::TaskId> _delayedHide;
};
