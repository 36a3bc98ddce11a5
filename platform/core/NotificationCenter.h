#pragma once

#include "platform/core/Notification.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Names to observers. A post calls the observers of its name synchronously, on the posting thread, in the
// order they were added. Observers may add or remove observers (themselves included) while a post runs:
// one removed during a post is not called afterwards, one added during a post first hears the next post.
// Thread-safe; no lock is held while an observer runs.
//
//     auto subscription = NotificationCenter::defaultCenter().observe(
//         NotificationCenter::kWillResignActive, [this](const Notification&) { save(); });
//     // the observer goes away with `subscription`, so it can never reach a destroyed owner
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    // The lifecycle names the shell posts (from SDL window and quit events) and the game observes.
    static constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* kDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* kWillTerminate = "UIApplicationWillTerminateNotification";
    static constexpr const char* kDidReceiveMemoryWarning =
        "UIApplicationDidReceiveMemoryWarningNotification";
    static constexpr const char* kSignificantTimeChange = "UIApplicationSignificantTimeChangeNotification";

    // Removes its observer when destroyed; movable, not copyable.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();
        void reset();
        explicit operator bool() const { return _center != nullptr; }

    private:
        friend class NotificationCenter;
        Subscription(NotificationCenter* center, Token token) : _center(center), _token(token) {}
        NotificationCenter* _center = nullptr;
        Token _token = 0;
    };

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a non-null sender only the posts from that sender.
    Token addObserver(std::string name, Observer observer, const void* sender = nullptr);
    [[nodiscard]] Subscription observe(std::string name, Observer observer, const void* sender = nullptr);
    void removeObserver(Token token);

    void post(std::string_view name, PropertyValue::Dictionary userInfo = {}, const void* sender = nullptr);
    void post(const Notification& notification);

    std::size_t observerCount() const;

private:
    struct Entry {
        Token token;
        std::string name;
        const void* sender;
        std::shared_ptr<const Observer> observer;
    };
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    Token _nextToken = 1;
};

} // namespace platform
