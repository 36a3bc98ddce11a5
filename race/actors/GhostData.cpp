/*
 * Turns a recorded ghost into stored bytes and back. Writing goes from zipped through archived:
 * the header and samples become temporary coder records in one array, which is archived and then
 * deflated. Reading goes the other way, from unzipped through unarchived, and checks size, element
 * types, boat type and finite numbers before a ghost is returned. Both directions register the
 * record classes before they touch an archive, and both share the size limits of the struct.
 */
#include "race/actors/GhostData.h"

#include "app/settings/NSDataZip.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "race/actors/GhostMetaData.h"

#include <cmath>
#include <mutex>

namespace {

// The rotation is left out because it is a 16-bit integer and cannot hold infinity or NaN.
bool finite(const GhostPosData::Value& v) {
    return std::isfinite(v.posX) && std::isfinite(v.posY) && std::isfinite(v.time);
}

// The shared exit of the readers: it fills the reason if the caller passed a place for it, and
// gives back an empty result.
std::optional<GhostData> refuse(std::string* why, std::string reason) {
    if (why)
        *why = std::move(reason);
    return std::nullopt;
}

} // namespace

void GhostData::registerCoders() {
    // call_once lets ghost queues and the main thread arrive here together: one registers, and the
    // others wait until both classes are in.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::CoderRegistry::add<GhostMetaData>(GhostMetaData::kClassName);
        platform::CoderRegistry::add<GhostPosData>(GhostPosData::kClassName);
    });
}

std::optional<std::vector<std::uint8_t>> GhostData::archived(const GhostData& ghost) {
    // The same bound as on reading: 3600 samples and the header make 3601 elements, which
    // unarchived still accepts, while 3601 samples are refused here.
    if (ghost.samples.size() > kMaxSamples)
        return std::nullopt;
    registerCoders();
    // The records live only while the archive is written, in a pool of their own on the calling thread.
    AutoreleasePool pool;
    platform::PropertyValue::Array items;
    items.reserve(ghost.samples.size() + 1);
    auto header = RefPtr<GhostMetaData>::make();
    (void)header->initWith(ghost.rozaType);
    // The header must go in first, since unarchived takes element 0 for it and everything after
    // for samples.
    items.emplace_back(RefPtr<Ref>(header.get()));
    for (const GhostPosData::Value& v : ghost.samples) {
        auto sample = RefPtr<GhostPosData>::make();
        sample->setData(v.posX, v.posY, v.rotation, v.time);
        items.emplace_back(RefPtr<Ref>(sample.get()));
    }
    return platform::KeyedArchiver::archive(platform::PropertyValue(std::move(items)));
}

std::optional<std::vector<std::uint8_t>> GhostData::zipped(const GhostData& ghost) {
    const std::optional<std::vector<std::uint8_t>> archive = archived(ghost);
    if (!archive)
        return std::nullopt;
    return NSDataZip::zlibDeflate(*archive);
}

std::optional<GhostData> GhostData::unarchived(std::span<const std::uint8_t> archive, std::string* why) {
    registerCoders();
    // The decoded records are autoreleased into this pool. The returned ghost holds copies of
    // their plain values, so it outlives them.
    AutoreleasePool pool;
    std::string error;
    const platform::PropertyValue root = platform::KeyedUnarchiver::unarchive(archive, &error);
    const platform::PropertyValue::Array* items = root.array();
    // A filled error means that the bytes could not be read as an archive; an empty one means that
    // they were read but the root is something other than an array.
    if (!items)
        return refuse(why, error.empty() ? "the archive holds no array" : "not an archive: " + error);
    if (items->empty())
        return refuse(why, "the array is empty");
    if (items->size() > kMaxElements)
        return refuse(why, "the array holds " + std::to_string(items->size()) + " elements, more than " +
                               std::to_string(kMaxElements));
    const GhostMetaData* header = (*items)[0].objectAs<GhostMetaData>();
    if (!header)
        return refuse(why, "element 0 is no header");
    // Valid types are 0 to 51; the header decodes whatever integer was stored, so the range is
    // enforced here.
    if (header->rozaType() < 0 || header->rozaType() >= kRozaTypeCount)
        return refuse(why, "the header's boat type " + std::to_string(header->rozaType()) + " is no boat");
    GhostData ghost;
    ghost.rozaType = header->rozaType();
    ghost.samples.reserve(items->size() - 1);
    // Starts past the header, so the number in a message is both the array index and the sample's
    // number counted from 1. One bad element refuses the whole ghost.
    for (std::size_t i = 1; i < items->size(); ++i) {
        const GhostPosData* sample = (*items)[i].objectAs<GhostPosData>();
        if (!sample)
            return refuse(why, "element " + std::to_string(i) + " is no sample");
        if (!finite(sample->value()))
            return refuse(why, "sample " + std::to_string(i) + " holds a number that is not finite");
        ghost.samples.push_back(sample->value());
    }
    return ghost;
}

std::optional<GhostData> GhostData::unzipped(std::span<const std::uint8_t> bytes, std::string* why) {
    if (bytes.empty())
        return refuse(why, "no data");
    // The limit is handed to the inflater, so the size is bounded before the archive is parsed.
    const std::optional<NSDataZip::Data> archive = NSDataZip::zlibInflate(bytes, kMaxInflatedBytes);
    if (!archive)
        return refuse(why, "the data does not inflate (damaged, or larger than " +
                               std::to_string(kMaxInflatedBytes >> 20) + " MB)");
    return unarchived(*archive, why);
}
