#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// A mail as the game's composer fills it, and its RFC 5322 / MIME text: what an .eml file holds and what
// the desktop's mail program is handed.
//
// The text is multipart/mixed: the body (UTF-8, quoted-printable, HTML or plain) and then each attachment
// in Base64 lines of 76 characters. Nothing the mail's fields hold can add a header: line breaks in the
// subject and in names are folded to spaces, other control characters dropped, a non-ASCII subject is
// written as RFC 2047 words and a non-ASCII file name as an RFC 2231 parameter. The message is marked
// unsent, so that a mail program opens the file as a draft to send.
struct MailMessage {
    struct Attachment {
        std::vector<std::uint8_t> data;
        std::string mimeType;
        std::string fileName;
    };

    std::string subject;
    std::vector<std::string> to;
    std::string body;
    bool isHTML = false;
    std::vector<Attachment> attachments;

    // `boundary` separates the parts (made by the caller, so that the text is reproducible); `date` is the
    // Date header's moment.
    std::string text(const std::string& boundary, std::time_t date) const;
    // A new random boundary that no Base64 or quoted-printable line can contain.
    static std::string newBoundary();

    // The header-safe form of a single-line value: CR and LF become spaces, other control characters go.
    static std::string singleLine(const std::string& value);
    static std::string quotedPrintable(const std::string& text);
    // RFC 2047 "B" words of at most 75 characters, joined by a folding line break.
    static std::string encodedWords(const std::string& text);
};
