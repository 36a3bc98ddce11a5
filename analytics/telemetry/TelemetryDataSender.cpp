/*
 * Stores each upload body as a block in an index, posts it, and drops the block once the server
 * has accepted it; a failed or cancelled request leaves the block listed for
 * retransmitNotSentBlocks. The block's identifier travels as the task's tag, which ties a reply to
 * its stored data and keeps a running block from being sent twice. One shared sender is published
 * under a class lock and then set up on its queue, which creates the index the other methods rely
 * on. An accepted reply can carry cookies, which are parsed into the global settings.
 */
#include "analytics/telemetry/TelemetryDataSender.h"

#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryMalformedData.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/PlistFile.h"

#include <mutex>
#include <set>

namespace {

// Guards the slot in sharedSender(), and is held just long enough to read or change it.
std::mutex& classLock() {
    static std::mutex lock;
    return lock;
}

RefPtr<TelemetryDataSender>& sharedSender() {
    static RefPtr<TelemetryDataSender> sender;
    return sender;
}

// `length` bytes at `offset`, or the wire format's exception when they are not all there.
TelemetryProtocolData::Bytes slice(TelemetryProtocolData::Bytes data, std::int64_t offset,
                                   std::int64_t length) {
    // The offset is checked against the size first, so the subtraction cannot go negative and
    // offset + length is never formed, which could overflow. With 10 bytes, offset 8 and length 3,
    // 3 > 2 throws; length 2 passes, and so does offset 10 with length 0.
    if (offset < 0 || length < 0 || offset > static_cast<std::int64_t>(data.size()) ||
        length > static_cast<std::int64_t>(data.size()) - offset)
        throw TelemetryMalformedData(
            "TelemetryDataSender::parseCookies: data len=" + std::to_string(data.size()) +
            ", ix=" + std::to_string(offset) + ", length=" + std::to_string(length));
    return data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

} // namespace

RefPtr<TelemetryDataSender>
TelemetryDataSender::setupInstanceWithQueue(std::shared_ptr<platform::DispatchQueue> queue) {
    RefPtr<TelemetryDataSender> sender;
    {
        std::lock_guard lock(classLock());
        // A later call gets the existing sender; its queue argument is ignored and setup does not
        // run again.
        if (sharedSender())
            return sharedSender();
        sharedSender() = RefPtr<TelemetryDataSender>::make(queue);
        sender = sharedSender();
    }
    // Runs after the lock is released: work on the queue that asks for instance() would otherwise
    // wait for this thread while this thread waits for the queue.
    queue->sync([&] { sender->setup(); });
    return sender;
}

RefPtr<TelemetryDataSender> TelemetryDataSender::instance() {
    std::lock_guard lock(classLock());
    return sharedSender();
}

void TelemetryDataSender::cleanup() {
    RefPtr<TelemetryDataSender> sender;
    {
        std::lock_guard lock(classLock());
        // The slot is emptied under the lock, while the local reference keeps the sender alive
        // until its tasks have been cancelled on its queue.
        sender = std::move(sharedSender());
    }
    if (sender)
        sender->queue()->sync([&] { sender->cancelTasks(); });
}

std::optional<std::string> TelemetryDataSender::dataKey() {
    const std::optional<std::string> apiKey = TelemetryGlobalVariableStorage::sharedInstance()->apiKey();
    if (!apiKey)
        return std::nullopt;
    // Without an API key there is no data key, and then nothing is stored, removed or
    // retransmitted.
    return dataKeyFor(*apiKey);
}

// Joins the hash of the API key and the agent version, so a hash of 123 and a version of 7 would
// give "Data_123_7". Blocks are filed under this key in the index.
std::string TelemetryDataSender::dataKeyFor(std::string_view apiKey) {
    return "Data_" + std::to_string(TelemetryUtil::stringHash(apiKey)) + "_" +
           std::to_string(TelemetryGlobalVariableStorage::kAgentVersion);
}

TelemetryDataSender::TelemetryDataSender(std::shared_ptr<platform::DispatchQueue> queue)
    : TelemetryDataSenderBase(std::move(queue)) {}

void TelemetryDataSender::setup() {
    // What a writer killed at its rename left in the kit's folder.
    platform::AtomicFile::removeStaleTemporariesIn(TelemetryUtil::filePathDirectory(), "analytics folder");
    // The index must exist before the retransmission below, which walks its blocks.
    _dataIndex = TelemetryDataSenderIndex::instantiatedIndex(dataKey());
    _dataIndex->setupForCurrentDataKey(dataKey());
    retransmitNotSentBlocks();
}

bool TelemetryDataSender::sendSessionsData(const Data& body) {
    // Stored before it is sent, so a failed request or an ended process does not lose the body.
    // True from this method means stored, not delivered.
    const std::optional<std::string> identifier = storeData(body);
    if (!identifier)
        return false;
    // With no free place among the running tasks the block simply waits in the index for a later
    // retransmission.
    if (hasOngoingTasksWindow())
        sendData(body, *identifier);
    // Nothing went out and nothing runs (no endpoint): the store is trimmed now, not after a request.
    if (runningTaskCount() == 0)
        didCompleteAllTasks();
    return true;
}

std::optional<std::string> TelemetryDataSender::storeData(const Data& body) {
    const std::optional<std::string> key = dataKey();
    if (!key)
        return std::nullopt;
    RefPtr<TelemetryDataSenderBlockInfo> block = TelemetryDataSenderBlockInfo::initWithData(body);
    if (!block)
        return std::nullopt;
    _dataIndex->addBlockInfo(block, *key);
    if (!_dataIndex->saveState()) {
        // An index that does not list the block would never send it: it is not stored.
        _dataIndex->removeBlockInfoWithIdentifier(block->identifier(), *key);
        return std::nullopt;
    }
    return block->identifier();
}

void TelemetryDataSender::removeStoredDataWithIdentifier(const std::string& identifier) {
    const std::optional<std::string> key = dataKey();
    // The index is written again only when a block was really removed.
    if (key && _dataIndex->removeBlockInfoWithIdentifier(identifier, *key))
        _dataIndex->saveState();
}

void TelemetryDataSender::sendData(const std::optional<Data>& body, const std::string& identifier) {
    if (!body)
        return;
    const std::optional<std::string> url = TelemetryNetworkUtil::serverURL();
    if (!url) {
        TelemetryNetworkUtil::isNetworkLikelyNotReachable(); // says once why nothing goes out
        return;
    }
    RefPtr<TelemetryHttpAsyncTask> task =
        TelemetryHttpAsyncTask::sendMethod("POST", *url, *body, {{"content-type", kContentType}},
                                           RefPtr<TelemetryHttpTaskDelegate>(this), false);
    // The tag and the registration come before the start: the completion callbacks find the block
    // by the tag and unregister the task, and the running tasks are what the window check and the
    // retransmission look at.
    task->setTag(identifier);
    registerNewTask(task);
    task->startInRunLoop(queue());
}

void TelemetryDataSender::retransmitNotSentBlocks() {
    const std::optional<std::string> key = dataKey();
    if (!key || !hasOngoingTasksWindow())
        return;
    // Identifiers already on their way; without this set a block whose request is still running
    // would be posted a second time.
    std::set<std::string, std::less<>> sending;
    for (const auto& task : runningTasks())
        if (!task->tag().empty())
            sending.insert(task->tag());
    // Blocks to drop are collected first and removed after the loop, so the index is not changed
    // while its blocks are being walked.
    std::vector<std::string> missing;
    std::vector<std::pair<RefPtr<TelemetryDataSenderBlockInfo>, std::string>> damaged;
    try {
        for (const auto& block : _dataIndex->notSentBlocksForDataKey(*key)) {
            if (sending.contains(block->identifier()))
                continue;
            // Checked again for each block, because every sendData that starts a task can use up
            // the last free place.
            if (!hasOngoingTasksWindow())
                break;
            Data body;
            std::string why;
            switch (block->checkedData(body, &why)) {
            case TelemetryDataSenderBlockInfo::Check::Whole:
                sendData(body, block->identifier());
                break;
            case TelemetryDataSenderBlockInfo::Check::Missing:
                missing.push_back(block->identifier());
                break;
            case TelemetryDataSenderBlockInfo::Check::Damaged:
                damaged.emplace_back(block, why);
                break;
            case TelemetryDataSenderBlockInfo::Check::Unreadable:
                // A failed read is no damage: the block stays listed, for the next try. Every upload round
                // tries it again; the warning comes once for the file.
                if (_unreadableWarned.insert(block->identifier()).second)
                    platform::Log::warning("analytics upload block: %s; kept for the next try", why.c_str());
                break;
            }
        }
    } catch (const std::exception& exception) {
        // An exception ends the walk, but the missing and damaged blocks found so far are still
        // taken out below.
        TelemetryUtil::handleException(exception);
    }
    // A block whose file is gone can never be sent: it leaves the index instead of waiting for ever.
    for (const std::string& identifier : missing) {
        TelemetryUtil::log("Telemetry: the block %s is missing on disk", identifier.c_str());
        _dataIndex->removeBlockInfoWithIdentifier(identifier, *key);
    }
    // The service would refuse a damaged one, and it would then be deleted: it is kept aside, out of the
    // index, and never sent. One that cannot be moved stays where it is, unlisted.
    for (const auto& [block, why] : damaged) {
        platform::PlistFile::setAside(block->path(), "analytics upload block", why, "not sent");
        _dataIndex->removeBlockInfoWithIdentifier(block->identifier(), *key, false);
    }
    if (!missing.empty() || !damaged.empty())
        _dataIndex->saveState();
}

// Reads the stored bodies back and gathers the start times of their sessions. Blocks holding
// sessions that start at 100 and 200, and at 200 and 300, give {100, 200, 300}. A block without
// data, or with a body the reader refuses, adds nothing.
std::set<std::int64_t> TelemetryDataSender::storedSessionStarts() const {
    std::set<std::int64_t> starts;
    const std::optional<std::string> key = dataKey();
    if (!key)
        return starts;
    for (const auto& block : _dataIndex->notSentBlocksForDataKey(*key)) {
        const std::optional<Data> body = block->data();
        const std::optional<TelemetryBodyReader::Body> read =
            body ? TelemetryBodyReader::read(*body) : std::nullopt;
        if (read)
            for (const TelemetryBodyReader::Session& session : read->sessions)
                starts.insert(session.start);
    }
    return starts;
}

void TelemetryDataSender::didCompleteAllTasks() {
    if (const std::optional<std::string> key = dataKey())
        _dataIndex->discardOutdatedBlocksForDataKey(*key);
}

void TelemetryDataSender::requestSuccessful(const RefPtr<TelemetryHttpAsyncTask>& task,
                                            const RefPtr<TelemetryHTTPResponse>& response) {
    // After cancellation a late reply is ignored, so its block is not removed here.
    if (!_cancelled)
        requestSuccessComplete(task, response);
}

void TelemetryDataSender::requestSuccessComplete(const RefPtr<TelemetryHttpAsyncTask>& task,
                                                 const RefPtr<TelemetryHTTPResponse>& response) {
    TelemetryUtil::log("TelemetrySession: async http response code: %d, id [%s]", response->statusCode(),
                       task->tag().c_str());
    try {
        // The block goes before the reply is parsed: the server has accepted the body, and a
        // malformed reply must not cause it to be sent again.
        _dataIndex->setSentReportSuccessfully(true);
        removeStoredDataWithIdentifier(task->tag());
        parseResponse(response->body());
    } catch (const std::exception& exception) {
        TelemetryUtil::log("Failed to parse response with exception %s: %s",
                           TelemetryUtil::exceptionName(exception).c_str(), exception.what());
    }
    // Outside the try, so the task is also unregistered when the reply could not be parsed.
    unregisterTask(task, true);
}

void TelemetryDataSender::requestDidFail(const RefPtr<TelemetryHttpAsyncTask>& task,
                                         const RefPtr<TelemetryHTTPResponse>& response) {
    if (_cancelled)
        return;
    TelemetryUtil::log("TelemetrySession: Could not connect to server: %s",
                       response->error() ? response->error()->description.c_str() : "(null)");
    // The stored block is left alone, which is what makes a later retry possible.
    unregisterTask(task, false);
}

void TelemetryDataSender::requestDidCancel(const RefPtr<TelemetryHttpAsyncTask>& task,
                                           const RefPtr<TelemetryHTTPResponse>&) {
    if (!_cancelled)
        unregisterTask(task, false);
}

// Walks the reply in order: an int16 chunk type, an int32, an int16, the cookies and a closing
// int16. The shortest reply with a body is therefore 12 bytes, 2 + 4 + 2 + 2 + 2, with a cookie
// count of 0. An empty body is accepted too and clears the persistent cookies.
void TelemetryDataSender::parseResponse(Bytes body) {
    const RefPtr<TelemetryGlobalVariableStorage> settings = TelemetryGlobalVariableStorage::sharedInstance();
    if (body.empty()) {
        settings->editPersistentCookiesMap([](TelemetryGlobalVariableStorage::CookiesMap& cookies) {
            cookies.clear();
            return true;
        });
        return;
    }
    const std::int16_t chunkType = TelemetryProtocolData::getInt16FromData(body, 0);
    TelemetryProtocolData::getInt32FromData(body, 2);
    if (chunkType != kReplyChunkType) {
        // The mask undoes the sign extension of the int16: a type of -1 is shown as ffff, not
        // ffffffff.
        TelemetryUtil::log("%s: Got unexpected chunk typd %x", "parseResponse",
                           static_cast<unsigned>(chunkType) & 0xFFFF);
        throw TelemetryMalformedData("TelemetryDataSender::parseResponse: chunk type " +
                                     std::to_string(static_cast<unsigned>(chunkType) & 0xFFFF));
    }
    const Bytes rest = slice(body, 6, static_cast<std::int64_t>(body.size()) - 6);
    TelemetryProtocolData::getInt16FromData(rest, 0);
    // parseCookies counts from byte 2 of `rest`, hence the 2 added to `end` below.
    const std::int64_t end = parseCookies(slice(rest, 2, static_cast<std::int64_t>(rest.size()) - 2));
    // The value after the cookies closes the reply: without it the reply is not whole and nothing is saved.
    TelemetryProtocolData::getInt16FromData(rest, 2 + end);
    settings->savePersistentGlobalsToDisk();
}

// Returns how many bytes the cookie list took, its count included. One cookie with a 2-byte key
// and a 3-byte value moves the offset from 2 to 6 and then to 11.
std::int64_t TelemetryDataSender::parseCookies(Bytes data) {
    const std::int16_t count = TelemetryProtocolData::getInt16FromData(data, 0);
    // The count is signed: zero or a negative value means no cookies, and just its own two bytes
    // are used.
    if (count < 1)
        return 2;
    std::int64_t offset = 2;
    int read = 0;
    // Data that ends exactly between two cookies stops the loop and is logged below; a key or
    // value cut short makes slice throw instead.
    while (offset < static_cast<std::int64_t>(data.size()) && read < count) {
        // Lengths are taken as unsigned, so the bits of -2 mean 65534 bytes and not a negative
        // length.
        const auto keyLength =
            static_cast<std::uint16_t>(TelemetryProtocolData::getInt16FromData(data, offset));
        const Bytes key = slice(data, offset + 2, keyLength);
        offset += 2 + keyLength;
        const auto valueLength =
            static_cast<std::uint16_t>(TelemetryProtocolData::getInt16FromData(data, offset));
        const Bytes value = slice(data, offset + 2, valueLength);
        offset += 2 + valueLength;
        // The value is passed first and the key second. Each cookie is applied as soon as it is
        // read, before the rest of the list is checked.
        TelemetryUtil::updateIfChangedCookieValue(value, key);
        ++read;
    }
    if (read < count)
        TelemetryUtil::log("%s: Unable to read all cookies from response, number read %d", "parseCookies",
                           read);
    return offset;
}
