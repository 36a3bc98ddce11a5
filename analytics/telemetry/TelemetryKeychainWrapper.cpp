/*
 * Stores and reads values as keychain items under one service string, fixed at initialisation,
 * with the caller's key naming the item. The text and object forms convert to or from bytes and go
 * through `dataForKey` and `setData`. Reads give the same empty answer for a missing item and for
 * one of the wrong form; writes report plain success or failure.
 */
#include "analytics/telemetry/TelemetryKeychainWrapper.h"

#include "platform/core/BundleInfo.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/PlistCodec.h"

using platform::Keychain;
using platform::PropertyValue;

RefPtr<TelemetryKeychainWrapper>
TelemetryKeychainWrapper::keychainWrapperWithIdentifier(const std::string& identifier, Keychain& keychain) {
    // The constructor only binds the keychain. The service string comes from `initWithIdentifier`,
    // so an object that fails there is dropped and the caller gets null.
    auto wrapper = RefPtr<TelemetryKeychainWrapper>::make(keychain);
    if (!wrapper->initWithIdentifier(identifier))
        return nullptr;
    return wrapper;
}

bool TelemetryKeychainWrapper::initWithIdentifier(const std::string& identifier) {
    if (identifier.empty())
        return false;
    // Joined without a separator, so the argument brings its own dot: "com.example.app" and
    // ".telemetry" give "com.example.app.telemetry". A change to this string would leave items
    // stored earlier out of reach.
    _identifier = platform::BundleInfo::main().identifier().value_or("") + identifier;
    return true;
}

std::optional<PropertyValue::Data> TelemetryKeychainWrapper::dataForKey(std::string_view key) const {
    if (key.empty())
        return std::nullopt;
    return _keychain.find(_identifier, std::string(key));
}

std::optional<std::string> TelemetryKeychainWrapper::stringForKey(std::string_view key) const {
    const std::optional<PropertyValue::Data> data = dataForKey(key);
    if (!data)
        return std::nullopt;
    std::string text(data->begin(), data->end());
    // The same key may hold bytes written by `setData` or `setObject`, so they are checked before
    // they go out as text.
    if (!platform::PlistCodec::isValidUtf8(text))
        return std::nullopt;
    return text;
}

PropertyValue TelemetryKeychainWrapper::objectForKey(std::string_view key) const {
    const std::optional<PropertyValue::Data> data = dataForKey(key);
    if (!data)
        return {};
    return platform::KeyedUnarchiver::unarchive(*data, nullptr,
                                                "analytics keychain item \"" + _identifier + "/" +
                                                    std::string(key) + "\" of " + _keychain.path());
}

bool TelemetryKeychainWrapper::setData(const PropertyValue::Data& data, std::string_view key) {
    if (key.empty())
        return false;
    // The keychain turns an add that finds the item into an update.
    return _keychain.set(_identifier, std::string(key), data) == Keychain::Status::Success;
}

bool TelemetryKeychainWrapper::setString(std::string_view text, std::string_view key) {
    return setData(PropertyValue::Data(text.begin(), text.end()), key);
}

bool TelemetryKeychainWrapper::setObject(const PropertyValue& object, std::string_view key) {
    // `setData` would refuse an empty key too; testing it here saves building an archive for
    // nothing.
    if (object.isNull() || key.empty())
        return false;
    const std::optional<PropertyValue::Data> archive = platform::KeyedArchiver::archive(object);
    return archive && setData(*archive, key);
}

bool TelemetryKeychainWrapper::updateValueData(const PropertyValue::Data& data, std::string_view key) {
    if (key.empty())
        return false;
    // Uses the keychain's update rather than its set, so the add-or-update behaviour of `setData`
    // is not promised here.
    return _keychain.update(_identifier, std::string(key), data) == Keychain::Status::Success;
}

void TelemetryKeychainWrapper::removeObjectForKey(std::string_view key) {
    if (!key.empty())
        _keychain.remove(_identifier, std::string(key));
}
