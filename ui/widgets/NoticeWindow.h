#pragma once

#include "app/shell/ControlProfile.h"
#include "app/shell/NoticeBoard.h"
#include "engine/nodes/VLLayerColor.h"
#include "platform/core/RefPtr.h"

#include <functional>

class WKLWindow;

// A notice of the game's board shown to the player: one of the game's framed windows in the middle of the
// screen, over whatever screen runs (on the root view, above a modal screen and the progress overlay),
// the screen behind it dimmed and out of reach of touches. "Ok", or "Yes" and "No" for a notice that
// asks, answer it by a click, or by Return (A) after the arrows have moved to the answer; Escape or
// Backspace (B) goes back, as everywhere, which is "No" (or "Ok"). The notice holds the controls while it
// is up; the screen behind has its own again once it has been answered.
class NoticeWindow : public VLLayerColor {
public:
    // Above the root view's modal screen and progress overlay.
    static constexpr int kZ = 200;
    // Before every screen's touches; the window's own buttons come first still.
    static constexpr int kTouchPriority = -1000;
    // The characters of a line of the notice's text.
    static constexpr std::size_t kLineLength = 24;

    // Makes the game's notices show in this window (the board's presenter).
    static void install();
    // Shows the notice on the running application's root view; `answered` follows the player's answer.
    // Without a root view the notice counts as answered at once. Returns what takes the window away
    // unanswered: its action is not run, `answered` not called.
    static std::function<void()> show(const NoticeBoard::Notice& notice, std::function<void()> answered);

    WKLWindow* window() const { return _window.get(); }
    void registerWithTouchDispatcher() override;

private:
    bool initWithNotice(const NoticeBoard::Notice& notice, std::function<void()> answered);
    void answer(bool yes);
    // Leaves the screen once the current event is over, then runs `then`.
    void close(std::function<void()> then);

    RefPtr<WKLWindow> _window;
    std::function<void()> _action;
    std::function<void()> _answered;
    // On top of the screens' while the notice is up.
    RefPtr<ControlProfile> _profile;
    bool _answering = false;
};
