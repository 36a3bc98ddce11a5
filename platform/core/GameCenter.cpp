/*
 * Simulates a game service on the local machine: a sign-in flag, best scores and achievement
 * percentages, held in memory and kept in a property list file. Requests such as authenticate and
 * reportScore are queued through later, so sign-in is judged when the task runs, not when the
 * request is made. A reporting task takes _mutex, checks sign-in and the catalogue, updates _state
 * and calls save, then releases the lock before it calls any handler. Completions get an error
 * string that is empty on success. The constructor fills the catalogue and the stored state, and a
 * Stuck load turns saving off.
 */
#include "platform/core/GameCenter.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/EnvironmentChoice.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"

#include <cmath>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialisation.
std::unique_ptr<GameCenter>& defaultSlot() {
    static std::unique_ptr<GameCenter> center;
    return center;
}

std::unique_ptr<GameCenter> makeDefault() {
    return std::make_unique<GameCenter>(Paths::dataDir() + "/gamecenter.plist",
                                        GameCenterCatalogue::defaultPath());
}

// Takes the first non-empty name from USER, LOGNAME, the login session and the password entry of
// the real user id. The fixed last resort means the result is never empty.
std::string loginName() {
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* name = std::getenv(variable); name && *name)
            return name;
    if (const char* name = ::getlogin(); name && *name)
        return name;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    return "Player";
}

} // namespace

// The returned reference is valid only until restartDefaultCenter replaces the object in the slot.
GameCenter& GameCenter::defaultCenter() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!defaultSlot())
            defaultSlot() = makeDefault();
    });
    return *defaultSlot();
}

void GameCenter::restartDefaultCenter() {
    // Fills the slot if nothing has used it yet; the lines below dereference it unchecked.
    defaultCenter();
    // The banner belongs to the game's screen, which outlives the service's restart.
    BannerHandler banner;
    {
        // The inner scope ends the lock before reset destroys the object that owns this mutex.
        std::lock_guard lock(defaultSlot()->_mutex);
        banner = defaultSlot()->_banner;
    }
    // The old center is gone before the new one reads the state file, so the two never work on it
    // at once. The new one starts from what was saved and is signed out until authenticate runs
    // again.
    defaultSlot().reset();
    defaultSlot() = makeDefault();
    defaultSlot()->setBannerHandler(std::move(banner));
}

GameCenter::GameCenter(std::string statePath, std::string cataloguePath) : _statePath(std::move(statePath)) {
    std::string error;
    if (auto catalogue = GameCenterCatalogue::load(cataloguePath, &error))
        _catalogue = std::move(*catalogue);
    else
        Log::error("Game Center: no leaderboards or achievements: cannot read %s: %s", cataloguePath.c_str(),
                   error.c_str());

    AtomicFile::removeStaleTemporaries(_statePath, "Game Center state");
    PropertyValue::Dictionary content;
    // parseState serves here as the validator, its result reduced to yes or no; the content is
    // parsed a second time below to keep the values.
    const PlistFile::Result result = PlistFile::load(
        _statePath, content, "Game Center state",
        [](const PropertyValue::Dictionary& c, std::string* why) { return !!parseState(c, why); });
    // With writing blocked, save leaves the file on disk as it is, and the session runs on an
    // empty state in memory.
    if (result.load == PlistFile::Load::Stuck)
        _writeBlocked = true;
    else if (result.load == PlistFile::Load::Loaded)
        _state = *parseState(content, nullptr);
}

GameCenter::~GameCenter() = default;

GameCenter::Mode GameCenter::modeFromEnvironment() {
    // The cast needs Mode's values to follow the word list: 0 for an unset variable, 1 for "fail",
    // 2 for "cancel". A new word must be added at the same position in both.
    return static_cast<Mode>(
        EnvironmentChoice::of("WAKELOOP_GAMECENTER", {"fail", "cancel"}, "signing in succeeds"));
}

bool GameCenter::isAuthenticated() const {
    std::lock_guard lock(_mutex);
    return _authenticated;
}

std::string GameCenter::alias() const {
    std::lock_guard lock(_mutex);
    return _authenticated ? _alias : std::string();
}

void GameCenter::authenticate(Completion completion) {
    later([this, completion = std::move(completion)] {
        std::string error;
        bool changed = false;
        // The variable is read when the task runs. A failed or cancelled attempt leaves an earlier
        // sign-in standing and only reports the error.
        switch (modeFromEnvironment()) {
        case Mode::Succeed: {
            std::lock_guard lock(_mutex);
            // Signing in again while signed in refreshes the alias but posts no notification.
            changed = !_authenticated;
            _authenticated = true;
            _alias = loginName();
            Log::info("Game Center: signed in as %s", _alias.c_str());
            break;
        }
        case Mode::Fail:
            error = "The Game Center server cannot be reached (WAKELOOP_GAMECENTER=fail).";
            break;
        case Mode::Cancel:
            error = "The player cancelled the sign-in (WAKELOOP_GAMECENTER=cancel).";
            break;
        }
        // Posted after the lock is released, so observers can ask isAuthenticated or alias, and
        // before the completion, which therefore runs when observers already know.
        if (changed)
            NotificationCenter::defaultCenter().post(kAuthenticationDidChangeNotification);
        if (completion)
            completion(error);
    });
}

// Unlike the requests, this acts at once on the calling thread, and so do the notification's
// observers. Tasks already queued will find the player signed out and fail.
void GameCenter::signOut() {
    {
        std::lock_guard lock(_mutex);
        if (!_authenticated)
            return;
        _authenticated = false;
        _alias.clear();
    }
    Log::info("Game Center: signed out");
    NotificationCenter::defaultCenter().post(kAuthenticationDidChangeNotification);
}

// Reads _authenticated without locking, so the caller must already hold _mutex.
std::string GameCenter::signedOutError() const {
    return _authenticated ? std::string() : "The local player is not signed in to Game Center.";
}

void GameCenter::reportScore(const std::string& leaderboard, std::int64_t value, std::int64_t context,
                             Completion completion) {
    later([this, leaderboard, value, context, completion = std::move(completion)] {
        std::string error;
        {
            std::lock_guard lock(_mutex);
            const GameCenterCatalogue::Leaderboard* board = _catalogue.leaderboard(leaderboard);
            error = signedOutError();
            // Being signed out takes precedence over an unknown name. Past this point an empty
            // error also guarantees that board is not null.
            if (error.empty() && !board)
                error = "There is no leaderboard \"" + leaderboard + "\".";
            if (error.empty()) {
                // Every accepted report is recorded with its context, even one that does not beat
                // the best; the stored state keeps only the best value.
                _reports.push_back({leaderboard, value, context});
                const auto found = _state.scores.find(leaderboard);
                // The comparison is strict, so an equal score causes no write. With a best of 50,
                // a report of 40 replaces it on an ascending board and 60 does on any other.
                const bool better = found == _state.scores.end() ||
                                    (board->ascending ? value < found->second : value > found->second);
                if (better) {
                    _state.scores[leaderboard] = value;
                    save();
                }
            }
        }
        if (!error.empty())
            Log::warning("Game Center: score %lld for %s not reported: %s", static_cast<long long>(value),
                         leaderboard.c_str(), error.c_str());
        if (completion)
            completion(error);
    });
}

void GameCenter::loadAchievementDescriptions(DescriptionsCompletion completion) {
    later([this, completion = std::move(completion)] {
        std::vector<AchievementDescription> descriptions;
        std::string error;
        {
            std::lock_guard lock(_mutex);
            error = signedOutError();
            if (error.empty())
                for (const GameCenterCatalogue::Achievement& entry : _catalogue.achievements)
                    descriptions.push_back({entry.identifier, entry.title});
        }
        if (completion)
            completion(descriptions, error);
    });
}

void GameCenter::loadAchievements(AchievementsCompletion completion) {
    later([this, completion = std::move(completion)] {
        std::vector<Achievement> achievements;
        std::string error;
        {
            std::lock_guard lock(_mutex);
            error = signedOutError();
            // Only achievements with a stored percentage are listed; one never reported is absent
            // rather than shown at 0.
            if (error.empty())
                for (const auto& [identifier, percent] : _state.achievements)
                    achievements.push_back({identifier, percent});
        }
        if (completion)
            completion(achievements, error);
    });
}

void GameCenter::reportAchievement(const std::string& identifier, double percentComplete,
                                   bool showsCompletionBanner, Completion completion) {
    later([this, identifier, percentComplete, showsCompletionBanner, completion = std::move(completion)] {
        std::string error;
        std::string bannerTitle;
        BannerHandler banner;
        {
            std::lock_guard lock(_mutex);
            const GameCenterCatalogue::Achievement* entry = _catalogue.achievement(identifier);
            error = signedOutError();
            if (error.empty() && !entry)
                error = "There is no achievement \"" + identifier + "\".";
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused too.
            if (error.empty() && !(percentComplete >= 0 && percentComplete <= 100))
                error = "A percent of " + std::to_string(percentComplete) + " is not 0 to 100.";
            if (error.empty()) {
                _achievementReports.emplace_back(identifier, percentComplete);
                // Progress never goes back: a lower report keeps what was reached.
                const auto found = _state.achievements.find(identifier);
                // Starting from -1 lets a first report of 0 count as progress and be stored.
                const double before = found == _state.achievements.end() ? -1 : found->second;
                // True only on the step that reaches 100: going from 40 to 100 completes, a
                // repeated 100 does not.
                const bool completes = before < 100 && percentComplete >= 100;
                if (percentComplete > before) {
                    _state.achievements[identifier] = percentComplete;
                    save();
                }
                if (completes && showsCompletionBanner) {
                    bannerTitle = entry->title;
                    // Copied under the lock and called after it, so the handler may call back into
                    // this object.
                    banner = _banner;
                }
            }
        }
        if (!error.empty())
            Log::warning("Game Center: achievement %s not reported: %s", identifier.c_str(), error.c_str());
        else if (!bannerTitle.empty())
            Log::info("Game Center: achievement completed: %s", bannerTitle.c_str());
        if (banner)
            banner(bannerTitle);
        if (completion)
            completion(error);
    });
}

void GameCenter::resetAchievements(Completion completion) {
    later([this, completion = std::move(completion)] {
        std::string error;
        {
            std::lock_guard lock(_mutex);
            error = signedOutError();
            if (error.empty()) {
                // Best scores and the record of achievement reports stay. With the percentages
                // gone, reaching 100 again counts as a new completion and can show its banner
                // again.
                _state.achievements.clear();
                save();
            }
        }
        if (completion)
            completion(error);
    });
}

void GameCenter::setBannerHandler(BannerHandler handler) {
    std::lock_guard lock(_mutex);
    _banner = std::move(handler);
}

GameCenter::StoredState GameCenter::state() const {
    std::lock_guard lock(_mutex);
    return _state;
}

// Answers from the stored state whether or not the player is signed in; an empty result means no
// score was ever kept for that name.
std::optional<std::int64_t> GameCenter::bestScore(const std::string& leaderboard) const {
    std::lock_guard lock(_mutex);
    const auto found = _state.scores.find(leaderboard);
    if (found == _state.scores.end())
        return std::nullopt;
    return found->second;
}

std::vector<GameCenter::ScoreReport> GameCenter::scoreReports() const {
    std::lock_guard lock(_mutex);
    return _reports;
}

std::vector<std::pair<std::string, double>> GameCenter::achievementReports() const {
    std::lock_guard lock(_mutex);
    return _achievementReports;
}

// The queued tasks capture a bare this, so _mainTasks must not run them once this object is
// destroyed.
void GameCenter::later(std::function<void()> task) {
    _mainTasks.async(std::move(task));
}

// Call with _mutex held, since it encodes all of _state. A failed write is only logged: the new
// values stay in memory and the request still completes without an error.
void GameCenter::save() {
    if (_writeBlocked)
        return;
    std::string error;
    if (!PlistFile::write(_statePath, encodeState(_state), &error))
        Log::error("Game Center: cannot write %s: %s", _statePath.c_str(), error.c_str());
}

// All or nothing: one bad entry refuses the whole content, so no partly read state gets through.
// error may be null.
std::optional<GameCenter::StoredState> GameCenter::parseState(const PropertyValue::Dictionary& content,
                                                              std::string* error) {
    auto refuse = [error](std::string why) -> std::optional<StoredState> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    const auto scores = content.find("scores");
    const auto achievements = content.find("achievements");
    if (scores == content.end() || !scores->second.dictionary())
        return refuse("no \"scores\" dictionary");
    if (achievements == content.end() || !achievements->second.dictionary())
        return refuse("no \"achievements\" dictionary");
    StoredState state;
    for (const auto& [board, value] : *scores->second.dictionary()) {
        if (board.empty())
            return refuse("a board without a usable name");
        if (value.type() != PropertyValue::Type::Integer)
            return refuse("the score of " + board + " is no whole number");
        state.scores[board] = value.toInteger();
    }
    for (const auto& [identifier, value] : *achievements->second.dictionary()) {
        if (identifier.empty())
            return refuse("an achievement without a usable name");
        // Whole numbers are accepted beside reals, so a percentage stored as 100 reads as 100.0;
        // scores above must be integers.
        if (value.type() != PropertyValue::Type::Real && value.type() != PropertyValue::Type::Integer)
            return refuse("the percent of " + identifier + " is no number");
        const double percent = value.toDouble();
        if (!(percent >= 0 && percent <= 100))
            return refuse("the percent of " + identifier + " is not 0 to 100");
        state.achievements[identifier] = percent;
    }
    return state;
}

// Both keys are written even when their dictionaries are empty, because parseState refuses content
// that lacks either.
PropertyValue::Dictionary GameCenter::encodeState(const StoredState& state) {
    PropertyValue::Dictionary scores, achievements;
    for (const auto& [board, value] : state.scores)
        scores[board] = value;
    for (const auto& [identifier, percent] : state.achievements)
        achievements[identifier] = percent;
    return {{"scores", std::move(scores)}, {"achievements", std::move(achievements)}};
}

} // namespace platform
