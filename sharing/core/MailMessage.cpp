/*
 * Builds the message from the top down: headers, the body part, one part per attachment and the
 * closing boundary. On the way text() passes the mail's contents through a helper suited to their
 * place: singleLine() and encodedWords() for header values, safeMimeType() and fileNameParameter()
 * for attachment headers, quotedPrintable() and base64Lines() for the parts themselves. The
 * helpers share no state.
 */
#include "sharing/core/MailMessage.h"

#include "platform/core/Uuid.h"
#include "sharing/oauth/OAEncodeBase64Lines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr std::size_t kBase64LineLength = 76;
constexpr std::size_t kQuotedPrintableLineLength = 76;

bool isASCIIPrintable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f;
    });
}

// A MIME type is "type/subtype" of token characters; anything else is sent as plain bytes.
std::string safeMimeType(const std::string& mimeType) {
    // Needs exactly one slash with something on both sides: "image/png" passes, while "image/",
    // "a/b/c" and "text/html; charset=x" fall back. Refusing spaces, control characters and
    // separators keeps the value from ending the header or adding a parameter.
    const std::size_t slash = mimeType.find('/');
    const bool ok =
        slash != std::string::npos && slash > 0 && slash + 1 < mimeType.size() &&
        mimeType.find('/', slash + 1) == std::string::npos &&
        std::all_of(mimeType.begin(), mimeType.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte == '/' || (byte > 0x20 && byte < 0x7f &&
                                   std::string_view("()<>@,;:\\\"[]?=").find(c) == std::string_view::npos);
        });
    return ok ? mimeType : "application/octet-stream";
}

// The file name parameter: quoted ASCII, or RFC 2231's percent-encoded UTF-8 for any other name.
std::string fileNameParameter(const std::string& name, const char* parameter) {
    // Quotes and backslashes go because the quoted form below does not escape them, and slashes go
    // too: "a/b.png" becomes "ab.png". A name with nothing left, such as "//", becomes
    // "attachment".
    std::string plain = MailMessage::singleLine(name);
    std::erase_if(plain, [](char c) { return c == '"' || c == '\\' || c == '/'; });
    if (plain.empty())
        plain = "attachment";
    if (isASCIIPrintable(plain))
        return std::string(parameter) + "=\"" + plain + "\"";
    std::string encoded = std::string(parameter) + "*=UTF-8''";
    for (const char c : plain) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '.' || c == '-' || c == '_') {
            encoded += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            encoded += hex;
        }
    }
    return encoded;
}

// Base64 on one line.
std::string base64(std::span<const std::uint8_t> bytes) {
    // The encoder's own line breaks are removed afterwards, so that base64Lines() can break at its
    // own width and encodedWords() gets an unbroken word.
    std::string lines(OABase64LinesLength(bytes.size()), '\0');
    std::size_t length = 0;
    OAEncodeBase64Lines(bytes, lines, length);
    lines.resize(length);
    std::erase_if(lines, [](char c) { return c == '\r' || c == '\n'; });
    return lines;
}

std::string base64Lines(const std::vector<std::uint8_t>& data) {
    const std::string flat = base64(data);
    std::string out;
    // Allows two bytes of CRLF a line: 100 bytes of data make 136 Base64 characters, so lines of
    // 76 and 60 and a reserve of 140. Empty data gives no lines.
    out.reserve(flat.size() + flat.size() / kBase64LineLength * 2 + 2);
    for (std::size_t i = 0; i < flat.size(); i += kBase64LineLength) {
        out.append(flat, i, kBase64LineLength);
        out += kCRLF;
    }
    return out;
}

std::string dateHeader(std::time_t date) {
    std::tm utc{};
    gmtime_r(&date, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

} // namespace

std::string MailMessage::singleLine(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') {
            // A break is dropped at the start or after a space, so CRLF makes one space and not
            // two.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else if (byte >= 0x20 && byte != 0x7f) {
            out += c;
        } else if (c == '\t') {
            out += ' ';
        }
    }
    // A value of nothing but spaces comes out empty, which text() relies on to skip blank
    // recipients.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string MailMessage::quotedPrintable(const std::string& text) {
    std::string out;
    std::size_t lineLength = 0;
    // Takes one character or one whole escape at a time, so a soft break never splits an escape.
    // With 74 characters on the line an escape would make 77, so it starts the next line.
    auto put = [&](const std::string& piece) {
        // A soft break keeps each line within the limit, its "=" included.
        if (lineLength + piece.size() > kQuotedPrintableLineLength - 1) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // LF and CRLF both come out as CRLF; a lone CR is not a break here and is written as =0D.
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r')
                ++i;
            out += kCRLF;
            lineLength = 0;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        // A space or tab that ends a line is escaped, since mail transport may strip it: "a "
        // becomes "a=20".
        const bool lineEnds = i + 1 == text.size() || text[i + 1] == '\n' || text[i + 1] == '\r';
        const bool plain =
            (byte >= 0x21 && byte <= 0x7e && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
        if (plain) {
            put(std::string(1, c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "=%02X", byte);
            put(hex);
        }
    }
    return out;
}

std::string MailMessage::encodedWords(const std::string& text) {
    // 75 characters a word: "=?UTF-8?B?" and "?=" take 12, leaving 63 for Base64, so 45 bytes a word;
    // a word never splits a UTF-8 sequence.
    constexpr std::size_t kBytesPerWord = 45;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = std::min(text.size(), i + kBytesPerWord);
        // Steps back while the byte after the cut continues a UTF-8 sequence. With 44 ASCII
        // letters and then "é", a cut at 45 would split the letter, so the word ends at 44. The
        // test against i + 1 leaves at least one byte a word, so the outer loop advances even on
        // malformed text.
        while (end < text.size() && end > i + 1 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
            --end;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + i);
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64({bytes, end - i}) + "?=";
        i = end;
    }
    return out;
}

std::string MailMessage::newBoundary() {
    // The "=_" pair is what rules out a clash: in quoted-printable text "=" is followed by hex
    // digits or a line end, and Base64 has no "_".
    return "----=_Wakeloop_" + platform::Uuid::generate();
}

std::string MailMessage::text(const std::string& boundary, std::time_t date) const {
    std::string out;
    out += "Date: " + dateHeader(date) + kCRLF;
    std::vector<std::string> recipients;
    for (const std::string& address : to)
        if (std::string clean = singleLine(address); !clean.empty())
            recipients.push_back(std::move(clean));
    // The header is left out altogether when no recipient survives the cleaning; otherwise each
    // address after the first goes on a folded line of its own.
    if (!recipients.empty()) {
        out += "To: ";
        for (std::size_t i = 0; i < recipients.size(); ++i)
            out += (i ? ",\r\n " : "") + recipients[i];
        out += kCRLF;
    }
    const std::string cleanSubject = singleLine(subject);
    // "Subject: " takes 9 characters, so 68 more make a line of 77, within the 78 that RFC 5322
    // recommends. An empty subject counts as plain.
    const bool plainSubject = isASCIIPrintable(cleanSubject) && cleanSubject.size() <= 68;
    out += "Subject: " + (plainSubject ? cleanSubject : encodedWords(cleanSubject)) + kCRLF;
    out += "MIME-Version: 1.0\r\n";
    out += "X-Unsent: 1\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += kCRLF;
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + kCRLF;
    out += std::string("Content-Type: ") + (isHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += kCRLF;
    out += quotedPrintable(body);
    // The next boundary must start on a new line, even when the body has no final break.
    out += kCRLF;
    for (const Attachment& attachment : attachments) {
        out += "--" + boundary + kCRLF;
        out += "Content-Type: " + safeMimeType(attachment.mimeType) + "; " +
               fileNameParameter(attachment.fileName, "name") + kCRLF;
        out += "Content-Transfer-Encoding: base64\r\n";
        out +=
            "Content-Disposition: attachment; " + fileNameParameter(attachment.fileName, "filename") + kCRLF;
        out += kCRLF;
        out += base64Lines(attachment.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}
