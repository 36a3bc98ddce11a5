#pragma once

#include "analytics/telemetry/TelemetryDataSenderBase.h"
#include "analytics/telemetry/TelemetryDataSenderIndex.h"
#include "analytics/telemetry/TelemetryProtocolData.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

// The analytics upload queue, one per process: every upload body is stored as a block file first and only
// then POSTed to the service ("/aas.do", application/octet-stream), at most nine at once. A block the
// service accepted is deleted and the service's reply read for its cookies; whatever is left goes out again
// after a success or when the network comes back; the newest 50 blocks of the current API key survive.
// Every operation runs on the analytics queue.
//
//     TelemetryDataSender::setupInstanceWithQueue(analyticsQueue);
//     analyticsQueue->async([body] {
//         if (!TelemetryDataSender::instance()->sendSessionsData(body)) ... // not stored: keep the sessions
//     });
class TelemetryDataSender : public TelemetryDataSenderBase {
public:
    using Data = TelemetryProtocolData::Data;
    using Bytes = TelemetryProtocolData::Bytes;

    static constexpr std::int16_t kReplyChunkType = 0x011E;
    static constexpr const char* kContentType = "application/octet-stream";

    // Makes the sender once, on the queue: it loads the index, drops other keys' blocks and sends what is
    // stored.
    static RefPtr<TelemetryDataSender> setupInstanceWithQueue(std::shared_ptr<platform::DispatchQueue> queue);
    static RefPtr<TelemetryDataSender> instance();
    // Cancels the running requests and lets the sender go.
    static void cleanup();
    // "Data_<unsigned hash of the API key>_139"; none without an API key.
    static std::optional<std::string> dataKey();
    static std::string dataKeyFor(std::string_view apiKey);

    explicit TelemetryDataSender(std::shared_ptr<platform::DispatchQueue> queue);

    // Stores the body and sends it when fewer than nine requests run. YES when the body is on disk (sent
    // or not); NO when it could not be stored, so that the caller keeps what it was made from.
    bool sendSessionsData(const Data& body);
    std::optional<std::string> storeData(const Data& body);
    void removeStoredDataWithIdentifier(const std::string& identifier);
    // POSTs the block; nothing without an endpoint.
    void sendData(const std::optional<Data>& body, const std::string& identifier);
    void retransmitNotSentBlocks() override;
    void didCompleteAllTasks() override;
    bool everSentReportSuccessfully() const { return _dataIndex->sentReportSuccessfully(); }
    // The starts (milliseconds since 1970) of the sessions in the bodies stored for the current key and not
    // yet accepted: a record of one of them is on its way already.
    std::set<std::int64_t> storedSessionStarts() const;

    // Reads the service's reply: its cookies go into the settings' cookie map, and the settings are saved
    // once the whole reply was read. An empty reply clears the cookies. Throws TelemetryMalformedData on a
    // reply that is not whole or not of the expected chunk.
    void parseResponse(Bytes body);
    // The cookie count and entries; returns the offset after the last entry read.
    std::int64_t parseCookies(Bytes data);

    void requestSuccessful(const RefPtr<TelemetryHttpAsyncTask>& task,
                           const RefPtr<TelemetryHTTPResponse>& response) override;
    void requestDidFail(const RefPtr<TelemetryHttpAsyncTask>& task,
                        const RefPtr<TelemetryHTTPResponse>& response) override;
    void requestDidCancel(const RefPtr<TelemetryHttpAsyncTask>& task,
                          const RefPtr<TelemetryHTTPResponse>& response) override;
    void requestSuccessComplete(const RefPtr<TelemetryHttpAsyncTask>& task,
                                const RefPtr<TelemetryHTTPResponse>& response);

    const RefPtr<TelemetryDataSenderIndex>& dataIndex() const { return _dataIndex; }

private:
    void setup();

    RefPtr<TelemetryDataSenderIndex> _dataIndex;
    // The blocks whose file could not be read and was said so, once each in this run.
    std::set<std::string, std::less<>> _unreadableWarned;
};
