// Feeds arbitrary bytes to the unarchiver with a registered class that reads every kind of key, as save
// data from disk or the cloud copy would reach it.
#include "platform/CoderRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>

namespace {

class Record : public Ref {
public:
    void encodeWithCoder(platform::KeyedArchiver&) const {}
    static RefPtr<Record> initWithCoder(platform::KeyedUnarchiver& coder) {
        auto record = RefPtr<Record>::make();
        coder.decodeBool("flag");
        coder.decodeInt32("count");
        coder.decodeFloat("time");
        coder.decodeString("name");
        coder.decodeData("blob");
        record->next = coder.decodeObject<Record>("next");
        record->extra = coder.decode("extra");
        return record;
    }
    RefPtr<Record> next;
    platform::PropertyValue extra;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        platform::CoderRegistry::add<Record>("Record");
        return true;
    }();
    (void)ready;
    platform::KeyedUnarchiver::unarchive(std::span(data, size));
    return 0;
}
