// Feeds arbitrary bytes to the unarchiver with a registered class that reads every kind of key, as save
// data from disk or the cloud copy would reach it. Whatever decodes must archive again (the class writes
// back what it read) and decode to the same, so that a record read once never stops the saves after it.
#include "FuzzSaveFiles.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

class Record : public Ref {
public:
    void encodeWithCoder(platform::KeyedArchiver& coder) const {
        coder.encodeBool("flag", flag);
        coder.encodeInt("count", count);
        coder.encodeFloat("time", time);
        coder.encodeString("name", name);
        coder.encodeData("blob", blob);
        coder.encodeObject("next", next.get());
        coder.encode("extra", extra);
    }
    static RefPtr<Record> initWithCoder(platform::KeyedUnarchiver& coder) {
        auto record = RefPtr<Record>::make();
        record->flag = coder.decodeBool("flag");
        record->count = coder.decodeInt32("count");
        record->time = coder.decodeFloat("time");
        record->name = coder.decodeString("name");
        record->blob = coder.decodeData("blob");
        record->next = coder.decodeObject<Record>("next");
        record->extra = coder.decode("extra");
        return record;
    }
    bool flag = false;
    std::int32_t count = 0;
    float time = 0;
    std::string name;
    platform::PropertyValue::Data blob;
    RefPtr<Record> next;
    platform::PropertyValue extra;
};

// Records compare by what they hold; a pair met before is taken as the same, so that records shared many
// times over are compared once.
class SameRecords {
public:
    bool operator()(Ref* a, Ref* b) {
        auto* mine = dynamic_cast<Record*>(a);
        auto* theirs = dynamic_cast<Record*>(b);
        if (!mine || !theirs)
            return mine == theirs;
        if (!_seen.emplace(mine, theirs).second)
            return true;
        const bool sameTime =
            (std::isnan(mine->time) && std::isnan(theirs->time)) || mine->time == theirs->time;
        return mine->flag == theirs->flag && mine->count == theirs->count && sameTime &&
               mine->name == theirs->name && mine->blob == theirs->blob &&
               (*this)(mine->next.get(), theirs->next.get()) &&
               sameValue(mine->extra, theirs->extra, std::ref(*this));
    }

private:
    std::set<std::pair<Record*, Record*>> _seen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Log::setLevel(platform::Log::Level::Off);
        platform::CoderRegistry::add<Record>("Record");
        return true;
    }();
    (void)ready;
    const platform::PropertyValue root = platform::KeyedUnarchiver::unarchive(std::span(data, size));
    if (root.isNull())
        return 0;
    const auto bytes = platform::KeyedArchiver::archive(root);
    if (!bytes)
        std::abort();
    const platform::PropertyValue again = platform::KeyedUnarchiver::unarchive(*bytes);
    SameRecords sameRecords;
    if (!sameValue(root, again, std::ref(sameRecords)))
        std::abort();
    return 0;
}
