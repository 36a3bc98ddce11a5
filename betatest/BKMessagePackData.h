#pragma once

#include "platform/core/Ref.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Bytes with the component's marker: data that is already MessagePack is copied verbatim into an enclosing
// pack, while unmarked data packs as a raw of its bytes. Put one into a PropertyValue (as an object) to
// embed a packed value in a larger one.
class BKMessagePackData : public Ref {
public:
    explicit BKMessagePackData(std::vector<std::uint8_t> bytes, bool isMessagePack = false)
        : _bytes(std::move(bytes)), _isMessagePack(isMessagePack) {}

    const std::vector<std::uint8_t>& bytes() const { return _bytes; }
    std::span<const std::uint8_t> span() const { return _bytes; }
    std::size_t size() const { return _bytes.size(); }

    bool bk_isMessagePack() const { return _isMessagePack; }
    void bk_setMessagePack(bool isMessagePack) { _isMessagePack = isMessagePack; }

    // The platform's description of data: its bytes in hex between angle brackets, a blank after every
    // four bytes, as in "<01020304 05>".
    static std::string describe(std::span<const std::uint8_t> bytes);

private:
    std::vector<std::uint8_t> _bytes;
    bool _isMessagePack;
};
