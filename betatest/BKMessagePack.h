#pragma once

#include "betatest/BKMessagePackData.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Every file and request body of the beta-testing component is MessagePack of the older format: nil,
// booleans, floats, integers, raws, arrays and maps (no str 8, bin or ext). Values are PropertyValues;
// packed bytes come back marked as MessagePack (see BKMessagePackData), so that they can be embedded in a
// larger pack verbatim.
//
// Unpacking treats its bytes as untrusted (they are service replies and files on disk): it stops at a
// nesting depth of `kMaxDepth`, refuses a count that the bytes left cannot hold, and never reserves memory
// by a claimed count, so a hostile reply costs no more memory than its own size.
class BKMessagePack {
public:
    static constexpr int kMaxDepth = 64;

    // Null when nothing was written (or memory ran out).
    static RefPtr<BKMessagePackData> pack(const platform::PropertyValue& object);
    // The first value of the bytes; nullopt for bytes that are empty, cut, too deep or of a type outside
    // the format. A nil (c0) unpacks as a null value. Raws that are not UTF-8 become the description of
    // their bytes ("<fffe>"); map keys are raws or numbers (their decimal text).
    static std::optional<platform::PropertyValue> unpack(std::span<const std::uint8_t> bytes);
    static std::optional<platform::PropertyValue::Dictionary>
    unpackDictionary(std::span<const std::uint8_t> bytes);
    static std::optional<platform::PropertyValue::Array> unpackArray(std::span<const std::uint8_t> bytes);

    // The file's bytes marked as MessagePack; null when it cannot be read, and for one larger than
    // `maxBytes`, which is not read (see bk_read_file).
    static RefPtr<BKMessagePackData> messagePackWithContentsOfFile(const std::string& path,
                                                                   std::uint64_t maxBytes);

    // A 5-byte header in the 32-bit form whatever the count (dd, df or db and the count), marked as
    // MessagePack: the event queue patches its files' counts in place with them.
    static RefPtr<BKMessagePackData> packArrayHeaderOnly(std::uint32_t count);
    static RefPtr<BKMessagePackData> packMapHeaderOnly(std::uint32_t count);
    static RefPtr<BKMessagePackData> packRawHeaderOnly(std::uint32_t count);
};
