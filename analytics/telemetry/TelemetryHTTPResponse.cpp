/*
 * Builds reply objects from a live HTTP answer or from plain values, and carries them to disk and
 * back as binary property lists. Both factories lower-case the header names, and reading goes
 * through initWithBody, so a restored reply follows the same rule as a fresh one. The error is not
 * among the saved values: a reply read back has none, whatever it had when saved.
 */
#include "analytics/telemetry/TelemetryHTTPResponse.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"

#include <cctype>
#include <cerrno>
#include <chrono>

using platform::PropertyValue;

namespace {

// Works on its own copy of the text. The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes above 127 are where char is signed.
std::string lowerCased(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

RefPtr<TelemetryHTTPResponse>
TelemetryHTTPResponse::initWithResponse(const platform::HttpClient::Response* response, const Data& body,
                                        std::optional<Error> error) {
    auto result = RefPtr<TelemetryHTTPResponse>::make();
    // Without a response the passed body is dropped too: status stays 0, so isError() holds even
    // when no error is given.
    if (response) {
        result->_body = body;
        result->_statusCode = response->status;
        // Names that differ only in case share one entry, and the last one visited wins.
        for (const auto& [name, value] : response->headers)
            result->_headers[lowerCased(name)] = value;
    }
    result->_error = std::move(error);
    return result;
}

RefPtr<TelemetryHTTPResponse> TelemetryHTTPResponse::initWithBody(Data body, int statusCode,
                                                                  const Headers& headers,
                                                                  std::optional<Error> error) {
    auto result = RefPtr<TelemetryHTTPResponse>::make();
    result->_body = std::move(body);
    result->_statusCode = statusCode;
    for (const auto& [name, value] : headers)
        result->_headers[lowerCased(name)] = value;
    result->_error = std::move(error);
    return result;
}

std::string TelemetryHTTPResponse::description() const {
    return "status:" + std::to_string(_statusCode) + " error:" + (_error ? _error->description : "(null)") +
           " body:" + std::string(_body.begin(), _body.end());
}

std::string TelemetryHTTPResponse::filePath(std::int64_t seconds) {
    return TelemetryUtil::filePathDirectory() + "/telemetryResponse" + std::to_string(seconds);
}

std::optional<std::string> TelemetryHTTPResponse::saveToDisk() const {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string path = filePath(seconds);
    PropertyValue::Dictionary headers;
    for (const auto& [name, value] : _headers)
        headers[name] = value;
    // Keys here must match those readFromBytes looks up.
    const PropertyValue content(
        PropertyValue::Dictionary{{"statusCode", _statusCode}, {"body", _body}, {"headers", headers}});
    std::string error;
    const std::optional<Data> plist = content.toBinaryPlist(&error);
    // Short-circuits: nothing is written when the conversion failed, and either step leaves its
    // reason in error for the log.
    if (!plist || !platform::AtomicFile::write(path, *plist, &error)) {
        TelemetryUtil::log("Telemetry: cannot save the response to %s: %s", path.c_str(), error.c_str());
        return std::nullopt;
    }
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
    return path;
}

// Only a root that is no dictionary gives null. Missing or mistyped entries fall back to an empty
// body, status 0 or no header.
RefPtr<TelemetryHTTPResponse> TelemetryHTTPResponse::readFromBytes(std::span<const std::uint8_t> bytes) {
    const std::optional<PropertyValue> root = PropertyValue::fromPlist(bytes);
    if (!root || !root->dictionary())
        return nullptr;
    Headers headers;
    if (const PropertyValue::Dictionary* stored = (*root)["headers"].dictionary())
        for (const auto& [name, value] : *stored)
            if (const std::string* text = value.string())
                headers[name] = *text;
    const PropertyValue& body = (*root)["body"];
    const PropertyValue& status = (*root)["statusCode"];
    // The range is checked on the 64-bit value before narrowing, so a huge number cannot wrap into
    // a plausible status: 404 stays 404, while -1 and 1000 become 0.
    const std::int64_t code = status.isNumber() ? status.toInteger() : 0;
    return initWithBody(body.data() ? *body.data() : Data{},
                        code < 0 || code > 999 ? 0 : static_cast<int>(code), headers, std::nullopt);
}

RefPtr<TelemetryHTTPResponse> TelemetryHTTPResponse::readFromURL(const std::string& path) {
    std::string bytes;
    std::string why;
    // No property list larger than the parser takes is read at all.
    if (!platform::AtomicFile::read(path, bytes, &why, platform::PropertyValue::kMaxPlistBytes)) {
        // Only an oversized file is worth a warning; a missing one returns null silently. errno
        // must be tested before another call can change it.
        if (errno == EFBIG)
            platform::Log::warning("analytics saved reply %s is not read (%s)", path.c_str(), why.c_str());
        return nullptr;
    }
    return readFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
