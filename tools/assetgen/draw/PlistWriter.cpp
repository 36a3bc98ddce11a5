/*
 * Turns a tree of plist values into XML text by appending to a single string. write() puts the
 * fixed header and footer around writeValue(), which calls itself for each child, one tab deeper.
 * Strings and keys go through escape() and data through base64() before element() wraps them in
 * tags.
 */
#include "tools/assetgen/draw/PlistWriter.h"

#include <charconv>
#include <stdexcept>

namespace assetgen {

namespace {

void indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth), '\t');
}

// The body goes in verbatim, so text must already be escaped.
void element(std::string& out, std::string_view tag, std::string_view body) {
    out += '<';
    out += tag;
    out += '>';
    out += body;
    out += "</";
    out += tag;
    out += ">\n";
}

// This to_chars overload gives the shortest digits that read back as the same double, whatever the
// locale: 0.1 stays 0.1 and 2.0 becomes 2. It writes no terminator, so result.ptr marks the end.
std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void writeValue(std::string& out, const PlistValue& v, int depth) {
    indent(out, depth);
    switch (v.kind()) {
    case PlistValue::Kind::String:
        element(out, "string", PlistWriter::escape(v.asString()));
        return;
    case PlistValue::Kind::Integer:
        element(out, "integer", std::to_string(v.asInteger()));
        return;
    case PlistValue::Kind::Real:
        element(out, "real", number(v.asReal()));
        return;
    case PlistValue::Kind::Boolean:
        out += v.asBoolean() ? "<true/>\n" : "<false/>\n";
        return;
    case PlistValue::Kind::Data:
        element(out, "data", PlistWriter::base64(v.asData()));
        return;
    case PlistValue::Kind::Array:
    case PlistValue::Kind::Dict:
        break;
    }
    const bool dict = v.kind() == PlistValue::Kind::Dict;
    const std::string_view tag = dict ? "dict" : "array";
    if (v.children().empty()) {
        out += '<';
        out += tag;
        out += "/>\n";
        return;
    }
    out += '<';
    out += tag;
    out += ">\n";
    for (std::size_t i = 0; i < v.children().size(); ++i) {
        if (dict) {
            // The caller's indent covers the value alone, so the key line needs its own.
            indent(out, depth + 1);
            element(out, "key", PlistWriter::escape(v.keys()[i]));
        }
        writeValue(out, v.children()[i], depth + 1);
    }
    indent(out, depth);
    out += "</";
    out += tag;
    out += ">\n";
}

} // namespace

std::string PlistWriter::write(const PlistValue& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

std::string PlistWriter::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\t':
        case '\n':
        case '\r':
            out += c;
            break;
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and be refused as control characters.
        default:
            // XML 1.0 has no way at all to carry these, not even as character references.
            if (static_cast<unsigned char>(c) < 0x20)
                throw std::invalid_argument("plist text holds control character " +
                                            std::to_string(static_cast<int>(c)));
            out += c;
        }
    }
    return out;
}

std::string PlistWriter::base64(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Exact size, rounded up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes. 77, 97, 110 split into 19, 22, 5,
        // 46, giving "TWFu".
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, with the missing bits as zero and '=' filling the group: 77
        // alone gives "TQ==", and 77, 97 give "TWE=".
        const std::uint32_t n = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace assetgen
