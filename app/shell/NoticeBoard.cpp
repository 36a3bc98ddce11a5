/*
 * Queues notices for the player and shows them one at a time through the presenter it was given.
 * listen() turns notifications about waiting shares, logins and damaged saves into notices; post()
 * drops a text already told, queues the rest and schedules showNext() on the main queue. The
 * notice on screen stays at the front of the queue until it is answered or taken down, and
 * `_shownCount` tells its answer from that of an earlier one.
 */
#include "app/shell/NoticeBoard.h"

#include "career/LocalizedFormat.h"
#include "career/StoredValue.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "sharing/core/SHR.h"
#include "sharing/screens/SHROfflineSharer.h"
#include "sharing/screens/SHRSharer.h"

#include <filesystem>
#include <utility>

using platform::Log;
using platform::Notification;

namespace {

// Keeps the last part of a path, so "saves/old/game.dat" is shown as "game.dat".
std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string titleOf(const Notification& notification) {
    const auto title = notification.userInfo.find("title");
    return title == notification.userInfo.end() ? std::string() : title->second.toString();
}

// A missing key gives an empty string, which the callers handle: shareFailedText() leaves out the
// reason, and takeDownLoginNotices() does nothing.
std::string textOf(const Notification& notification, const char* key) {
    const auto found = notification.userInfo.find(key);
    return found == notification.userInfo.end() ? std::string() : found->second.toString();
}

} // namespace

NoticeBoard::NoticeBoard(Presenter presenter) : _presenter(std::move(presenter)) {}

NoticeBoard::~NoticeBoard() = default;

// A notice is made of its text, an action, and the sharer whose login it waits for; the last two
// stay empty for plain news.
void NoticeBoard::listen() {
    listenTo(SHR::kOfflineShareSent, [this](const Notification& n) {
        post({shareSentText(titleOf(n)), nullptr, {}});
    });
    listenTo(SHR::kOfflineShareFailed, [this](const Notification& n) {
        post({shareFailedText(titleOf(n), textOf(n, "error")), nullptr, {}});
    });
    listenTo(SHR::kOfflineShareNeedsLogin, [this](const Notification& n) {
        const std::string sharer = textOf(n, "sharer");
        // A notification without this entry counts as a first request to log in, not as a refusal.
        const auto refused = n.userInfo.find("loginRefused");
        const bool loginRefused = refused != n.userInfo.end() && refused->second.toBool();
        // The action captures the sharer's name by value, because it runs long after the
        // notification has been delivered.
        post({loginRefused ? loginRefusedText(titleOf(n)) : loginNeededText(titleOf(n)),
              [sharer] { SHROfflineSharer::logInToReplay(sharer); }, sharer});
    });
    // A login made meanwhile (another share's) answers the notices that ask for it; the replay that follows
    // it sends what waited.
    listenTo(SHRSharer::kAuthDidFinish, [this](const Notification& n) {
        const auto success = n.userInfo.find("success");
        if (success != n.userInfo.end() && success->second.toBool())
            takeDownLoginNotices(textOf(n, "sharer"));
    });
    // Kept aside on whichever thread read the record: told from the main queue.
    listenTo(StoredValue::kKeptAside, [weak = WeakRef<NoticeBoard>(this)](const Notification& n) {
        // The text is put together before the hop to the main queue, as the notification is only
        // borrowed for the length of this call.
        Notice notice{damagedRecordText(textOf(n, "key"), textOf(n, "file")), nullptr, {}};
        platform::DispatchQueue::main().async([weak, notice = std::move(notice)] {
            if (const RefPtr<NoticeBoard> board = weak.get())
                board->post(notice);
        });
    });
    // The save file may have been moved aside before this board began to listen, so the outcome is
    // read from the defaults here rather than awaited.
    const platform::Defaults& defaults = platform::Defaults::standard();
    if (!defaults.movedAsideTo().empty())
        post({damagedSaveText(defaults.path(), defaults.movedAsideTo()), nullptr, {}});
}

void NoticeBoard::listenTo(const char* name, std::function<void(const Notification&)> heard) {
    _subscriptions.push_back(platform::NotificationCenter::defaultCenter().observe(name, std::move(heard)));
}

// The text is a notice's identity. It stays in `_told` after the answer, so the same sentence is
// not shown twice, while a failure with another reason counts as new. Only takeDownLoginNotices()
// forgets a text.
void NoticeBoard::post(Notice notice) {
    if (!_told.insert(notice.text).second)
        return;
    Log::info("notice: %s", notice.text.c_str());
    _notices.push_back(std::move(notice));
    // Shown once the screen that caused it has settled, never from inside its call.
    platform::DispatchQueue::main().async([weak = WeakRef<NoticeBoard>(this)] {
        if (const RefPtr<NoticeBoard> board = weak.get())
            board->showNext();
    });
}

// Does nothing while a notice is up, so it may be called at any time. Without a presenter the
// notices simply stay queued.
void NoticeBoard::showNext() {
    if (_showing || _notices.empty() || !_presenter)
        return;
    // Set before the presenter is called, since the presenter may answer from inside that call.
    _showing = true;
    const std::uint64_t shown = ++_shownCount;
    // Suppose notice 1 is answered at once: the block pops it and shows notice 2 from within this
    // call, raising the count to 2. Back out here `shown` is still 1, so the closure of notice 1
    // is dropped instead of replacing that of notice 2.
    std::function<void()> takeDown = _presenter(_notices.front(), [weak = WeakRef<NoticeBoard>(this), shown] {
        const RefPtr<NoticeBoard> board = weak.get();
        // The answer of a notice taken down, or one answered already, answers nothing.
        if (!board || !board->_showing || board->_shownCount != shown)
            return;
        Log::info("notice answered");
        // State is cleared and the entry popped before showNext(), which would otherwise return at
        // once or show the same notice again.
        board->_showing = false;
        board->_takeDown = nullptr;
        board->_notices.pop_front();
        board->showNext();
    });
    // A presenter that could show nothing has answered at once, and the next notice may be up already.
    if (_showing && _shownCount == shown)
        _takeDown = std::move(takeDown);
}

// Removes the sharer's login notices, shown or still queued. An empty name must be turned away
// first, because plain notices have an empty loginTo and would all match.
void NoticeBoard::takeDownLoginNotices(const std::string& sharer) {
    if (sharer.empty())
        return;
    bool tookShown = false;
    for (auto notice = _notices.begin(); notice != _notices.end();) {
        if (notice->loginTo != sharer) {
            ++notice;
            continue;
        }
        Log::info("notice taken down, its login made: %s", notice->text.c_str());
        // Told again should the new login be refused in its turn.
        _told.erase(notice->text);
        if (_showing && notice == _notices.begin()) {
            tookShown = true;
            // Cleared before the closure runs: should taking the notice down trigger its answer,
            // the answer is then ignored. Otherwise it would pop the entry this loop is standing
            // on.
            _showing = false;
            if (const std::function<void()> takeDown = std::exchange(_takeDown, nullptr))
                takeDown();
        }
        notice = _notices.erase(notice);
    }
    // The next notice waits for a later turn of the main queue, after the loop has finished with
    // the queue of notices.
    if (tookShown)
        platform::DispatchQueue::main().async([weak = WeakRef<NoticeBoard>(this)] {
            if (const RefPtr<NoticeBoard> board = weak.get())
                board->showNext();
        });
}

std::string NoticeBoard::shareSentText(const std::string& service) {
    return LocalizedFormat::format("Your share to %@ that was waiting has been sent.", {service});
}

// Without a reason the sentence ends after "sent", so that no colon is left hanging.
std::string NoticeBoard::shareFailedText(const std::string& service, const std::string& why) {
    if (why.empty())
        return LocalizedFormat::format("Your share to %@ that was waiting could not be sent.", {service});
    return LocalizedFormat::format("Your share to %@ that was waiting could not be sent: %@", {service, why});
}

std::string NoticeBoard::loginNeededText(const std::string& service) {
    return LocalizedFormat::format("Your share to %@ is waiting for you to log in. Log in now?", {service});
}

// Worded differently from loginNeededText(), which also lets it through post() when the first
// request has already been told.
std::string NoticeBoard::loginRefusedText(const std::string& service) {
    return LocalizedFormat::format("%@ no longer accepts your login, so your share to it is still waiting. "
                                   "Log in again now?",
                                   {service});
}

std::string NoticeBoard::damagedSaveText(const std::string& file, const std::string& copy) {
    return LocalizedFormat::format("Your save %@ could not be read, so the game starts afresh. A copy of it "
                                   "was kept as %@.",
                                   {fileName(file), fileName(copy)});
}

// The key is shown as it is stored; only the copy's path is cut down to its file name.
std::string NoticeBoard::damagedRecordText(const std::string& key, const std::string& copy) {
    return LocalizedFormat::format("Part of your save (%@) could not be read and starts afresh. A copy of it "
                                   "was kept as %@.",
                                   {key, fileName(copy)});
}
