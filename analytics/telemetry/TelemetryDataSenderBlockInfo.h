#pragma once

#include "analytics/telemetry/TelemetryProtocolData.h"

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// One stored upload body: its file in the storage folder, named by a fresh UUID, with the body's size and
// the time it was written. Archived under the class name "TelemetryDataSenderBlockInfo".
class TelemetryDataSenderBlockInfo : public Ref {
public:
    using Data = TelemetryProtocolData::Data;
    using Date = TelemetryProtocolData::Date;

    static constexpr const char* kClassName = "TelemetryDataSenderBlockInfo";
    // A body is made of sessions whose archive is read only up to the property lists' 64 MiB, and is a few
    // KiB as a rule: no block file larger than this is read.
    static constexpr std::uint64_t kMaxDataBytes = 64u << 20;
    static void registerForCoding();

    // Writes the body to a new block file (atomically); null (logged) when it cannot.
    static RefPtr<TelemetryDataSenderBlockInfo> initWithData(const Data& data);
    // A block file already in the storage folder, such as one a lost index listed: its size and time are
    // the file's. Null when the name is no block's or the file is not there.
    static RefPtr<TelemetryDataSenderBlockInfo> initWithStoredFile(const std::string& identifier);
    // Whether the text can name a block file: a UUID's 36 characters of hex digits and dashes, nothing that
    // could lead out of the storage folder.
    static bool isBlockIdentifier(std::string_view identifier);

    // The body, or none when its file is missing, unreadable or larger than kMaxDataBytes (then unread),
    // with why in `error`.
    std::optional<Data> data(std::string* error = nullptr) const;
    enum class Check {
        Whole,      // `body` holds it, its checksum holds
        Missing,    // no file
        Unreadable, // the read failed (permissions, an I/O error, no memory, a folder in its place): its
                    // content is not known to be damaged, so it is left as it is for the next try
        Damaged,    // read and cut short or replaced, or too large to be a body: `why` says how
    };
    // The body read for sending and checked against its own checksum.
    Check checkedData(Data& body, std::string* why) const;
    // Rewrites the body; false when it cannot.
    bool setData(const Data& data);
    void deletePersistentData() const;
    std::string path() const;
    // "Block [identifier, creation date]".
    std::string description() const override;

    const std::string& identifier() const { return _identifier; }
    std::int32_t dataSize() const { return _dataSize; }
    std::optional<Date> creationDate() const { return _creationDate; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Null for an archive without a usable identifier.
    static RefPtr<TelemetryDataSenderBlockInfo> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::string _identifier;
    std::int32_t _dataSize = 0;
    std::optional<Date> _creationDate;
};
