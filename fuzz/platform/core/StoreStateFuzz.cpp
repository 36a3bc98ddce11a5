// Reads arbitrary bytes as the store's "store.plist": whatever the reader accepts must write back to the
// same state, so a file the store accepted once is accepted again at the next start. A start on such a file
// then delivers each unfinished transaction once, decides each one left purchasing once (a purchase, with
// purchases succeeding and no catalogue to say otherwise) and writes that to the file.
#include "FuzzSaveFiles.h"
#include "FuzzStateRoundTrip.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/PaymentQueue.h"

#include <map>

namespace {

using platform::PaymentQueue;
using platform::PaymentTransaction;

void startOn(std::span<const std::uint8_t> bytes, const PaymentQueue::StoredState& before) {
    static FuzzFolder folder;
    const std::string path = folder.fileWith("store.plist", bytes);
    std::map<std::string, int> heard;
    {
        PaymentQueue queue(path, path + ".no-catalogue");
        auto subscription =
            queue.addTransactionObserver([&](PaymentQueue&, const PaymentQueue::Transactions& all) {
                for (const auto& transaction : all)
                    if (transaction->state() == PaymentTransaction::Purchasing ||
                        ++heard[transaction->transactionIdentifier()] > 1)
                        std::abort();
            });
        platform::DispatchQueue::main().drain();
    }
    platform::PropertyValue::Dictionary content;
    if (platform::PlistFile::load(path, content, "fuzz").load != platform::PlistFile::Load::Loaded)
        std::abort();
    const auto after = PaymentQueue::parseState(content, nullptr);
    if (!after || after->pending.size() != before.pending.size() || heard.size() != before.pending.size())
        std::abort();
    std::vector<PaymentQueue::Record> history = before.history;
    for (std::size_t i = 0; i < before.pending.size(); ++i) {
        PaymentQueue::Record expected = before.pending[i];
        if (expected.state == PaymentTransaction::Purchasing) {
            expected.state = PaymentTransaction::Purchased;
            history.push_back({expected.transactionIdentifier,
                               expected.productIdentifier,
                               PaymentTransaction::Purchased,
                               PaymentTransaction::kErrorUnknown,
                               {},
                               {}});
        }
        if (after->pending[i] != expected)
            std::abort();
    }
    if (after->history != history)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzStateRoundTrip<PaymentQueue>(data, size);
    const auto content = platform::PlistFile::parse(std::span(data, size), nullptr);
    if (const auto state = content ? PaymentQueue::parseState(*content, nullptr) : std::nullopt)
        startOn(std::span(data, size), *state);
    return 0;
}
