#pragma once

#include "platform/core/PngImage.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRCharacterSet.h"
#include "sharing/core/SHRError.h"
#include "sharing/core/SHRItem.h"
#include "sharing/screens/ShareNavigation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SHRFormController;
class SHRFormFieldSettings;
class SHRFormOptionController;
class SHRRequest;
class SHRSharer;

// Who hears how a share went, besides the notification centre. Each call receives the sharer first. The
// default answers are the kit's: an alert for a failure (unless the sharer is quiet, a login is under way
// or the share waits in the offline queue, which the sharer has told) and for rejected logins, nothing for
// the rest. A delegate may let go of the sharer from any call: the sharer stays alive until its own
// operation has returned.
class SHRSharerDelegate : public Ref {
public:
    virtual void sharerStartedSending(SHRSharer*) {}
    virtual void sharerFinishedSending(SHRSharer*) {}
    // The send failed, with what went wrong when the sharer knows (none when it does not); with
    // `shouldRelogin` the sharer asks for its login again.
    virtual void sharer(SHRSharer* sharer, const std::optional<SHRError>& error, bool shouldRelogin);
    virtual void sharerCancelledSending(SHRSharer*) {}
    virtual void sharerShowBadCredentialsAlert(SHRSharer* sharer);
    virtual void sharerShowOtherAuthorizationErrorAlert(SHRSharer* sharer);
    virtual void sharerAuthDidFinish(SHRSharer*, bool /*success*/) {}
};

// The base of the sharers, one class per service. A sharer runs one share from start to end: it logs in
// when the service needs it (remembering what to do once the login is done), shows the share form or sends
// at once when the player chose to skip it, queues the share while offline, and reports through the
// notification centre (the sharer is the notification's sender) and its delegate:
//
//     RefPtr<SHRSharer> sharer = RefPtr<SHRMail>::make();
//     sharer->setItem(item);
//     auto done = NotificationCenter::defaultCenter().observe(SHRSharer::kSendDidFinish, ..., sharer.get());
//     sharer->share();
//
// A sharer is itself the navigation controller its forms are pushed on; the presenter (SHR) shows it.
// Its answers about the service (`canShareURL`, `requiresAuthentication`, ...) are the class's: a subclass
// overrides them, and they must not depend on the instance's state. Main thread only.
class SHRSharer : public ShareNavigation {
public:
    static constexpr const char* kSendDidStart = "SHRSendDidStartNotification";
    static constexpr const char* kSendDidFinish = "SHRSendDidFinish";
    static constexpr const char* kSendDidFailWithError = "SHRSendDidFailWithError";
    static constexpr const char* kSendDidCancel = "SHRSendDidCancel";
    static constexpr const char* kAuthDidFinish = "SHRAuthDidFinish";
    static constexpr const char* kStoredShareInfoKey = "kSHRStoredShareInfo";
    static constexpr const char* kStoredItemKey = "kSHRStoredItem";
    static constexpr const char* kStoredActionKey = "kSHRStoredAction";

    // What to do once a login has ended.
    enum PendingAction : std::int32_t {
        SHRPendingNone = 0,
        SHRPendingShare = 1,
        SHRPendingRefreshToken = 2,
        SHRPendingSend = 3,
    };

    SHRSharer();
    ~SHRSharer() override;

    // ---- The service's answers (the class's)

    // The service's name as the player reads it.
    virtual std::string sharerTitle() const { return ""; }
    // The class name, which the registry, the favourites and the stored shares know the sharer by.
    virtual std::string sharerId() const { return "SHRSharer"; }
    virtual bool canShareText() const { return false; }
    virtual bool canShareURL() const { return false; }
    virtual bool canShareImage() const { return false; }
    virtual bool canShareFileOfMimeType(const std::string& /*mimeType*/, std::size_t /*size*/) const {
        return false;
    }
    virtual bool canGetUserInfo() const { return false; }
    virtual bool shareRequiresInternetConnection() const { return true; }
    virtual bool canShareOffline() const { return true; }
    virtual bool requiresAuthentication() const { return true; }
    virtual bool canAutoShare() const { return true; }
    // Whether the service can be used on this machine at all.
    virtual bool canShare() const { return true; }
    // The footer of the login form; none in the base.
    virtual std::optional<std::string> authorizationFormCaption() const { return std::nullopt; }
    // By the item's share type: 1 URL, 2 text, 3 image, 4 file (of its MIME type and size), 5 user info.
    bool canShareItem(const SHRItem* item) const;

    std::string className() const override { return sharerId(); }

    // ---- Starting a share. The factories start a new sharer of class T and return it autoreleased.

    template <class T>
    [[nodiscard]] static T* shareItem(SHRItem* item);
    template <class T>
    [[nodiscard]] static T* shareURL(const std::string& url, const std::string& title = {});
    template <class T>
    [[nodiscard]] static T* shareImage(platform::PngImage image, const std::string& title);
    template <class T>
    [[nodiscard]] static T* shareText(const std::string& text);
    template <class T>
    [[nodiscard]] static T* shareFile(SHRItem::Data data, const std::string& filename,
                                      const std::string& mimeType, const std::string& title);
    template <class T>
    [[nodiscard]] static T* getUserInfo();

    // Puts the sharer first among the item's favourites and takes the item (the share menus' way in).
    void loadItem(SHRItem* item);
    SHRItem* item() const { return _item.get(); }
    // Null leaves the sharer with an empty item.
    void setItem(SHRItem* item);

    // Logs in when needed (the share resumes after the login), then sends at once when the player chose
    // to skip the form, else shows the share form.
    virtual void share();

    // ---- Logging in

    // True when logged in; otherwise asks for the login and returns false.
    bool authorize();
    virtual bool isAuthorized();
    // The login form, or the "Offline" alert while a service that needs the internet has none.
    virtual void promptAuthorization();
    virtual void authorizationFormShow();
    // "Username" (key "username") and "Password" (key "password").
    virtual std::vector<RefPtr<SHRFormFieldSettings>> authorizationFormFields() const;
    virtual void authorizationFormValidate(SHRFormController* form);
    // Stores each value of the form as a credential, then resumes the pending action.
    virtual void authorizationFormSave(SHRFormController* form);
    virtual void authorizationFormCancel(SHRFormController* form);
    // Forgets the service's credentials.
    virtual void logout();
    // Whether a new sharer of class T is logged in to its service.
    template <class T>
    static bool isServiceAuthorized() {
        return RefPtr<T>::make()->isAuthorized();
    }
    std::optional<std::string> getAuthValueForKey(const std::string& key) const;

    // "<sharerId>_shouldAutoShare": the player chose to skip the share form.
    virtual bool shouldAutoShare() const;
    void setShouldAutoShare(bool autoShare);

    // ---- The share form

    virtual void show();
    // The share form's fields for the item's type: a "Title" for an address, none for the rest.
    virtual std::vector<RefPtr<SHRFormFieldSettings>> shareFormFieldsForType(int type) const;
    virtual void shareFormValidate(SHRFormController* form);
    virtual void shareFormSave(SHRFormController* form);
    virtual void shareFormCancel(SHRFormController* form);
    // Title, text and tags (split at ",") go to the item, any other value to its custom values.
    virtual void updateItemWithForm(SHRFormController* form);
    // The item's tags cut to the allowed characters (all when none given), trimmed, empty ones left out,
    // each wrapped in prefix and suffix, joined by the separator.
    std::string tagStringJoinedBy(const std::string& separator,
                                  const std::optional<SHRCharacterSet>& allowedCharacters,
                                  const std::string& tagPrefix, const std::string& tagSuffix) const;

    // ---- Sending

    // Whether the item holds what its type needs.
    virtual bool validateItem() const;
    // Sends, or while offline queues the share (when allowed) or tells the player; false when nothing
    // happened. The sharer lives until the send has returned, whatever its delegate does meanwhile.
    virtual bool tryToSend();
    // Starts the service's send; false when none started. The base sends nothing.
    virtual bool send();
    // Resumes what a login interrupted, once.
    void tryPendingAction();
    // The service rejected the login: keeps `action` for after the new login and fails with a relogin.
    void shouldReloginWithPendingAction(PendingAction action);

    // A share kept across a login that leaves the game, in the defaults store.
    void saveItemForLater(PendingAction action);
    // Takes the stored share back (and forgets it); false when none is stored or it cannot be read.
    bool restoreItem();
    static void clearSavedItem();

    // ---- Reporting: a notification from the sharer, then the delegate

    void sendDidStart();
    void sendDidFinish();
    // `error` is none where the service said nothing of why (the default delegate then tells the player
    // "There was an error while sharing").
    void sendDidFailWithError(const std::optional<SHRError>& error, bool shouldRelogin = false);
    // The service could not be reached although the machine is online (no answer, or no address): the
    // share waits in the offline queue as one made offline does (a replay's entry simply stays) and the
    // failure carries the kit's code SHR::kErrorQueued; where offline shares are not allowed it is an
    // ordinary failure.
    void sendDidFailToReachService(const std::string& why);
    void sendDidCancel();
    // Posted with {"success", "sharer": the sharer id}; a success lets the queue's replay send what waited
    // for the login (SHR::loginSucceeded). The OAuth sharers report their logins so; the base login form
    // (authorizationFormSave) stores what was typed and reports nothing, so its login replays nothing.
    void authDidFinish(bool success);
    void authShowBadCredentialsAlert();
    void authShowOtherAuthorizationErrorAlert();
    // Fails with "There was a problem saving to <sharer>".
    void sendShowSimpleErrorAlert();

    // ---- State

    SHRSharerDelegate* shareDelegate() const { return _shareDelegate.get(); }
    // Null brings the kit's default delegate back.
    void setShareDelegate(SHRSharerDelegate* delegate);
    SHRFormController* pendingForm() const { return _pendingForm.get(); }
    void setPendingForm(SHRFormController* form);
    SHRFormOptionController* curOptionController() const { return _curOptionController.get(); }
    void setCurOptionController(SHRFormOptionController* controller);
    SHRRequest* request() const { return _request.get(); }
    void setRequest(SHRRequest* request);
    const std::optional<SHRError>& lastError() const { return _lastError; }
    bool quiet() const { return _quiet.load(); }
    void setQuiet(bool quiet) { _quiet = quiet; }
    PendingAction pendingAction() const { return static_cast<PendingAction>(_pendingAction.load()); }
    void setPendingAction(PendingAction action) { _pendingAction = action; }
    // Set on the sharer that replays an entry of the offline queue, with what takes that entry off the
    // disk. `sent` runs once, the moment the service has taken the share and before anything else is done
    // with its reply (the notification, the delegate, a next request), so that the game stopped right
    // after the reply never sends the share again. An unreachable service leaves the entry as it is
    // instead of queueing the share again.
    bool offlineReplay() const { return _offlineReplay; }
    void setOfflineReplay(std::function<void()> sent) {
        _offlineReplay = true;
        _replaySent = std::move(sent);
    }

    // Shows an alert with one button; whether a quiet sharer shows one is for the callers to decide.
    static void showAlert(const std::string& title, const std::string& message, const std::string& button);

private:
    template <class T>
    static T* startedSharer(SHRItem* item);
    // A form of the configured class, told its sharer's three answers.
    SHRFormController* makeForm(const std::string& title, const std::string& rightButton,
                                void (SHRSharer::*validate)(SHRFormController*),
                                void (SHRSharer::*save)(SHRFormController*),
                                void (SHRSharer::*cancel)(SHRFormController*));

    RefPtr<SHRSharerDelegate> _shareDelegate;
    RefPtr<SHRItem> _item;
    RefPtr<SHRFormController> _pendingForm;
    RefPtr<SHRFormOptionController> _curOptionController;
    RefPtr<SHRRequest> _request;
    std::optional<SHRError> _lastError;
    std::atomic<bool> _quiet = false;
    std::atomic<std::int32_t> _pendingAction = SHRPendingNone;
    bool _offlineReplay = false;
    std::function<void()> _replaySent;
};

template <class T>
T* SHRSharer::startedSharer(SHRItem* item) {
    T* sharer = newAutoreleased<T>();
    sharer->setItem(item);
    sharer->share();
    return sharer;
}

template <class T>
T* SHRSharer::shareItem(SHRItem* item) {
    T* sharer = newAutoreleased<T>();
    sharer->loadItem(item);
    sharer->share();
    return sharer;
}

template <class T>
T* SHRSharer::shareURL(const std::string& url, const std::string& title) {
    SHRItem* item = SHRItem::URL(url, title);
    return startedSharer<T>(item);
}

template <class T>
T* SHRSharer::shareImage(platform::PngImage image, const std::string& title) {
    return startedSharer<T>(SHRItem::image(std::move(image), title));
}

template <class T>
T* SHRSharer::shareText(const std::string& text) {
    return startedSharer<T>(SHRItem::text(text));
}

template <class T>
T* SHRSharer::shareFile(SHRItem::Data data, const std::string& filename, const std::string& mimeType,
                        const std::string& title) {
    return startedSharer<T>(SHRItem::file(std::move(data), filename, mimeType, title));
}

template <class T>
T* SHRSharer::getUserInfo() {
    SHRItem* item = SHRItem::item();
    item->setShareType(SHRItem::SHRShareTypeUserInfo);
    return startedSharer<T>(item);
}
