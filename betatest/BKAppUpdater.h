#pragma once

// The "new build available" prompt: when the beta service announces a newer build, BKAppUpdater decides
// whether the player is asked to update (or to skip that build), and shows the question through a presenter.

#include "platform/core/PropertyValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The update prompt of a handshake reply that announces a newer build.
struct BKUpdateAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // "Update" first; unless forced "Skip This Build" and "Not Now"
    bool forced = false;
};

// Shows the prompt. The component links no user interface: the default presenter writes the announcement to
// the log and is answered "Not Now". A host with screens gives its own.
class BKUpdatePresenter {
public:
    virtual ~BKUpdatePresenter() = default;
    // `clicked` takes the index of the button pressed; a presenter that shows nothing may call it at once.
    virtual void present(const BKUpdateAlert& alert, std::function<void(int button)> clicked) = 0;
    // Asked to open an address. This component never asks: on Linux a build cannot be installed from a
    // reply's address, and opening one through the desktop would launch whatever the reply named.
    virtual void openURL(const std::string& url) { (void)url; }
};

class BKAppUpdater {
public:
    static constexpr const char* kSkippedVersionKey = "BKSkippedVersion";

    // On the main queue: the prompt when one is due.
    static void promptIfUpdateExists(platform::PropertyValue::Dictionary announcement);
    // Nullopt unless the announcement is whole (version, title, release notes, install address and release
    // date non-empty texts; "force_upgrade" a number when present), updates are allowed, no prompt is up, and
    // the version is not skipped (unless forced).
    static std::optional<BKUpdateAlert> updateAlert(const platform::PropertyValue::Dictionary& announcement);
    static void setInAppUpdatesDisabled(bool disabled);
    static bool isUpdating();
    static void setIsUpdating(bool updating);
    static bool shouldSkipVersion(const std::string& version);
    static void skipVersion(const std::string& version);
    static void setPresenter(std::shared_ptr<BKUpdatePresenter> presenter);
    // Whether a prompt is up (its helper alive).
    static bool alertOnScreen();
    // The log's presenter, updates allowed, none under way and no prompt counted as up
    // (BetaKit::_testReset).
    static void _testReset();
};

// The prompt's helper: lives while its prompt is up and answers its buttons.
class TFAppUpdater_Helper {
public:
    explicit TFAppUpdater_Helper(platform::PropertyValue::Dictionary info);
    ~TFAppUpdater_Helper();
    TFAppUpdater_Helper(const TFAppUpdater_Helper&) = delete;
    TFAppUpdater_Helper& operator=(const TFAppUpdater_Helper&) = delete;

    void willPresentAlertView(BKUpdateAlert& alert);
    // On a phone an unforced prompt shows its message only in the portrait orientations (1 and 2).
    std::string fixMessageForOrientation(int orientation) const;
    void alertView(int buttonIndex);
    const platform::PropertyValue::Dictionary& info() const { return _info; }

private:
    std::string _message;
    bool _forced = false;
    platform::PropertyValue::Dictionary _info;
};
