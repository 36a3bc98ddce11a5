#pragma once

#include "platform/core/GameCenterCatalogue.h"
#include "platform/core/MainQueueTasks.h"
#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Game Center, simulated on this machine. The local player signs in with the login name as alias, unless
// WAKELOOP_GAMECENTER says "fail" (the server cannot be reached) or "cancel" (the player closed the sign-in);
// every change of the signed-in state is posted on the default notification centre as
// kAuthenticationDidChangeNotification. The boards and achievements are the bundle's catalogue; without
// one there are none, and signing in still works.
//
// What the player reached is kept in "gamecenter.plist" of the data folder, written atomically: the best
// score of each board (the lowest on an ascending board, the highest otherwise) and the percent of each
// achievement, which never goes down. A damaged file is moved aside and the service starts empty; one that
// cannot be moved aside is never written over.
//
// Every completion runs later on the main queue, never inside the call, as the real service answers.
// A completion gets an empty error on success. Reports while signed out fail.
class GameCenter {
public:
    static constexpr const char* kAuthenticationDidChangeNotification =
        "GKPlayerAuthenticationDidChangeNotificationName";
    // The leaderboard screen's time scopes; the game shows all time.
    static constexpr int kTimeScopeToday = 0;
    static constexpr int kTimeScopeWeek = 1;
    static constexpr int kTimeScopeAllTime = 2;

    enum class Mode { Succeed, Fail, Cancel };

    struct AchievementDescription {
        std::string identifier;
        std::string title;
    };
    struct Achievement {
        std::string identifier;
        double percentComplete = 0;
        bool completed() const { return percentComplete >= 100; }
    };
    struct ScoreReport {
        std::string leaderboard;
        std::int64_t value = 0;
        std::int64_t context = 0;
    };
    // What "gamecenter.plist" holds.
    struct StoredState {
        std::map<std::string, std::int64_t> scores;
        std::map<std::string, double> achievements;
        friend bool operator==(const StoredState&, const StoredState&) = default;
    };

    using Completion = std::function<void(const std::string& error)>;
    using DescriptionsCompletion = std::function<void(const std::vector<AchievementDescription>& descriptions,
                                                      const std::string& error)>;
    using AchievementsCompletion =
        std::function<void(const std::vector<Achievement>& achievements, const std::string& error)>;
    // Shown when an achievement is completed by a report that asked for the banner.
    using BannerHandler = std::function<void(const std::string& title)>;

    // "gamecenter.plist" in the data folder, with the bundle's catalogue; made on first use.
    static GameCenter& defaultCenter();
    // The default service started afresh from its files, as at the next launch; signed out. The banner's
    // handler stays.
    static void restartDefaultCenter();

    GameCenter(std::string statePath, std::string cataloguePath);
    ~GameCenter();
    GameCenter(const GameCenter&) = delete;
    GameCenter& operator=(const GameCenter&) = delete;

    // WAKELOOP_GAMECENTER: "fail", "cancel"; unset or empty, sign-ins succeed. Anything else is logged and
    // succeeds.
    static Mode modeFromEnvironment();

    const std::string& statePath() const { return _statePath; }
    const GameCenterCatalogue& catalogue() const { return _catalogue; }
    bool isAuthenticated() const;
    // The signed-in player's alias; empty while signed out.
    std::string alias() const;

    void authenticate(Completion completion);
    // The player signs out in the system's settings.
    void signOut();

    // Reports `value` to the board; the context travels with it.
    void reportScore(const std::string& leaderboard, std::int64_t value, std::int64_t context,
                     Completion completion);
    void loadAchievementDescriptions(DescriptionsCompletion completion);
    // The signed-in player's achievements with some progress.
    void loadAchievements(AchievementsCompletion completion);
    void reportAchievement(const std::string& identifier, double percentComplete, bool showsCompletionBanner,
                           Completion completion);
    void resetAchievements(Completion completion);
    void setBannerHandler(BannerHandler handler);

    // The best score of each board and the percent of each achievement.
    StoredState state() const;
    // The best score of a board; nothing when none was reported.
    std::optional<std::int64_t> bestScore(const std::string& leaderboard) const;
    // Every score report that reached the service since it started, in order.
    std::vector<ScoreReport> scoreReports() const;
    // The same for achievement reports: identifier and percent.
    std::vector<std::pair<std::string, double>> achievementReports() const;

    // The file's content, checked; nothing (with the reason) when anything in it is not as written.
    static std::optional<StoredState> parseState(const PropertyValue::Dictionary& content,
                                                 std::string* error);
    static PropertyValue::Dictionary encodeState(const StoredState& state);

private:
    // Runs the task on the main queue unless this service is gone by then.
    void later(std::function<void()> task);
    // With the lock held.
    void save();
    std::string signedOutError() const;

    const std::string _statePath;
    GameCenterCatalogue _catalogue;
    mutable std::mutex _mutex;
    StoredState _state;
    std::vector<ScoreReport> _reports;
    std::vector<std::pair<std::string, double>> _achievementReports;
    bool _authenticated = false;
    std::string _alias;
    bool _writeBlocked = false;
    BannerHandler _banner;
    MainQueueTasks _mainTasks;
};

} // namespace platform
