/*
 * Turns a beta service announcement into an update prompt and acts on the answer.
 * promptIfUpdateExists hops to the main queue, where updateAlert decides whether a prompt is due
 * and words it, a helper marks it as up, and the current presenter shows it. The click comes back
 * to the helper, which notes an update under way or stores the version to skip. One process-wide
 * State is shared by these steps, and the helper's lifetime is what drives its onScreen flag.
 */
#include "betatest/BKAppUpdater.h"

#include "betatest/BKApplicationInformation.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"

#include <atomic>
#include <mutex>

using platform::PropertyValue;

namespace {

class LogPresenter : public BKUpdatePresenter {
public:
    void present(const BKUpdateAlert& alert, std::function<void(int)> clicked) override {
        bk_log_string("BetaKit: " + alert.title + " - " + alert.message);
        clicked(-1); // nobody to answer: dismissed without a choice
    }
};

struct State {
    // Guards `presenter`; the three flags are atomics, read and written without it.
    std::mutex mutex;
    std::shared_ptr<BKUpdatePresenter> presenter = std::make_shared<LogPresenter>();
    std::atomic<bool> disabled{false};
    std::atomic<bool> updating{false};
    std::atomic<bool> onScreen{false};
};

State& state() {
    static State instance;
    return instance;
}

// The non-empty text under `key`, or null when the key is missing, holds another type or holds "".
// The pointer leads into `info`, so it must not outlive the dictionary or a change to it.
const std::string* text(const PropertyValue::Dictionary& info, const char* key) {
    const auto found = info.find(key);
    const std::string* value = found == info.end() ? nullptr : found->second.string();
    return value && !value->empty() ? value : nullptr;
}

bool forcedIn(const PropertyValue::Dictionary& info) {
    const auto found = info.find("force_upgrade");
    return found != info.end() && found->second.isNumber() && found->second.toBool();
}

} // namespace

std::optional<BKUpdateAlert> BKAppUpdater::updateAlert(const PropertyValue::Dictionary& announcement) {
    if (state().onScreen || !BKApplicationInformation::allowInAppUpdate() || state().disabled)
        return std::nullopt;
    const std::string* version = text(announcement, "version");
    const std::string* title = text(announcement, "title");
    const std::string* notes = text(announcement, "release_notes");
    const std::string* address = text(announcement, "plist_url");
    const std::string* date = text(announcement, "release_date");
    if (!version || !title || !notes || !address || !date)
        return std::nullopt;
    const auto force = announcement.find("force_upgrade");
    // forcedIn reads a non-number as "not forced", so a malformed value has to be turned down
    // here, before that reading.
    if (force != announcement.end() && !force->second.isNumber())
        return std::nullopt;
    const bool forced = forcedIn(announcement);
    // A forced build is offered even if the player chose to skip that very version.
    if (shouldSkipVersion(*version) && !forced)
        return std::nullopt;
    BKUpdateAlert alert;
    // Title "Game" and version "1.2" give "Game 1.2" with "Now Available" on the line below.
    alert.title = *title + " " + *version + "\nNow Available";
    alert.message = *notes + "\n\n" + *date +
                    "\n(Current Version: " + BKApplicationInformation::getApplicationVersion() + ")";
    alert.forced = forced;
    // The order is a contract with TFAppUpdater_Helper::alertView, which acts on 0 (update) and 1
    // (skip, unforced) and lets other indices pass.
    alert.buttons = forced ? std::vector<std::string>{"Update"}
                           : std::vector<std::string>{"Update", "Skip This Build", "Not Now"};
    return alert;
}

void BKAppUpdater::promptIfUpdateExists(PropertyValue::Dictionary announcement) {
    // The decision is taken when the block runs, not when it is queued, so an announcement queued
    // behind another one sees the onScreen flag as the earlier prompt left it.
    platform::DispatchQueue::main().async([announcement = std::move(announcement)] {
        auto alert = updateAlert(announcement);
        if (!alert)
            return;
        auto helper = std::make_shared<TFAppUpdater_Helper>(announcement);
        // Has to precede present(), since it may blank the message the presenter is about to show.
        helper->willPresentAlertView(*alert);
        std::shared_ptr<BKUpdatePresenter> presenter;
        {
            // The pointer is copied under the lock and used after it. A presenter may then call
            // setPresenter from present() without deadlocking, and one that is replaced meanwhile
            // stays alive through its call.
            std::lock_guard lock(state().mutex);
            presenter = state().presenter;
        }
        // The helper lives as long as its prompt: until a button is pressed.
        presenter->present(*alert, [helper](int button) mutable {
            // The click handler owns a reference to the helper, so a presenter that drops the
            // handler unanswered also ends the prompt. A second call of the same handler finds
            // null and does nothing.
            if (helper)
                helper->alertView(button);
            helper.reset();
        });
    });
}

void BKAppUpdater::setInAppUpdatesDisabled(bool disabled) {
    state().disabled = disabled;
}

bool BKAppUpdater::isUpdating() {
    return state().updating;
}

void BKAppUpdater::setIsUpdating(bool updating) {
    state().updating = updating;
}

bool BKAppUpdater::shouldSkipVersion(const std::string& version) {
    return platform::Defaults::standard().stringForKey(kSkippedVersionKey) == version;
}

void BKAppUpdater::skipVersion(const std::string& version) {
    auto& defaults = platform::Defaults::standard();
    // One key holds one version: skipping 1.3 after 1.2 makes 1.2 eligible again.
    defaults.set(kSkippedVersionKey, version);
    defaults.synchronize();
}

void BKAppUpdater::setPresenter(std::shared_ptr<BKUpdatePresenter> presenter) {
    std::lock_guard lock(state().mutex);
    // Null brings back the log presenter, so `presenter` is never null and promptIfUpdateExists
    // can call it unchecked.
    state().presenter = presenter ? std::move(presenter) : std::make_shared<LogPresenter>();
}

bool BKAppUpdater::alertOnScreen() {
    return state().onScreen;
}

void BKAppUpdater::_testReset() {
    setPresenter(nullptr);
    state().disabled = false;
    state().updating = false;
    state().onScreen = false;
}

// `_forced` is declared before `_info`, so it is initialised first and reads `info` before the
// move empties it. Swapping the two members would break this.
TFAppUpdater_Helper::TFAppUpdater_Helper(PropertyValue::Dictionary info)
    : _forced(forcedIn(info)), _info(std::move(info)) {
    state().onScreen = true;
}

TFAppUpdater_Helper::~TFAppUpdater_Helper() {
    state().onScreen = false;
}

void TFAppUpdater_Helper::willPresentAlertView(BKUpdateAlert& alert) {
    // The full text is kept here because the next step overwrites the alert's copy.
    _message = alert.message;
    // The game runs in landscape, its window's first orientation.
    alert.message = fixMessageForOrientation(3);
}

std::string TFAppUpdater_Helper::fixMessageForOrientation(int orientation) const {
    // With orientation 3, an unforced prompt on a phone gets an empty message; a forced one, or
    // one on another idiom, keeps its full text.
    const bool phone = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Phone;
    if (phone && !_forced && orientation != 1 && orientation != 2)
        return "";
    return _message;
}

void TFAppUpdater_Helper::alertView(int buttonIndex) {
    _message.clear();
    if (buttonIndex == 0) {
        BKAppUpdater::setIsUpdating(true);
        // updateAlert has already required an address; the fallback serves a helper built from
        // some other dictionary.
        const std::string* address = text(_info, "plist_url");
        bk_log_string("BetaKit: The new build is at " + (address ? *address : std::string("(no address)")) +
                      "; install it from there");
    } else if (buttonIndex == 1 && !_forced) {
        // Index 1 means "Skip This Build" in an unforced prompt alone, as a forced one has a
        // single button.
        if (const std::string* version = text(_info, "version"))
            BKAppUpdater::skipVersion(*version);
    }
}
