#pragma once

#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"

#include <string>
#include <vector>

class VLDrawNode;
class VLLabelBMFont;

// One page of a speaker window: a line of the story revealed letter by letter, one letter and one blip
// every 0.03 s, and, when another page follows, a blinking triangle and ". . ." under it once the page is
// whole (right of the text, kept on the screen). A tap while the letters roll shows the whole page at once.
// Its content size is its text's.
class DialogElement : public VLSprite {
public:
    static constexpr const char* kFont = "zozazFontLargeOutline2.fnt";
    static constexpr float kLetterInterval = 0.03f;
    static constexpr int kBlipSound = 31;
    static constexpr float kBlipGain = -50;
    static constexpr float kMarkerBlinkTime = 1.3f;
    static constexpr int kMarkerBlinks = 2;

    // Autoreleased; null when the font cannot be read.
    [[nodiscard]] static DialogElement* elementWithTxt(const std::string& text, CGPoint textOrigin);
    DialogElement();
    ~DialogElement() override;
    // The text's top-left at `textOrigin`, wrapped to the screen's width less 20 points (40 on a tablet),
    // every letter transparent.
    [[nodiscard]] bool initWithTxt(const std::string& text, CGPoint textOrigin);

    // Starts the reveal from the first letter.
    void startAnimText();
    // One step of the reveal: the next letter and its blip, or the end.
    void animText(float dt);
    // Every letter at once, and the end of the reveal.
    void stopAnimText();
    // Shows (or hides) the marker; shown, the triangle blinks for ever.
    void nextElementAnim(bool show);
    // Whether the marker comes when the reveal ends: another page follows.
    void showNextImage(bool show) { mShowNextImg = show; }
    // Stops the page's own actions.
    void show(bool show);

    bool isAnimating() const { return mIsAnimating; }
    // The letters revealed so far, each with its blip.
    int letterAnimIdx() const { return mLetterAnimIdx; }
    int letterCount() const;
    VLLabelBMFont* text() const { return mText.get(); }
    VLDrawNode* nextTriangle() const { return mNextTriangle.get(); }
    VLLabelBMFont* labelNext() const { return mLabelNext.get(); }

private:
    RefPtr<VLLabelBMFont> mText;
    // The letter sprites of mText that show a character.
    std::vector<RefPtr<VLSprite>> mLetters;
    RefPtr<VLDrawNode> mNextTriangle;
    RefPtr<VLLabelBMFont> mLabelNext;
    int mLetterAnimIdx = 0;
    bool mShowNextImg = false;
    bool mIsAnimating = false;
};
