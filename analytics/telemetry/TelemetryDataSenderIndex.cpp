/*
 * Keeps the list of waiting block files for each data key and mirrors it in one archive file.
 * Loading takes the archived index, or an empty one, and then adopts the block files that no key
 * lists. Trimming deletes from the front, so the lists have to stay oldest first. Adding or
 * removing a block and setting the success flag change memory only, and the caller has to call
 * saveState; adopting, trimming and dropping other keys save by themselves when they changed
 * something.
 */
#include "analytics/telemetry/TelemetryDataSenderIndex.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

using platform::PropertyValue;

void TelemetryDataSenderIndex::registerForCoding() {
    static std::once_flag once;
    std::call_once(once, [] { platform::CoderRegistry::add<TelemetryDataSenderIndex>(kClassName); });
    // The archive of an index contains block objects, so their class has to be registered before
    // an index is read or written.
    TelemetryDataSenderBlockInfo::registerForCoding();
}

std::string TelemetryDataSenderIndex::filePath() {
    return TelemetryUtil::filePathDirectory() + "/" + kFileName;
}

RefPtr<TelemetryDataSenderIndex>
TelemetryDataSenderIndex::instantiatedIndex(const std::optional<std::string>& dataKey) {
    registerForCoding();
    const PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(filePath());
    // Null when the archive gave no index object, and an empty index is made instead. The pointer
    // is a bare one into what `stored` holds, so the RefPtr is taken while `stored` is still
    // alive.
    auto* read = stored.objectAs<TelemetryDataSenderIndex>();
    RefPtr<TelemetryDataSenderIndex> index =
        read ? RefPtr<TelemetryDataSenderIndex>(read) : RefPtr<TelemetryDataSenderIndex>::make();
    // The blocks an index does not list would otherwise be neither sent nor ever deleted: those of a lost
    // index, and the one a run killed between writing a block and saving the index left.
    if (dataKey)
        index->adoptStoredBlocks(*dataKey);
    return index;
}

std::size_t TelemetryDataSenderIndex::adoptStoredBlocks(const std::string& dataKey) {
    std::set<std::string, std::less<>> listed;
    // The names are gathered over all keys, not just this one: a file listed under another key
    // must not be adopted here, or two entries would share one file and it would go out under the
    // wrong key.
    for (const auto& [key, blocks] : _index)
        for (const auto& block : blocks)
            listed.insert(block->identifier());
    Blocks found;
    // With the error code overloads a missing folder or a failed step ends the walk without
    // throwing, and what was found up to then is still adopted.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(TelemetryUtil::filePathDirectory(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // This also passes over the index's own file, whose name has 25 characters and not 36.
        if (!TelemetryDataSenderBlockInfo::isBlockIdentifier(name) || listed.contains(name))
            continue;
        if (RefPtr<TelemetryDataSenderBlockInfo> block =
                TelemetryDataSenderBlockInfo::initWithStoredFile(name))
            found.push_back(std::move(block));
    }
    if (found.empty())
        return 0;
    // A folder is walked in no particular order; the identifier breaks ties between equal dates,
    // so the result is the same on each run.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(a->creationDate(), a->identifier()) < std::pair(b->creationDate(), b->identifier());
    });
    Blocks& blocks = _index[dataKey];
    blocks.insert(blocks.end(), found.begin(), found.end());
    // Merges the adopted blocks by date: listed 10 and 30 with an adopted 20 become 10, 20, 30.
    // Equal dates keep the listed block first, and a block without a date sorts before all dated
    // ones, so it is trimmed first.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto& a, const auto& b) { return a->creationDate() < b->creationDate(); });
    TelemetryUtil::log("Telemetry: the upload index lists again %lu stored block(s)",
                       static_cast<unsigned long>(found.size()));
    // A trim has already saved the index, so it is saved here only when nothing was trimmed.
    if (!discardOutdatedBlocksForDataKey(dataKey))
        saveState();
    // Counts blocks the trim has just deleted too: 48 listed and 5 found make 53, three go, and
    // the result is still 5.
    return found.size();
}

bool TelemetryDataSenderIndex::saveState() {
    return TelemetryUtil::archiveRootObject(PropertyValue(this), filePath());
}

void TelemetryDataSenderIndex::addBlockInfo(const RefPtr<TelemetryDataSenderBlockInfo>& block,
                                            const std::string& dataKey) {
    // A null block is ignored and creates no entry for the key. Others go to the end, which keeps
    // the list oldest first for a block that was just written.
    if (block)
        _index[dataKey].push_back(block);
}

bool TelemetryDataSenderIndex::removeBlockInfoWithIdentifier(const std::string& identifier,
                                                             const std::string& dataKey,
                                                             bool deletingItsFile) {
    const auto entry = _index.find(dataKey);
    if (entry == _index.end())
        return false;
    Blocks& blocks = entry->second;
    const auto block = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const auto& b) { return b->identifier() == identifier; });
    if (block == blocks.end())
        return false;
    if (deletingItsFile)
        (*block)->deletePersistentData();
    // The key keeps its entry even when its last block goes. The file had to be deleted before
    // this, while the list still held the block.
    blocks.erase(block);
    return true;
}

void TelemetryDataSenderIndex::setupForCurrentDataKey(const std::optional<std::string>& dataKey) {
    if (!dataKey)
        return;
    bool removed = false;
    for (auto entry = _index.begin(); entry != _index.end();) {
        if (entry->first == *dataKey) {
            ++entry;
            continue;
        }
        // The files have to go along with the entry: left in the folder, they would be adopted
        // under the current key at the next load.
        for (const auto& block : entry->second)
            block->deletePersistentData();
        // erase returns the following entry, so only the branch that keeps an entry advances the
        // iterator.
        entry = _index.erase(entry);
        removed = true;
    }
    if (removed && !discardOutdatedBlocksForDataKey(*dataKey))
        saveState();
}

bool TelemetryDataSenderIndex::discardOutdatedBlocksForDataKey(const std::string& dataKey) {
    const auto entry = _index.find(dataKey);
    if (dataKey.empty() || entry == _index.end() || entry->second.size() <= kMaxBlocks)
        return false;
    Blocks& blocks = entry->second;
    // With 53 blocks the excess is 3: the files of blocks 0 to 2 are deleted and the newest 50
    // stay.
    const std::size_t excess = blocks.size() - kMaxBlocks;
    for (std::size_t i = 0; i < excess; ++i)
        blocks[i]->deletePersistentData();
    blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(excess));
    // If the process ends before this save, the archive still lists blocks without a file, which
    // checkedData reports as Missing.
    saveState();
    return true;
}

TelemetryDataSenderIndex::Blocks
TelemetryDataSenderIndex::notSentBlocksForDataKey(const std::string& dataKey) const {
    const auto entry = _index.find(dataKey);
    // Returns a copy, so a caller can remove blocks from the index while walking the result; the
    // references keep the block objects alive.
    return entry == _index.end() ? Blocks{} : entry->second;
}

void TelemetryDataSenderIndex::encodeWithCoder(platform::KeyedArchiver& coder) const {
    PropertyValue::Dictionary index;
    for (const auto& [key, blocks] : _index) {
        PropertyValue::Array items;
        for (const auto& block : blocks)
            items.emplace_back(block.get());
        index[key] = std::move(items);
    }
    coder.encode("index", PropertyValue(std::move(index)));
    coder.encodeBool("TelemetrySentReportSuccessfulKey", _sentReportSuccessfully);
}

RefPtr<TelemetryDataSenderIndex> TelemetryDataSenderIndex::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto result = RefPtr<TelemetryDataSenderIndex>::make();
    const PropertyValue index = coder.decode("index");
    if (const PropertyValue::Dictionary* keys = index.dictionary()) {
        for (const auto& [key, blocks] : *keys) {
            const PropertyValue::Array* items = blocks.array();
            // Decoding is lenient: a key whose value is no array, or an item that is no block, is
            // left out and the rest of the index is kept.
            if (!items)
                continue;
            Blocks& list = result->_index[key];
            for (const PropertyValue& item : *items)
                if (auto* block = item.objectAs<TelemetryDataSenderBlockInfo>())
                    list.emplace_back(block);
        }
    }
    result->_sentReportSuccessfully = coder.decodeBool("TelemetrySentReportSuccessfulKey");
    return result;
}
