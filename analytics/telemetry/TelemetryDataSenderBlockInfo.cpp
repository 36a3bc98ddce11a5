/*
 * Ties one upload body to one file in the storage folder. A block object comes from a new body,
 * from a file found in the folder or from the index archive, and each way puts the identifier
 * through isBlockIdentifier, because path() joins it to the folder unchecked. The archive carries
 * only identifier, size and date; the body stays in its file and is read on demand. checkedData
 * sorts the ways such a read can fail, so that a caller can tell a damaged body from one that may
 * be readable later.
 */
#include "analytics/telemetry/TelemetryDataSenderBlockInfo.h"

#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>

void TelemetryDataSenderBlockInfo::registerForCoding() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CoderRegistry::add<TelemetryDataSenderBlockInfo>(kClassName); });
}

bool TelemetryDataSenderBlockInfo::isBlockIdentifier(std::string_view identifier) {
    // Only the length and the characters are tested, not where the dashes stand. A dot or a slash
    // is refused, which keeps path() inside the folder.
    return identifier.size() == 36 && std::all_of(identifier.begin(), identifier.end(), [](char c) {
               return c == '-' || std::isxdigit(static_cast<unsigned char>(c));
           });
}

RefPtr<TelemetryDataSenderBlockInfo> TelemetryDataSenderBlockInfo::initWithData(const Data& data) {
    auto block = RefPtr<TelemetryDataSenderBlockInfo>::make();
    block->_identifier = TelemetryUtil::generateCFUUID();
    // The identifier is tested before anything is written: a file under a name that fails the test
    // could be neither decoded from the index nor adopted from the folder later.
    if (!isBlockIdentifier(block->_identifier) || !block->setData(data)) {
        TelemetryUtil::log("Failed to create TelemetryDataSenderBlockInfo for data size %lu",
                           static_cast<unsigned long>(data.size()));
        return nullptr;
    }
    return block;
}

RefPtr<TelemetryDataSenderBlockInfo>
TelemetryDataSenderBlockInfo::initWithStoredFile(const std::string& identifier) {
    if (!isBlockIdentifier(identifier))
        return nullptr;
    auto block = RefPtr<TelemetryDataSenderBlockInfo>::make();
    block->_identifier = identifier;
    struct stat file {};
    if (::stat(block->path().c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return nullptr;
    // The size is capped, not wrapped: a file of 3 GiB is recorded as 2147483647 bytes.
    block->_dataSize = static_cast<std::int32_t>(std::min<std::uintmax_t>(
        static_cast<std::uintmax_t>(file.st_size), std::numeric_limits<std::int32_t>::max()));
    // The fraction of the second is kept because the index sorts by this date: 100 s and 500000000
    // ns become 100.5, after a block written at 100.2.
    block->_creationDate = TelemetryProtocolData::dateWithSecondsSince1970(
        static_cast<double>(file.st_mtim.tv_sec) + static_cast<double>(file.st_mtim.tv_nsec) * 1e-9);
    return block;
}

std::string TelemetryDataSenderBlockInfo::path() const {
    return TelemetryUtil::filePathDirectory() + "/" + _identifier;
}

std::optional<TelemetryDataSenderBlockInfo::Data>
TelemetryDataSenderBlockInfo::data(std::string* error) const {
    std::string bytes;
    if (!platform::AtomicFile::read(path(), bytes, error, kMaxDataBytes))
        return std::nullopt;
    return Data(bytes.begin(), bytes.end());
}

TelemetryDataSenderBlockInfo::Check TelemetryDataSenderBlockInfo::checkedData(Data& body,
                                                                              std::string* why) const {
    std::optional<Data> read = data(why);
    if (!read) {
        // These tests depend on errno as data() left it, so no other call may be put between that
        // read and here.
        if (errno == ENOENT)
            return Check::Missing;
        // Far larger than any body is damage; any other failure says nothing of the content.
        return errno == EFBIG ? Check::Damaged : Check::Unreadable;
    }
    if (!TelemetryBodyReader::checksumHolds(*read, why))
        return Check::Damaged;
    // The caller's body is assigned only for Whole; with any other result it keeps what it held
    // before.
    body = std::move(*read);
    return Check::Whole;
}

bool TelemetryDataSenderBlockInfo::setData(const Data& data) {
    std::string error;
    // The file is written first, so a failed rewrite leaves the recorded size and date as they
    // were.
    if (!platform::AtomicFile::write(path(), data, &error)) {
        TelemetryUtil::log("Telemetry: cannot write the block %s: %s", _identifier.c_str(), error.c_str());
        return false;
    }
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path());
    _dataSize = static_cast<std::int32_t>(
        std::min<std::size_t>(data.size(), std::numeric_limits<std::int32_t>::max()));
    _creationDate = TelemetryProtocolData::now();
    return true;
}

void TelemetryDataSenderBlockInfo::deletePersistentData() const {
    std::error_code ignored;
    // The error code overload does not throw, so a file that is already gone or cannot be removed
    // does not stop a caller that is deleting several blocks.
    std::filesystem::remove(path(), ignored);
}

std::string TelemetryDataSenderBlockInfo::description() const {
    return "Block [" + _identifier + ", " +
           (_creationDate ? std::to_string(TelemetryProtocolData::secondsSince1970(*_creationDate))
                          : "(null)") +
           "]";
}

void TelemetryDataSenderBlockInfo::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString("identifier", _identifier);
    coder.encodeInt("dataSize", _dataSize);
    TelemetryUtil::encodeDate(coder, "creationDate", _creationDate);
}

RefPtr<TelemetryDataSenderBlockInfo>
TelemetryDataSenderBlockInfo::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto block = RefPtr<TelemetryDataSenderBlockInfo>::make();
    block->_identifier = coder.decodeString("identifier");
    // The identifier names a file to read and delete: anything but a block's own name is refused.
    if (!isBlockIdentifier(block->_identifier))
        return nullptr;
    // Size and date are taken as archived, without a look at the file. A block whose file has
    // vanished is therefore still decoded, and checkedData later reports it as Missing.
    block->_dataSize = coder.decodeInt32("dataSize");
    block->_creationDate = TelemetryUtil::decodeDate(coder, "creationDate");
    return block;
}
