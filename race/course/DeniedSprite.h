#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLSprite.h"

// The marker shown over a reward slot of a tile world while rewards are denied to the player: the frame
// "denied.png" of the decoration sheet, remembering the cell (column, row from the top) it stands on.
class DeniedSprite : public VLSprite {
public:
    static constexpr const char* kFrameName = "denied.png";

    // Autoreleased; a plain sprite (with the caches' log line) when the sheet or frame is missing.
    [[nodiscard]] static DeniedSprite* spriteWithPtInMap(CGPoint cell);

    [[nodiscard]] bool initWithPtInMap(CGPoint cell);

    CGPoint ptInMap() const { return mPtInMap; }

private:
    CGPoint mPtInMap;
};
