#pragma once

#include "platform/core/Keychain.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>
#include <string_view>

// Values of the analytics component that must outlive its files (the opt-out flag, the initial time stamp
// with the key it belongs to), as generic-password items of the keychain under one service: the bundle's
// identifier followed by the component's service name. Items of the wrong kind read as absent.
//
//     RefPtr<TelemetryKeychainWrapper> keychain =
//         TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName);
//     keychain->setString("QH3R...", "TelemetryAPIKey");     // a second write updates the item
//     std::optional<std::string> key = keychain->stringForKey("TelemetryAPIKey");
class TelemetryKeychainWrapper : public Ref {
public:
    static constexpr const char* kServiceName = ".telemetry";
    // The accounts the component keeps.
    static constexpr const char* kUserOptOutKey = "TelemetryUserOptOut";
    static constexpr const char* kDataKey = "TelemetryDataKey";
    static constexpr const char* kSessionTimestampKey = "TelemetrySessionTimestampKey";
    static constexpr const char* kApiKey = "TelemetryAPIKey";

    // Null for an empty identifier. The items live in the given keychain (the shared one by default).
    static RefPtr<TelemetryKeychainWrapper>
    keychainWrapperWithIdentifier(const std::string& identifier,
                                  platform::Keychain& keychain = platform::Keychain::shared());
    explicit TelemetryKeychainWrapper(platform::Keychain& keychain) : _keychain(keychain) {}
    // False for an empty identifier; otherwise the service is the bundle's identifier (when it has one)
    // followed directly by `identifier`.
    [[nodiscard]] bool initWithIdentifier(const std::string& identifier);

    const std::string& identifier() const { return _identifier; }

    std::optional<platform::PropertyValue::Data> dataForKey(std::string_view key) const;
    // The item's bytes as UTF-8 text; none when absent or not UTF-8.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // The item unarchived; null when absent or not a keyed archive.
    platform::PropertyValue objectForKey(std::string_view key) const;

    // Adds the item, or updates it when it exists; NO for an empty key or a failed write.
    bool setData(const platform::PropertyValue::Data& data, std::string_view key);
    bool setString(std::string_view text, std::string_view key);
    // A keyed archive of the value; NO for a null value.
    bool setObject(const platform::PropertyValue& object, std::string_view key);
    bool updateValueData(const platform::PropertyValue::Data& data, std::string_view key);
    void removeObjectForKey(std::string_view key);

private:
    platform::Keychain& _keychain;
    std::string _identifier;
};
