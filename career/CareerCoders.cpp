/*
 * Ties each archivable career class to its archive name, read from the class's own
 * kCodingClassName, so a class must be added here before an archive holding it is read or written
 * by name.
 */
#include "career/CareerCoders.h"

#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/EquipmentItem.h"
#include "career/PilotLeagueInfo.h"
#include "career/RozaStats.h"
#include "platform/core/CoderRegistry.h"

void registerCareerCoders() {
    platform::CoderRegistry::add<RozaStats>(RozaStats::kCodingClassName);
    platform::CoderRegistry::add<EquipmentItem>(EquipmentItem::kCodingClassName);
    platform::CoderRegistry::add<PilotLeagueInfo>(PilotLeagueInfo::kCodingClassName);
    platform::CoderRegistry::add<BestStat>(BestStat::kCodingClassName);
    platform::CoderRegistry::add<BestTimesDictionary>(BestTimesDictionary::kCodingClassName);
}
