/*
 * Fills a target's record, replacing whatever values it held before.
 */
#include "career/TargetStats.h"

#include <utility>

bool TargetStats::initWith(CGPoint startPosition, std::string tmxName, float hp) {
    mStartPosition = startPosition;
    mTargetTmx = std::move(tmxName);
    mHp = hp;
    return true;
}
