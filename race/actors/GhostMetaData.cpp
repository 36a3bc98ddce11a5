/*
 * Carries the boat type through an archive as one integer under "btype"; encoding and decoding
 * must use the same key, and neither checks the range.
 */
#include "race/actors/GhostMetaData.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

bool GhostMetaData::initWith(int rozaType) {
    mRozaType = rozaType;
    return true;
}

void GhostMetaData::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt("btype", mRozaType);
}

GhostMetaData* GhostMetaData::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto* header = newAutoreleased<GhostMetaData>();
    (void)header->initWith(coder.decodeInt32("btype"));
    return header;
}
