#pragma once

#include "platform/core/PropertyValue.h"
#include "sharing/core/SHRError.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sharing kit's generic passwords, one item per service and account, in the player's keychain file
// (platform::Keychain::shared()). Every operation reports what went wrong through `error` when given: code
// kMissingArgument when a required argument is missing (an empty service or account, no password), else the
// keychain's status, in the domain kErrorDomain.
class ZRKeychain {
public:
    static constexpr int kMissingArgument = -1001;
    static constexpr const char* kErrorDomain = "keychain";
    // The attribute names of an item's description.
    static constexpr const char* kServiceAttribute = "svce";
    static constexpr const char* kAccountAttribute = "acct";

    static std::optional<platform::PropertyValue::Data>
    passwordDataForService(std::string_view service, std::string_view account, SHRError* error = nullptr);
    // The password as text; nothing when it is missing or empty.
    static std::optional<std::string> passwordForService(std::string_view service, std::string_view account,
                                                         SHRError* error = nullptr);
    // Stores the password in place of any earlier one. A write that fails keeps the earlier password.
    static bool setPasswordData(const std::optional<platform::PropertyValue::Data>& data,
                                std::string_view service, std::string_view account,
                                SHRError* error = nullptr);
    static bool setPassword(const std::optional<std::string>& password, std::string_view service,
                            std::string_view account, SHRError* error = nullptr);
    static bool deletePasswordForService(std::string_view service, std::string_view account,
                                         SHRError* error = nullptr);
    // The attributes (service and account) of every item of the service, of every item when the service is
    // empty; nothing, with the keychain's "not found" status, when there is none.
    static std::optional<std::vector<platform::PropertyValue::Dictionary>>
    accountsForService(std::string_view service, SHRError* error = nullptr);
    static std::optional<std::vector<platform::PropertyValue::Dictionary>>
    allAccounts(SHRError* error = nullptr) {
        return accountsForService({}, error);
    }

    // The accessibility of new items, kept for the platform's sake: this keychain file has one.
    static std::string accessibilityType();
    static void setAccessibilityType(std::string type);
};
