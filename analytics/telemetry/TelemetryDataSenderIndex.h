#pragma once

#include "analytics/telemetry/TelemetryDataSenderBlockInfo.h"

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// The list of stored upload blocks not yet accepted by the service, per data key (API key and agent
// version), oldest first, and whether any upload was ever accepted; kept as the keyed archive
// "TelemetrySenderIndex.info" in the storage folder. Used on the analytics queue only.
class TelemetryDataSenderIndex : public Ref {
public:
    using Blocks = std::vector<RefPtr<TelemetryDataSenderBlockInfo>>;

    static constexpr const char* kClassName = "TelemetryDataSenderIndex";
    static constexpr const char* kFileName = "TelemetrySenderIndex.info";
    // The newest this many blocks of a key always survive a trim.
    static constexpr std::size_t kMaxBlocks = 50;

    static void registerForCoding();
    static std::string filePath();

    // The index on disk, or a new one when there is none or it is damaged (then deleted); under `dataKey`
    // it lists too the block files of the storage folder that it does not (see adoptStoredBlocks).
    static RefPtr<TelemetryDataSenderIndex> instantiatedIndex(const std::optional<std::string>& dataKey = {});
    // Lists under the key the folder's block files that this index lists under no key, oldest first by
    // their time, trims the key to kMaxBlocks and saves; how many it took.
    std::size_t adoptStoredBlocks(const std::string& dataKey);
    bool saveState();

    void addBlockInfo(const RefPtr<TelemetryDataSenderBlockInfo>& block, const std::string& dataKey);
    // The block of that identifier leaves the key's list and its file is deleted (unless `deletingItsFile`
    // is false: a damaged one is kept aside); false when it was not listed.
    bool removeBlockInfoWithIdentifier(const std::string& identifier, const std::string& dataKey,
                                       bool deletingItsFile = true);
    // Deletes the blocks of every other key; then trims the current key and saves when any key went.
    void setupForCurrentDataKey(const std::optional<std::string>& dataKey);
    // Deletes the oldest blocks beyond kMaxBlocks and saves; whether anything went.
    bool discardOutdatedBlocksForDataKey(const std::string& dataKey);
    Blocks notSentBlocksForDataKey(const std::string& dataKey) const;

    bool sentReportSuccessfully() const { return _sentReportSuccessfully; }
    void setSentReportSuccessfully(bool sent) { _sentReportSuccessfully = sent; }
    const std::map<std::string, Blocks, std::less<>>& index() const { return _index; }

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    static RefPtr<TelemetryDataSenderIndex> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::map<std::string, Blocks, std::less<>> _index;
    bool _sentReportSuccessfully = false;
};
