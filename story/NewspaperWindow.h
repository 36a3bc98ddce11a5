#pragma once

#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"
#include "story/ConversationProtocol.h"

#include <string>

class VLAction;

// A newspaper's front page that spins in: from a tenth of its size to its full size in five turns over
// 0.7 s, with the spinning-paper sound. A tap moves the conversation on at once, even mid-spin.
class NewspaperWindow : public VLSprite, public ConversationProtocol {
public:
    static constexpr float kStartScale = 0.1f;
    static constexpr float kSpinTime = 0.7f;
    static constexpr float kSpinAngle = 1800;
    static constexpr int kSpinSound = 45;

    // The front page of newspaper `number`: "newspapers_story_N.png".
    static std::string imageFor(int number);

    // Autoreleased; null when the image cannot be loaded.
    [[nodiscard]] static NewspaperWindow* windowWithFile(const std::string& image);
    NewspaperWindow();
    ~NewspaperWindow() override;
    [[nodiscard]] bool initWithFile(const std::string& image) override;

    const std::string& imageName() const { return mImageName; }

    // Stops what runs and goes, handing itself back to the conversation.
    void hideAnimationOver();

    void showNextElement() override;
    void showAnimation() override;
    void hideAnimation() override;
    void setConversationWindow(ConversationWindow* window) override;

private:
    WeakRef<ConversationWindow> mConversationRef;
    RefPtr<VLAction> mShowAnimation;
    std::string mImageName;
};
