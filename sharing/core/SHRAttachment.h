#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <span>
#include <string>

// Bytes kept beside a stored share (an item's image or file) until that share is done with: each in a file of
// its own in the caches' "SHRAttachmentSaveDir", reached again through a bookmark, a small property list of
// the file's name, size and modification time. A restore reads the bytes and leaves the file, so that a share
// cut short (a replay killed, a send that failed) still finds them; whoever holds the stored share removes
// the file once the share has been sent or dropped.
//
// Bookmarks come back from stored data, so a restore trusts nothing in one: it reads only a plain file
// directly inside the attachment folder, whose size and time still match; anything else gives nothing.
class SHRAttachment {
public:
    using Data = platform::PropertyValue::Data;

    // The folder, created with its parents when missing; empty (logged) when it cannot be made.
    static std::string attachmentSaveDirectory();
    // Writes the bytes atomically to a new file of the folder and returns its bookmark; nothing (logged)
    // when the file cannot be written.
    static std::optional<Data> saveAttachmentData(std::span<const std::uint8_t> bytes);
    // The bytes of the bookmark's file, which stays; nothing for a bookmark that is stale, damaged or points
    // outside the folder.
    static std::optional<Data> restoreDataFromAttachmentBookmark(std::span<const std::uint8_t> bookmark);
    // Removes the bookmark's file; a bookmark that is stale, damaged or points outside the folder removes
    // nothing.
    static void removeAttachment(std::span<const std::uint8_t> bookmark);
};
