#pragma once

#include "betatest/BKMessagePackData.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Packs one value into the component's MessagePack (the older format: raws, no str 8, bin or ext). Numbers
// take their fixed-width forms, never fixints: booleans c2/c3, integers int 32 (d2) when they fit and int 64
// (d3) otherwise, reals float 64 (cb). Strings and unmarked data are raws; data marked as MessagePack is
// copied verbatim; any other object packs as its description. Dictionaries pack in key order.
class TFMessagePackPacker {
public:
    // The packed bytes, marked as MessagePack; null when nothing was written or memory ran out.
    RefPtr<BKMessagePackData> pack(const platform::PropertyValue& object);

    void packObject(const platform::PropertyValue& object);
    void packNSArray(const platform::PropertyValue::Array& array);
    void packNSDictionary(const platform::PropertyValue::Dictionary& dictionary);
    void packNSNumber(const platform::PropertyValue& number);
    void packNSData(const BKMessagePackData& data);
    void packNSString(std::string_view string);
    void packNSNull();

    // Headers by the size thresholds shared with the descriptor writer: fix forms below 16 (32 for raws),
    // the 16-bit forms below 65,536, the 32-bit forms above.
    void packRawHeader(std::size_t length);
    void packArrayHeader(std::size_t count);
    void packMapHeader(std::size_t count);

private:
    void append(std::span<const std::uint8_t> bytes);
    void append(std::uint8_t type, std::uint64_t value, unsigned width);

    // The growing buffer: `raw_data.size()` is the write position and its capacity grows to
    // (capacity + n) x 1.5 when a write of n bytes does not fit.
    std::vector<std::uint8_t> raw_data;
};
