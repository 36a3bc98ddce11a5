/*
 * Carries one item from the request to share it to the report of how that ended. share() makes
 * sure of a login, then sends straight away or shows the form; both ways lead to tryToSend, which
 * queues the item when offline or calls send(). A step interrupted by a login is kept as the
 * pending action, and tryPendingAction resumes it once the login form is saved. Outcomes go
 * through the sendDid methods, which post a notification first and then tell the delegate. The
 * item and the delegate are kept non-null throughout, so the code uses them unchecked.
 */
#include "sharing/screens/SHRSharer.h"

#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/core/SHRRequest.h"
#include "sharing/core/SHRStoredShare.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/SHRFormOptionController.h"
#include "sharing/screens/ShareAlert.h"

#include <algorithm>
#include <utility>

using platform::Defaults;
using platform::Log;
using platform::NotificationCenter;
using platform::PropertyValue;

namespace {

bool configurationAllows(const char* setting) {
    return SHRConfiguration::setting(setting).toBool();
}

// Text made up wholly of white space comes back empty. The characters are listed outright, so the
// result does not depend on the locale.
std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

// ---- The default delegate

void SHRSharerDelegate::sharer(SHRSharer* sharer, const std::optional<SHRError>& error, bool shouldRelogin) {
    if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
        indicator->hide();
    const SHRSharer::PendingAction pending = sharer->pendingAction();
    const bool queued = error && error->domain == SHR::kErrorDomain && error->code == SHR::kErrorQueued;
    // Alerts are left out where the player is told otherwise: a queued share has had its own alert
    // from sendDidFailToReachService, and a pending share or send is about to bring up the login.
    if (!sharer->quiet() && !queued && pending != SHRSharer::SHRPendingShare &&
        pending != SHRSharer::SHRPendingSend) {
        // The text comes from lastError rather than from `error`; sendDidFailWithError sets it
        // before it calls the delegate.
        const std::optional<SHRError>& last = sharer->lastError();
        const std::string message = last && !last->localizedDescription.empty()
                                        ? last->localizedDescription
                                        : SHRLocalizedFormat("There was an error while sharing");
        SHRSharer::showAlert(SHRLocalizedFormat("Error"), message, SHRLocalizedFormat("Close"));
    }
    if (shouldRelogin)
        sharer->promptAuthorization();
}

void SHRSharerDelegate::sharerShowBadCredentialsAlert(SHRSharer* sharer) {
    SHRSharer::showAlert(SHRLocalizedFormat("Login Error"),
                         SHRLocalizedFormat("Sorry, %@ did not accept your credentials. Please try again.",
                                            {sharer->sharerTitle()}),
                         SHRLocalizedFormat("Close"));
}

void SHRSharerDelegate::sharerShowOtherAuthorizationErrorAlert(SHRSharer* sharer) {
    SHRSharer::showAlert(
        SHRLocalizedFormat("Login Error"),
        SHRLocalizedFormat("Sorry, %@ encountered an error. Please try again.", {sharer->sharerTitle()}),
        SHRLocalizedFormat("Close"));
}

// ---- The sharer

SHRSharer::SHRSharer() : _shareDelegate(RefPtr<SHRSharerDelegate>::make()), _item(RefPtr<SHRItem>::make()) {
    setModalPresentationStyle(SHR::modalPresentationStyleForController(this));
    setModalTransitionStyle(SHR::modalTransitionStyleForController(this));
}

SHRSharer::~SHRSharer() = default;

// Asks whether this sharer takes the item's type at all; whether the item has its content is for
// validateItem to say.
bool SHRSharer::canShareItem(const SHRItem* item) const {
    if (!item)
        return false;
    switch (item->shareType()) {
    case SHRItem::SHRShareTypeURL:
        return canShareURL();
    case SHRItem::SHRShareTypeText:
        return canShareText();
    case SHRItem::SHRShareTypeImage:
        return canShareImage();
    case SHRItem::SHRShareTypeFile:
        // A file item without data is asked about as one of 0 bytes.
        return canShareFileOfMimeType(item->mimeType(), item->data() ? item->data()->size() : 0);
    case SHRItem::SHRShareTypeUserInfo:
        return canGetUserInfo();
    default:
        return false;
    }
}

void SHRSharer::loadItem(SHRItem* item) {
    SHR::pushOnFavorites(sharerId(), item);
    setItem(item);
}

void SHRSharer::setItem(SHRItem* item) {
    _item = item ? RefPtr<SHRItem>(item) : RefPtr<SHRItem>::make();
}

// A true from tryToSend means the share has been dealt with, not that it was sent. If the
// automatic send declines, the form is shown after all.
void SHRSharer::share() {
    if (!authorize()) {
        // authorize() has already asked for the login by now; this notes that the whole share is
        // to run again once the form is saved.
        setPendingAction(SHRPendingShare);
        return;
    }
    if (configurationAllows("allowAutoShare") && shouldAutoShare() && tryToSend())
        return;
    show();
}

// ---- Logging in

bool SHRSharer::authorize() {
    if (isAuthorized())
        return true;
    promptAuthorization();
    return false;
}

bool SHRSharer::isAuthorized() {
    if (!requiresAuthentication())
        return true;
    const std::vector<RefPtr<SHRFormFieldSettings>> fields = authorizationFormFields();
    // One stored value among the login fields is enough to count as logged in. A sharer that needs
    // a login but lists no fields is never logged in by this test, as any_of is false for an empty
    // list.
    return std::any_of(fields.begin(), fields.end(), [this](const RefPtr<SHRFormFieldSettings>& field) {
        return getAuthValueForKey(field->key()).has_value();
    });
}

// Offline, no form is shown and nothing is reported to the delegate; a quiet sharer returns
// without even the alert.
void SHRSharer::promptAuthorization() {
    if (shareRequiresInternetConnection() && !SHR::connected()) {
        if (!quiet())
            showAlert(SHRLocalizedFormat("Offline"),
                      SHRLocalizedFormat("You must be online to login to %@", {sharerTitle()}),
                      SHRLocalizedFormat("Close"));
        return;
    }
    authorizationFormShow();
}

std::optional<std::string> SHRSharer::getAuthValueForKey(const std::string& key) const {
    return SHR::getAuthValueForKey(key, sharerId());
}

void SHRSharer::logout() {
    // Only values stored under the keys of the login fields are removed, so a sharer that stores
    // others has to clear them itself.
    for (const RefPtr<SHRFormFieldSettings>& field : authorizationFormFields())
        SHR::removeAuthValueForKey(field->key(), sharerId());
}

std::vector<RefPtr<SHRFormFieldSettings>> SHRSharer::authorizationFormFields() const {
    return {SHRFormFieldSettings::label(SHRLocalizedFormat("Username"), "username",
                                        SHRFormFieldSettings::Username, ""),
            SHRFormFieldSettings::label(SHRLocalizedFormat("Password"), "password",
                                        SHRFormFieldSettings::Password, "")};
}

SHRFormController* SHRSharer::makeForm(const std::string& title, const std::string& rightButton,
                                       void (SHRSharer::*validate)(SHRFormController*),
                                       void (SHRSharer::*save)(SHRFormController*),
                                       void (SHRSharer::*cancel)(SHRFormController*)) {
    SHRFormController* form = SHRFormController::formOfConfiguredClass(1, title, rightButton);
    if (!form)
        return nullptr;
    // The form can outlive the sharer, so its callbacks hold the sharer weakly and do nothing once
    // it has gone.
    const WeakRef<SHRSharer> weak(this);
    const auto call = [weak](void (SHRSharer::*operation)(SHRFormController*)) {
        return [weak, operation](SHRFormController* f) {
            if (SHRSharer* self = weak.get())
                (self->*operation)(f);
        };
    };
    form->setValidateSelector(call(validate));
    form->setSaveSelector(call(save));
    form->setCancelSelector(call(cancel));
    return form;
}

void SHRSharer::authorizationFormShow() {
    SHRFormController* form = makeForm(
        SHRLocalizedFormat("Login"), SHRLocalizedFormat("Login"), &SHRSharer::authorizationFormValidate,
        &SHRSharer::authorizationFormSave, &SHRSharer::authorizationFormCancel);
    std::vector<SHRFormFieldSettings*> rows;
    // Holds the fields until addSection has taken them, since `rows` has only bare pointers.
    const std::vector<RefPtr<SHRFormFieldSettings>> fields = authorizationFormFields();
    for (const RefPtr<SHRFormFieldSettings>& field : fields)
        rows.push_back(field.get());
    form->addSection(rows, std::nullopt, authorizationFormCaption());
    form->setAutoSelect(true);
    setPendingForm(form);
    pushViewController(form);
    // The sharer is itself the view controller shown, with the form pushed onto it.
    SHR::currentHelper()->showViewController(this);
}

void SHRSharer::authorizationFormSave(SHRFormController* form) {
    if (form && !form->sections().empty())
        for (const RefPtr<SHRFormFieldSettings>& field : form->sections().front().rows)
            if (std::optional<std::string> value = field->valueToSave())
                SHR::setAuthValue(*value, field->key(), sharerId());
    // Follows the storing, because the resumed share looks the login up again through
    // isAuthorized.
    tryPendingAction();
}

void SHRSharer::authorizationFormValidate(SHRFormController*) {}

void SHRSharer::authorizationFormCancel(SHRFormController*) {
    sendDidCancel();
}

bool SHRSharer::shouldAutoShare() const {
    // The key starts with the sharer's id, so each sharer has its own setting; setShouldAutoShare
    // must build the same key.
    return Defaults::standard().boolForKey(sharerId() + "_shouldAutoShare");
}

void SHRSharer::setShouldAutoShare(bool autoShare) {
    Defaults::standard().set(sharerId() + "_shouldAutoShare", autoShare);
}

// ---- The share form

void SHRSharer::show() {
    const std::vector<RefPtr<SHRFormFieldSettings>> fields = shareFormFieldsForType(_item->shareType());
    // Nothing to fill in, so the item goes out without a form.
    if (fields.empty()) {
        tryToSend();
        return;
    }
    SHRFormController* form =
        makeForm("", SHRLocalizedFormat("Send to %@", {sharerTitle()}), &SHRSharer::shareFormValidate,
                 &SHRSharer::shareFormSave, &SHRSharer::shareFormCancel);
    std::vector<SHRFormFieldSettings*> rows;
    for (const RefPtr<SHRFormFieldSettings>& field : fields)
        rows.push_back(field.get());
    form->addSection(rows, std::nullopt,
                     _item->URL().empty() ? std::nullopt : std::optional<std::string>(_item->URL()));
    // This has to be the second section: shareFormSave reads the switch from section 1.
    if (configurationAllows("allowAutoShare") && canAutoShare())
        form->addSection(
            {SHRFormFieldSettings::label(SHRLocalizedFormat("Auto Share"), "autoShare",
                                         SHRFormFieldSettings::Switch, shouldAutoShare() ? "1" : "0")},
            std::nullopt, SHRLocalizedFormat("Enable auto share to skip this step in the future."));
    pushViewController(form);
    SHR::currentHelper()->showViewController(this);
}

std::vector<RefPtr<SHRFormFieldSettings>> SHRSharer::shareFormFieldsForType(int type) const {
    // Just a URL share has a field here, its title; with the fields above, the other types are
    // sent without a form.
    if (type != SHRItem::SHRShareTypeURL)
        return {};
    return {SHRFormFieldSettings::label(SHRLocalizedFormat("Title"), "title", SHRFormFieldSettings::Text,
                                        _item->title())};
}

void SHRSharer::shareFormValidate(SHRFormController* form) {
    if (form)
        form->saveForm();
}

void SHRSharer::shareFormSave(SHRFormController* form) {
    // The item takes the edited values before tryToSend, which sends or queues the item as it
    // stands.
    updateItemWithForm(form);
    // The same conditions as in show(), plus the section count, so the switch is looked for only
    // where it was added.
    if (form && configurationAllows("allowAutoShare") && canAutoShare() && form->sections().size() > 1) {
        const std::map<std::string, std::string> values = form->formValuesForSection(1);
        if (const auto autoShare = values.find("autoShare"); autoShare != values.end())
            setShouldAutoShare(autoShare->second == "1");
    }
    tryToSend();
}

void SHRSharer::updateItemWithForm(SHRFormController* form) {
    if (!form)
        return;
    for (const auto& [key, value] : form->formValues()) {
        if (key == "title") {
            _item->setTitle(value);
        } else if (key == "text") {
            _item->setText(value);
        } else if (key == "tags") {
            std::vector<std::string> tags;
            std::size_t start = 0;
            // The bound includes the end of the text, so a trailing comma yields an empty tag: "a,
            // b," becomes "a", "b" and "", and an empty text becomes one empty tag.
            // tagStringJoinedBy leaves such tags out.
            while (start <= value.size()) {
                // Without a further comma, find returns npos and min turns it into the end of the
                // text, which closes the last tag.
                const std::size_t comma = std::min(value.find(',', start), value.size());
                tags.push_back(trimmed(std::string_view(value).substr(start, comma - start)));
                start = comma + 1;
            }
            _item->setTags(std::move(tags));
        } else {
            // Any other field is kept on the item under its own key, so a sharer can add fields to
            // its form without changing this method.
            _item->setCustomValue(value, key);
        }
    }
}

void SHRSharer::shareFormCancel(SHRFormController*) {
    sendDidCancel();
}

std::string SHRSharer::tagStringJoinedBy(const std::string& separator,
                                         const std::optional<SHRCharacterSet>& allowedCharacters,
                                         const std::string& tagPrefix, const std::string& tagSuffix) const {
    std::string joined;
    bool first = true;
    for (const std::string& tag : _item->tags()) {
        std::string kept = allowedCharacters ? allowedCharacters->filtered(tag) : tag;
        kept = trimmed(kept);
        // Tested after filtering and trimming, so a tag left with nothing adds neither prefix nor
        // separator. With the prefix "#", a space as separator and no filter, the tags "new york",
        // "" and "cats" give "#new york #cats".
        if (kept.empty())
            continue;
        if (!first)
            joined += separator;
        joined += tagPrefix + kept + tagSuffix;
        // Cleared only once a tag has been added, so skipped tags at the front leave no leading
        // separator.
        first = false;
    }
    return joined;
}

// ---- Sending

bool SHRSharer::validateItem() const {
    switch (_item->shareType()) {
    case SHRItem::SHRShareTypeURL:
        return !_item->URL().empty();
    case SHRItem::SHRShareTypeText:
        return !_item->text().empty();
    case SHRItem::SHRShareTypeImage:
        return _item->imageData().has_value();
    case SHRItem::SHRShareTypeFile:
        return _item->data().has_value();
    case SHRItem::SHRShareTypeUserInfo:
        return canGetUserInfo();
    default:
        return false;
    }
}

// Returns true when the share needs nothing more from the caller: it was queued, the player was
// told it cannot go, or send() accepted it. False means it was not taken on, as when the queue
// refuses the item.
bool SHRSharer::tryToSend() {
    if (shareRequiresInternetConnection() && !SHR::connected()) {
        if (configurationAllows("allowOffline") && canShareOffline()) {
            if (!SHR::addToOfflineQueue(_item.get(), sharerId()))
                return false;
            // The share goes out later, by itself: the player should not wait for it, nor make it again.
            if (!quiet())
                showAlert(SHRLocalizedFormat("Offline"),
                          SHRLocalizedFormat("Your share to %@ will be sent when you are online again",
                                             {sharerTitle()}),
                          SHRLocalizedFormat("Close"));
            return true;
        }
        // A quiet sharer shows no alert, so the return value is how its caller learns that nothing
        // was sent.
        if (quiet())
            return false;
        showAlert(SHRLocalizedFormat("Offline"),
                  SHRLocalizedFormat("You must be online in order to share with %@", {sharerTitle()}),
                  SHRLocalizedFormat("Close"));
        return true;
    }
    // A send may fail at once, and whoever holds the sharer may let it go when told.
    const RefPtr<SHRSharer> keep(this);
    return send();
}

// The base sends nothing and says so, which lets share() go on to the form.
bool SHRSharer::send() {
    return false;
}

void SHRSharer::tryPendingAction() {
    switch (pendingAction()) {
    case SHRPendingShare:
        share();
        break;
    case SHRPendingRefreshToken:
    // The item was already past its form when the login got in the way, so it goes straight to
    // sending.
    case SHRPendingSend:
        tryToSend();
        break;
    default:
        return;
    }
    setPendingAction(SHRPendingNone);
}

void SHRSharer::shouldReloginWithPendingAction(PendingAction action) {
    // The player was choosing an option of the share form: that list goes, and what the form holds so
    // far is kept in the item for the share after the login.
    if (action == SHRPendingShare && _curOptionController) {
        popViewController();
        _curOptionController = nullptr;
        // With the option list popped, the share form should be on top; the cast skips the update
        // if something else is.
        if (auto* form = dynamic_cast<SHRFormController*>(topViewController()))
            updateItemWithForm(form);
    }
    // Set before the failure is reported, because the default delegate reads it to hold back the
    // error alert, and the login it then prompts for ends in tryPendingAction.
    setPendingAction(action);
    sendDidFailWithError(SHR::error(SHRLocalizedFormat("Could not authenticate you. Please relogin.")), true);
}

void SHRSharer::saveItemForLater(PendingAction action) {
    Defaults& defaults = Defaults::standard();
    // A share held earlier and never taken back is replaced, its attachments with it.
    SHRStoredShare::discard(defaults.object(kStoredShareInfoKey));
    // One key serves all sharers, so at most one share is held at a time.
    defaults.set(kStoredShareInfoKey, SHRStoredShare::value(_item.get(), action));
    defaults.synchronize();
}

bool SHRSharer::restoreItem() {
    Defaults& defaults = Defaults::standard();
    if (!defaults.contains(kStoredShareInfoKey))
        return false;
    std::optional<SHRStoredShare> stored = SHRStoredShare::read(defaults.object(kStoredShareInfoKey));
    // The record is read first, because clearing discards it and its attachments. It is cleared
    // even if it could not be read, so a broken record is not tried again and a good one is
    // restored once.
    clearSavedItem();
    if (!stored)
        return false;
    setItem(stored->item.get());
    setPendingAction(static_cast<PendingAction>(stored->action));
    return true;
}

void SHRSharer::clearSavedItem() {
    Defaults& defaults = Defaults::standard();
    // Discarding needs the stored record to find what belongs to it, so it comes before the key is
    // removed.
    SHRStoredShare::discard(defaults.object(kStoredShareInfoKey));
    defaults.remove(kStoredShareInfoKey);
    defaults.synchronize();
}

// ---- Reporting

void SHRSharer::sendDidStart() {
    // An observer or the delegate may drop the last reference to the sharer; `keep` holds it until
    // the method returns. The other reports do the same.
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kSendDidStart, {}, this);
    // The temporary reference keeps the delegate alive through its own call, even if it replaces
    // itself on the sharer meanwhile.
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerStartedSending(this);
}

void SHRSharer::sendDidFinish() {
    const RefPtr<SHRSharer> keep(this);
    // Runs before the notification and the delegate, so both find the replay already recorded as
    // sent. The exchange empties the member first, so a second finish cannot run it again.
    if (std::function<void()> sent = std::exchange(_replaySent, nullptr))
        sent();
    NotificationCenter::defaultCenter().post(kSendDidFinish, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerFinishedSending(this);
}

void SHRSharer::sendDidFailWithError(const std::optional<SHRError>& error, bool shouldRelogin) {
    const RefPtr<SHRSharer> keep(this);
    // Stored before anyone is told, since the default delegate takes its alert text from here.
    _lastError = error;
    Log::info("sharing: %s failed: %s", sharerId().c_str(),
              error ? error->localizedDescription.c_str() : "(no error given)");
    NotificationCenter::defaultCenter().post(kSendDidFailWithError, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharer(this, error, shouldRelogin);
}

void SHRSharer::sendDidFailToReachService(const std::string& why) {
    const RefPtr<SHRSharer> keep(this);
    Log::warning("sharing: %s cannot be reached: %s", sharerTitle().c_str(), why.c_str());
    // A replayed share is not added again, as its entry is still in the queue. Any other share
    // waits only if the configuration and the sharer allow it and the queue accepts the item.
    const bool waits = _offlineReplay || (configurationAllows("allowOffline") && canShareOffline() &&
                                          SHR::addToOfflineQueue(_item.get(), sharerId()));
    if (!waits) {
        sendDidFailWithError(
            SHR::error(SHRLocalizedFormat("%@ cannot be reached. Please try again later.", {sharerTitle()})));
        return;
    }
    const std::string later = SHRLocalizedFormat(
        "%@ cannot be reached now: your share will be sent when it can be", {sharerTitle()});
    if (!quiet())
        showAlert(SHRLocalizedFormat("Not Sent Yet"), later, SHRLocalizedFormat("Close"));
    // Still reported as a failure, so the delegate learns that this attempt has ended; the code
    // marks it as queued, which keeps the default delegate from showing a second alert.
    sendDidFailWithError(SHRError{SHR::kErrorDomain, SHR::kErrorQueued, later});
}

void SHRSharer::sendDidCancel() {
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kSendDidCancel, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerCancelledSending(this);
}

void SHRSharer::authDidFinish(bool success) {
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kAuthDidFinish, {{"success", success}, {"sharer", sharerId()}},
                                             this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerAuthDidFinish(this, success);
    // Whichever share logged in, the shares that waited in the queue for that login can go now.
    if (success)
        SHR::loginSucceeded();
}

void SHRSharer::authShowBadCredentialsAlert() {
    _shareDelegate->sharerShowBadCredentialsAlert(this);
}

void SHRSharer::authShowOtherAuthorizationErrorAlert() {
    _shareDelegate->sharerShowOtherAuthorizationErrorAlert(this);
}

void SHRSharer::sendShowSimpleErrorAlert() {
    // Passes just the error, so whether a new login is asked for is left to the parameter's
    // default.
    sendDidFailWithError(SHR::error(SHRLocalizedFormat("There was a problem saving to %@", {sharerTitle()})));
}

// ---- State

void SHRSharer::setShareDelegate(SHRSharerDelegate* delegate) {
    // Null brings back the default delegate, with its alerts and its login prompt, rather than
    // silence.
    _shareDelegate = delegate ? RefPtr<SHRSharerDelegate>(delegate) : RefPtr<SHRSharerDelegate>::make();
}

void SHRSharer::setPendingForm(SHRFormController* form) {
    _pendingForm = form;
}

void SHRSharer::setCurOptionController(SHRFormOptionController* controller) {
    _curOptionController = controller;
}

void SHRSharer::setRequest(SHRRequest* request) {
    _request = request;
}

void SHRSharer::showAlert(const std::string& title, const std::string& message, const std::string& button) {
    // Logged as well as shown, so the log keeps what the player was told.
    Log::info("sharing: alert \"%s\": %s", title.c_str(), message.c_str());
    ShareAlert::alertWithTitle(title, message, button, {})->show();
}
