#include "tools/lab/LabCareerDump.h"

#include "app/settings/GlobalSettings.h"
#include "career/ActiveSystem.h"
#include "career/CloudUserDefaults.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/PassiveSystem.h"
#include "career/RozaStats.h"
#include "career/Weapon.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/AutoreleasePool.h"

#include <string>

namespace {

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

const char* className(int rozaClass) {
    switch (rozaClass) {
    case RozaStats::kClassC:
        return "C";
    case RozaStats::kClassB:
        return "B";
    case RozaStats::kClassA:
        return "A";
    case RozaStats::kClassS:
        return "S";
    default:
        return "?";
    }
}

const char* const kCategoryNames[] = {"brake", "engine", "body", "weapon", "active", "passive"};

std::string attributes(const RozaAttributes& a) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g, %g)", a.topSpeed, a.acceleration, a.braking,
                  a.downforce, a.armor);
    return text;
}

std::string gun(const GunAttributes& g) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", g.damage, g.rate, g.range, g.ammo);
    return text;
}

// A text on one line, its line breaks shown as "\n".
std::string oneLine(const std::string& text) {
    std::string line = "\"";
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line + "\"";
}

std::string idList(const std::vector<int>& ids) {
    std::string list;
    for (int id : ids)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

} // namespace

void printBoats(std::FILE* out) {
    std::fprintf(out,
                 "boat types, profile %d (attributes: top speed, acceleration, braking, downforce, armor)\n",
                 GlobalSettings::sharedInstance()->currentProfile());
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        AutoreleasePool pool;
        const platform::PropertyValue stored =
            CloudUserDefaults::objectForKey("cro" + std::to_string(type) + "ute");
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        const RozaInfos& infos = boat->rozaInfos();
        const UnlockingCriteria& unlock = boat->unlockCriteria();
        std::fprintf(out, "%2d \"%s\" class %s, %d gold, base %s\n", type, infos.rozaName.c_str(),
                     className(infos.rozaClass), infos.goldValue, attributes(boat->baseAttributes()).c_str());
        const char* storedLock =
            stored.type() == platform::PropertyValue::Type::Bool ? yesNo(stored.toBool()) : "none";
        std::fprintf(
            out,
            "   locked at first creation %s, stored lock %s, locked %s, unlock %d of trophy %d, weapons "
            "linked %s\n",
            yesNo(RozaStats::lockedAtFirstCreation(type)), storedLock, yesNo(boat->isLocked()),
            unlock.nbOfTrophyToUnlock, unlock.trophyType, yesNo(infos.weaponAreLinked));
        std::fprintf(out, "   map %s, sprite %s\n", infos.rozaTmxName.c_str(),
                     RozaStats::spriteNameForRozaType(type).c_str());
        std::fprintf(out, "   default equipment %s\n",
                     idList(RozaStats::defaultEquipmentForRozaType(type)).c_str());
        std::string slots;
        for (int category = 0; category < Equipment::kCategoryCount; ++category) {
            std::vector<int> ids;
            for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(category)->equipmentArray())
                ids.push_back(item->equipId());
            slots += std::string(category ? ", " : "") + kCategoryNames[category] + " [" + idList(ids) + "]";
        }
        std::fprintf(out, "   slots %s\n", slots.c_str());
        std::fprintf(out, "   totals %s, full upgrades add %s\n", attributes(boat->getTotalStats()).c_str(),
                     attributes(boat->getMaxUpgradeStats()).c_str());
    }
}

void printEquipment(std::FILE* out) {
    std::fprintf(out,
                 "equipment (steps: top speed, acceleration, braking, downforce, armor; guns: damage, rate, "
                 "range, ammo)\n");
    int count = 0;
    for (int id = 0; id < EquipmentManager::kIdLimit; ++id) {
        if (EquipmentManager::categoryFor(id) < 0)
            continue;
        AutoreleasePool pool;
        EquipmentItem* item = EquipmentItem::equipmentItemWithId(id);
        const Equipment* equipment = item->fetchEquipment();
        if (!equipment)
            continue;
        ++count;
        const vlColor3B colour = Equipment::colorForRarity(equipment->rarity());
        const bool drawn = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(equipment->icon());
        std::fprintf(out, "%5d %-7s \"%s\" rarity %d (%d, %d, %d), icon %s%s, cost %d, max %d\n", id,
                     kCategoryNames[equipment->category()], equipment->name().c_str(), equipment->rarity(),
                     colour.r, colour.g, colour.b, equipment->icon().c_str(),
                     drawn ? "" : " (not in the art)", equipment->upgradeCost(),
                     equipment->maxNumberOfUpgrade());
        if (const auto* weapon = dynamic_cast<const Weapon*>(equipment))
            std::fprintf(out, "      gun type %d, gun %s, step %s\n", weapon->gunType(),
                         gun(weapon->gunAttributes()).c_str(), gun(weapon->gunUpgradeAttributes()).c_str());
        else if (const auto* active = dynamic_cast<const ActiveSystem*>(equipment))
            std::fprintf(out, "      type %d, primary value %g\n", active->type(), active->primaryValue());
        else if (const auto* passive = dynamic_cast<const PassiveSystem*>(equipment))
            std::fprintf(out, "      type %d, value %g\n", passive->type(), passive->value());
        else
            std::fprintf(out, "      step %s\n", attributes(equipment->upgradeAttributes()).c_str());
        std::fprintf(out, "      description %s\n      upgrade %s\n",
                     oneLine(item->formattedCurrentStatsString()).c_str(),
                     oneLine(item->formattedUpgradeString()).c_str());
    }
    std::fprintf(out, "%d definitions\n", count);
}
