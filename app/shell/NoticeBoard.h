#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

// What the game tells the player on screen about what happened out of sight: a queued share sent, or
// failed for good; a queued share that waits for a login (the player has none, or the service no longer
// accepts the stored one), with the offer to log in; a save that could not be read, and the copy kept of
// it. One notice at a time, in the order they came, over whatever screen runs, until the player has
// answered it; a text is told once a run. A notice that asks for a login goes, answered or not, once a
// login to that service has been made in the run some other way (another share's): the replay that follows
// the login sends the waiting share.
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
        // The sharer whose login the notice asks for, if it does: a login to it takes the notice down.
        std::string loginTo;
    };
    // Shows the notice; `answered` is called once the player has answered it (after its action). Returns
    // what takes the notice down unanswered (none when it cannot be), after which `answered` is not called.
    using Presenter =
        std::function<std::function<void()>(const Notice& notice, std::function<void()> answered)>;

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
    static std::string loginNeededText(const std::string& service);
    static std::string loginRefusedText(const std::string& service);
    static std::string damagedSaveText(const std::string& file, const std::string& copy);
    static std::string damagedRecordText(const std::string& key, const std::string& copy);

private:
    void showNext();
    // A login to the sharer has been made: the notices asking for it go, the one shown taken down.
    void takeDownLoginNotices(const std::string& sharer);
    void listenTo(const char* name, std::function<void(const platform::Notification&)> heard);

    Presenter _presenter;
    std::deque<Notice> _notices;
    std::set<std::string> _told;
    bool _showing = false;
    // What takes the notice shown down, and how many have been shown, which tells a late answer apart.
    std::function<void()> _takeDown;
    std::uint64_t _shownCount = 0;
    std::vector<platform::NotificationCenter::Subscription> _subscriptions;
};
