#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/Ref.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

// What the game tells the player on screen about what happened out of sight: a queued share sent, or
// failed for good; a queued share whose service no longer accepts the stored login, with the offer of a
// new login; a save that could not be read, and the copy kept of it. One notice at a time, in the order
// they came, over whatever screen runs, until the player has answered it; a text is told once a run.
//
// The shell owns the one board (AppDelegate::notices). The window that shows a notice belongs to the
// screens above the shell and comes in as the presenter; without one, notices wait and only the log has
// them.
class NoticeBoard : public Ref {
public:
    struct Notice {
        std::string text;
        // With an action the notice asks: "Yes" runs it, "No" lets it be. Without one it has "Ok".
        std::function<void()> action;
    };
    // Shows the notice; `answered` is called once the player has answered it (after its action).
    using Presenter = std::function<void(const Notice& notice, std::function<void()> answered)>;

    explicit NoticeBoard(Presenter presenter);
    ~NoticeBoard() override;

    // Hears the sharing kit's replays and the save data's damaged records from now on, and tells of a
    // defaults file that was found damaged and moved aside as it was loaded.
    void listen();
    // Queues the notice, unless its text has been told in this run; shown from the main queue.
    void post(Notice notice);

    // The notices not yet answered, the one shown (if any) first.
    const std::deque<Notice>& notices() const { return _notices; }
    bool isShowing() const { return _showing; }

    // The texts, for the tests.
    static std::string shareSentText(const std::string& service);
    static std::string shareFailedText(const std::string& service, const std::string& why);
    static std::string loginRefusedText(const std::string& service);
    static std::string damagedSaveText(const std::string& file, const std::string& copy);
    static std::string damagedRecordText(const std::string& key, const std::string& copy);

private:
    void showNext();
    void listenTo(const char* name, std::function<void(const platform::Notification&)> heard);

    Presenter _presenter;
    std::deque<Notice> _notices;
    std::set<std::string> _told;
    bool _showing = false;
    std::vector<platform::NotificationCenter::Subscription> _subscriptions;
};
