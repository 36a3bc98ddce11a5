/*
 * Checks the arguments, passes the work to the shared platform keychain and turns its outcome into
 * a return value and an SHRError. The text calls convert to or from bytes and go through the data
 * calls, so the checks on service and account sit in one place for both. The accessibility type
 * stands apart: a string behind its own mutex, which no keychain call here reads.
 */
#include "sharing/core/ZRKeychain.h"

#include "platform/core/Keychain.h"

#include <mutex>

namespace {

using platform::Keychain;
using platform::PropertyValue;

// Returns false in every case, so a bool method can fail with one return statement. `error` is
// written on failure only and keeps its old content on success: callers judge by the return value,
// not by `error`.
bool fail(SHRError* error, int code) {
    if (error)
        *error = SHRError{ZRKeychain::kErrorDomain, code, {}};
    return false;
}

bool report(SHRError* error, Keychain::Status status) {
    return status == Keychain::Status::Success ? true : fail(error, static_cast<int>(status));
}

// The mutex guards `type`; both accessors hold it for as long as they touch the string.
struct Accessibility {
    std::mutex mutex;
    std::string type;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
Accessibility& accessibility() {
    static Accessibility a;
    return a;
}

} // namespace

std::optional<PropertyValue::Data>
ZRKeychain::passwordDataForService(std::string_view service, std::string_view account, SHRError* error) {
    if (service.empty() || account.empty()) {
        fail(error, kMissingArgument);
        return std::nullopt;
    }
    std::optional<PropertyValue::Data> data =
        Keychain::shared().find(std::string(service), std::string(account));
    if (!data)
        fail(error, static_cast<int>(Keychain::Status::ItemNotFound));
    return data;
}

std::optional<std::string> ZRKeychain::passwordForService(std::string_view service, std::string_view account,
                                                          SHRError* error) {
    std::optional<PropertyValue::Data> data = passwordDataForService(service, account, error);
    // A stored but empty password also reads as nothing, yet `error` stays untouched, since the
    // lookup itself succeeded. Only passwordDataForService tells an empty item from a missing one.
    if (!data || data->empty())
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

bool ZRKeychain::setPasswordData(const std::optional<PropertyValue::Data>& data, std::string_view service,
                                 std::string_view account, SHRError* error) {
    if (!data || service.empty() || account.empty())
        return fail(error, kMissingArgument);
    // In place: a write that fails leaves the stored password as it was, where removing it first and adding
    // the new one would lose it.
    return report(error, Keychain::shared().set(std::string(service), std::string(account), *data));
}

bool ZRKeychain::setPassword(const std::optional<std::string>& password, std::string_view service,
                             std::string_view account, SHRError* error) {
    // Only an absent password is refused here; an empty string goes on as zero bytes to be stored.
    if (!password)
        return fail(error, kMissingArgument);
    return setPasswordData(PropertyValue::Data(password->begin(), password->end()), service, account, error);
}

bool ZRKeychain::deletePasswordForService(std::string_view service, std::string_view account,
                                          SHRError* error) {
    if (service.empty() || account.empty())
        return fail(error, kMissingArgument);
    return report(error, Keychain::shared().remove(std::string(service), std::string(account)));
}

std::optional<std::vector<PropertyValue::Dictionary>> ZRKeychain::accountsForService(std::string_view service,
                                                                                     SHRError* error) {
    Keychain& keychain = Keychain::shared();
    std::vector<std::string> services;
    // An empty service means every service the keychain lists, which is how allAccounts works.
    if (service.empty())
        services = keychain.services();
    else
        services.emplace_back(service);
    std::vector<PropertyValue::Dictionary> items;
    for (const std::string& name : services)
        for (const std::string& account : keychain.accounts(name))
            items.push_back({{kServiceAttribute, name}, {kAccountAttribute, account}});
    // An empty list is never returned: finding no accounts is reported as ItemNotFound, for a
    // named service and for all of them alike.
    if (items.empty()) {
        fail(error, static_cast<int>(Keychain::Status::ItemNotFound));
        return std::nullopt;
    }
    return items;
}

std::string ZRKeychain::accessibilityType() {
    Accessibility& a = accessibility();
    std::lock_guard lock(a.mutex);
    // Returned as a copy, made while the lock is held; a reference would be read after its
    // release.
    return a.type;
}

void ZRKeychain::setAccessibilityType(std::string type) {
    Accessibility& a = accessibility();
    std::lock_guard lock(a.mutex);
    a.type = std::move(type);
}
