/*
 * Keeps a list of observers and calls the matching ones synchronously when something is posted.
 * Registration hands out a token, and a Subscription wraps that token so that its end removes the
 * entry. One mutex guards the entries and the token counter, and posting gives it up before each
 * call, so an observer may itself add, remove or post. A Subscription holds a plain pointer to its
 * centre, so the centre must outlive it.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer,
                                                          const void* sender) {
    std::lock_guard lock(_mutex);
    const Token token = _nextToken++;
    // The observer sits behind a shared_ptr so that a post can keep it alive while it runs, even
    // if its entry is erased meanwhile.
    _entries.push_back(
        Entry{token, std::move(name), sender, std::make_shared<const Observer>(std::move(observer))});
    return token;
}

NotificationCenter::Subscription NotificationCenter::observe(std::string name, Observer observer,
                                                             const void* sender) {
    return Subscription(this, addObserver(std::move(name), std::move(observer), sender));
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(_mutex);
    std::erase_if(_entries, [token](const Entry& e) { return e.token == token; });
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

void NotificationCenter::post(std::string_view name, PropertyValue::Dictionary userInfo, const void* sender) {
    post(Notification{std::string(name), sender, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // The matching observers are collected first and each is checked again right before its call, so an
    // observer removed by an earlier one in the same post is skipped.
    std::vector<std::pair<Token, std::shared_ptr<const Observer>>> targets;
    {
        std::lock_guard lock(_mutex);
        // A notification without a sender reaches only entries that named none, since a non-null
        // e.sender cannot equal null.
        for (const Entry& e : _entries) {
            if ((e.name.empty() || e.name == notification.name) &&
                (!e.sender || e.sender == notification.sender))
                targets.emplace_back(e.token, e.observer);
        }
    }
    for (const auto& [token, observer] : targets) {
        {
            std::lock_guard lock(_mutex);
            const bool stillThere = std::any_of(_entries.begin(), _entries.end(),
                                                [t = token](const Entry& e) { return e.token == t; });
            if (!stillThere)
                continue;
        }
        (*observer)(notification);
    }
}

// The emptied _center marks the source as holding nothing, so its destructor removes no observer.
NotificationCenter::Subscription::Subscription(Subscription&& other) noexcept
    : _center(std::exchange(other._center, nullptr)), _token(other._token) {}

NotificationCenter::Subscription& NotificationCenter::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far is ended first, or its observer would stay registered with
        // its token lost.
        reset();
        _center = std::exchange(other._center, nullptr);
        _token = other._token;
    }
    return *this;
}

NotificationCenter::Subscription::~Subscription() {
    reset();
}

void NotificationCenter::Subscription::reset() {
    if (NotificationCenter* center = std::exchange(_center, nullptr))
        center->removeObserver(_token);
}

} // namespace platform
