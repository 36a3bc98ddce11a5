// Decodes arbitrary bytes as a stored boat and as a stored equipment item, as the owned boats of a save file
// or of the cloud copy reach the game, then uses what came out the way the shop does. A boat that decodes
// must archive again and come back the same (one stored without an item list comes back with its default
// set); an item's upgrades must lie within what its definition allows.
#include "app/settings/GlobalSettings.h"
#include "career/CareerCoders.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/RozaStats.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Everything a shop screen reads of an item, definitions included.
void useItem(const EquipmentItem& item) {
    const int maximum = EquipmentManager::maxNumberOfUpgradeFor(item.equipId());
    if (item.nbUpgrade() < 0 || item.nbUpgrade() > maximum)
        std::abort();
    (void)item.rozaAttributes();
    (void)item.gunAttributes();
    (void)item.icon();
    (void)item.formattedCurrentStatsString();
    (void)item.formattedUpgradeString();
}

// The same ids with the same upgrades at every position.
bool sameEquipment(const RozaStats& a, const RozaStats& b) {
    for (int category = 0; category < Equipment::kCategoryCount; ++category) {
        const auto& mine = a.getEquipmentSlots(category)->equipmentArray();
        const auto& theirs = b.getEquipmentSlots(category)->equipmentArray();
        if (mine.size() != theirs.size())
            return false;
        for (std::size_t i = 0; i < mine.size(); ++i)
            if (mine[i]->equipId() != theirs[i]->equipId() || mine[i]->nbUpgrade() != theirs[i]->nbUpgrade())
                return false;
    }
    return true;
}

void useBoat(RozaStats& boat) {
    (void)boat.getTotalStats();
    (void)boat.getMaxUpgradeStats();
    (void)boat.isRozaMaxUpgraded();
    bool bare = true;
    for (int category = 0; category < Equipment::kCategoryCount; ++category)
        for (const RefPtr<EquipmentItem>& item : boat.getEquipmentSlots(category)->equipmentArray()) {
            if (item->category() != category)
                std::abort();
            useItem(*item);
            bare = false;
        }
    const auto bytes = platform::KeyedArchiver::archive(platform::PropertyValue(&boat));
    if (!bytes)
        std::abort();
    const RefPtr<RozaStats> again = platform::KeyedUnarchiver::unarchiveObject<RozaStats>(*bytes);
    const RozaStats* expected = bare ? RozaStats::createRozaStatsFromType(boat.rozaInfos().rozaType) : &boat;
    if (!again || again->rozaInfos() != boat.rozaInfos() || !sameEquipment(*again, *expected))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        static std::unique_ptr<platform::Window> window = platform::Window::open({"fuzz", 16, 16});
        platform::Log::setLevel(platform::Log::Level::Off);
        GlobalSettings::sharedInstance();
        registerCareerCoders();
        return true;
    }();
    (void)ready;
    AutoreleasePool pool;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const RefPtr<RozaStats> boat = platform::KeyedUnarchiver::unarchiveObject<RozaStats>(bytes))
        useBoat(*boat);
    if (const RefPtr<EquipmentItem> item = platform::KeyedUnarchiver::unarchiveObject<EquipmentItem>(bytes))
        useItem(*item);
    return 0;
}
