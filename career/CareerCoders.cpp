#include "career/CareerCoders.h"

#include "career/EquipmentItem.h"
#include "career/RozaStats.h"
#include "platform/CoderRegistry.h"

void registerCareerCoders() {
    platform::CoderRegistry::add<RozaStats>(RozaStats::kCodingClassName);
    platform::CoderRegistry::add<EquipmentItem>(EquipmentItem::kCodingClassName);
}
