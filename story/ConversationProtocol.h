#pragma once

class ConversationWindow;
class ConvoEvent;

// One step of a conversation (a speaker window, a newspaper page or the closing event), as the conversation
// drives it: a tap reaches the step on screen, the step comes on and leaves screen when told, and tells the
// conversation (held without owning it) when it is finished and when it is gone.
class ConversationProtocol {
public:
    // The player tapped.
    virtual void showNextElement() = 0;
    // The step comes on screen.
    virtual void showAnimation() = 0;
    // The step must leave; it calls ConversationWindow::hiddingActionOver with itself once it is gone.
    virtual void hideAnimation() = 0;
    virtual void setConversationWindow(ConversationWindow* window) = 0;
    // The closing event the step carries; null for a step that is shown.
    virtual ConvoEvent* eventStep() { return nullptr; }

protected:
    ConversationProtocol() = default;
    ~ConversationProtocol() = default;
};
