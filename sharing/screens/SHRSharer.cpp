#include "sharing/screens/SHRSharer.h"

#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "sharing/SHR.h"
#include "sharing/SHRConfiguration.h"
#include "sharing/SHRHelpers.h"
#include "sharing/SHRRequest.h"
#include "sharing/SHRStoredShare.h"
#include "sharing/screens/SHRActivityIndicator.h"

#include <algorithm>

using platform::Defaults;
using platform::Log;
using platform::NotificationCenter;
using platform::PropertyValue;

namespace {

bool configurationAllows(const char* setting) {
    return SHRConfiguration::setting(setting).toBool();
}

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

void SHRSharerDelegate::sharer(SHRSharer* sharer, const SHRError& error, bool shouldRelogin) {
    (void)error;
    if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
        indicator->hide();
    const SHRSharer::PendingAction pending = sharer->pendingAction();
    if (!sharer->quiet() && pending != SHRSharer::SHRPendingShare && pending != SHRSharer::SHRPendingSend) {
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

void SHRSharer::share() {
    if (!authorize()) {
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
    const std::vector<std::string> keys = authorizationKeys();
    return std::any_of(keys.begin(), keys.end(),
                       [this](const std::string& key) { return getAuthValueForKey(key).has_value(); });
}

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
    for (const std::string& key : authorizationKeys())
        SHR::removeAuthValueForKey(key, sharerId());
}

std::vector<std::string> SHRSharer::authorizationKeys() {
    return {"username", "password"};
}

void SHRSharer::authorizationFormShow() {
    Log::info("sharing: %s asks for a login", sharerId().c_str());
}

void SHRSharer::authorizationFormSave(SHRFormController*) {
    tryPendingAction();
}

void SHRSharer::authorizationFormValidate(SHRFormController*) {}

void SHRSharer::authorizationFormCancel(SHRFormController*) {
    sendDidCancel();
}

bool SHRSharer::shouldAutoShare() const {
    return Defaults::standard().boolForKey(sharerId() + "_shouldAutoShare");
}

void SHRSharer::setShouldAutoShare(bool autoShare) {
    Defaults::standard().set(sharerId() + "_shouldAutoShare", autoShare);
}

// ---- The share form

void SHRSharer::show() {
    tryToSend();
}

void SHRSharer::shareFormValidate(SHRFormController*) {}

void SHRSharer::shareFormSave(SHRFormController*) {
    tryToSend();
}

void SHRSharer::updateItemWithForm(SHRFormController*) {}

void SHRSharer::shareFormCancel(SHRFormController*) {
    sendDidCancel();
}

std::string SHRSharer::tagStringJoinedBy(const std::string& separator,
                                         const std::optional<std::string>& allowedCharacters,
                                         const std::string& tagPrefix, const std::string& tagSuffix) const {
    std::string joined;
    bool first = true;
    for (const std::string& tag : _item->tags()) {
        std::string kept = tag;
        if (allowedCharacters)
            std::erase_if(kept, [&](char c) { return allowedCharacters->find(c) == std::string::npos; });
        kept = trimmed(kept);
        if (kept.empty())
            continue;
        if (!first)
            joined += separator;
        joined += tagPrefix + kept + tagSuffix;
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

bool SHRSharer::tryToSend() {
    if (shareRequiresInternetConnection() && !SHR::connected()) {
        if (configurationAllows("allowOffline") && canShareOffline())
            return SHR::addToOfflineQueue(_item.get(), sharerId());
        if (quiet())
            return false;
        showAlert(SHRLocalizedFormat("Offline"),
                  SHRLocalizedFormat("You must be online in order to share with %@", {sharerTitle()}),
                  SHRLocalizedFormat("Close"));
        return true;
    }
    return send();
}

bool SHRSharer::send() {
    return false;
}

void SHRSharer::tryPendingAction() {
    switch (pendingAction()) {
    case SHRPendingShare:
        share();
        break;
    case SHRPendingRefreshToken:
    case SHRPendingSend:
        tryToSend();
        break;
    default:
        return;
    }
    setPendingAction(SHRPendingNone);
}

void SHRSharer::shouldReloginWithPendingAction(PendingAction action) {
    setPendingAction(action);
    sendDidFailWithError(SHR::error(SHRLocalizedFormat("Could not authenticate you. Please relogin.")), true);
}

void SHRSharer::saveItemForLater(PendingAction action) {
    Defaults& defaults = Defaults::standard();
    defaults.set(kStoredShareInfoKey, SHRStoredShare::value(_item.get(), action));
    defaults.synchronize();
}

bool SHRSharer::restoreItem() {
    Defaults& defaults = Defaults::standard();
    if (!defaults.contains(kStoredShareInfoKey))
        return false;
    std::optional<SHRStoredShare> stored = SHRStoredShare::read(defaults.object(kStoredShareInfoKey));
    clearSavedItem();
    if (!stored)
        return false;
    setItem(stored->item.get());
    setPendingAction(static_cast<PendingAction>(stored->action));
    return true;
}

void SHRSharer::clearSavedItem() {
    Defaults& defaults = Defaults::standard();
    defaults.remove(kStoredShareInfoKey);
    defaults.synchronize();
}

// ---- Reporting

void SHRSharer::sendDidStart() {
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kSendDidStart, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerStartedSending(this);
}

void SHRSharer::sendDidFinish() {
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kSendDidFinish, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerFinishedSending(this);
}

void SHRSharer::sendDidFailWithError(const SHRError& error, bool shouldRelogin) {
    const RefPtr<SHRSharer> keep(this);
    _lastError = error;
    Log::info("sharing: %s failed: %s", sharerId().c_str(), error.localizedDescription.c_str());
    NotificationCenter::defaultCenter().post(kSendDidFailWithError, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharer(this, error, shouldRelogin);
}

void SHRSharer::sendDidCancel() {
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kSendDidCancel, {}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerCancelledSending(this);
}

void SHRSharer::authDidFinish(bool success) {
    const RefPtr<SHRSharer> keep(this);
    NotificationCenter::defaultCenter().post(kAuthDidFinish, {{"success", success}}, this);
    RefPtr<SHRSharerDelegate>(_shareDelegate)->sharerAuthDidFinish(this, success);
}

void SHRSharer::authShowBadCredentialsAlert() {
    _shareDelegate->sharerShowBadCredentialsAlert(this);
}

void SHRSharer::authShowOtherAuthorizationErrorAlert() {
    _shareDelegate->sharerShowOtherAuthorizationErrorAlert(this);
}

void SHRSharer::sendShowSimpleErrorAlert() {
    sendDidFailWithError(SHR::error(SHRLocalizedFormat("There was a problem saving to %@", {sharerTitle()})));
}

// ---- State

void SHRSharer::setShareDelegate(SHRSharerDelegate* delegate) {
    _shareDelegate = delegate ? RefPtr<SHRSharerDelegate>(delegate) : RefPtr<SHRSharerDelegate>::make();
}

void SHRSharer::setRequest(SHRRequest* request) {
    _request = request;
}

void SHRSharer::showAlert(const std::string& title, const std::string& message, const std::string& button) {
    Log::info("sharing: alert \"%s\": %s [%s]", title.c_str(), message.c_str(), button.c_str());
}
