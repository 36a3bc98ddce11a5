#pragma once

#include "engine/actions/VLGridAction.h"

// Fades the picture out tile by tile: each tile's test value for the time decides whether it is gone
// (0), shrinking (between 0 and 1) or whole (1 and above). This one starts at the bottom-left corner and
// ends at the top-right.
class VLFadeOutTRTiles : public VLTiledGrid3DAction {
public:
    using VLTiledGrid3DAction::VLTiledGrid3DAction;
    [[nodiscard]] static VLFadeOutTRTiles* actionWithDuration(float duration, CGSize gridSize);

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

    virtual float testFunc(CGSize position, float time) const;
    void turnOnTile(CGPoint position);
    void turnOffTile(CGPoint position);
    virtual void transformTile(CGPoint position, float distance);
};

// From the top-right corner to the bottom-left.
class VLFadeOutBLTiles : public VLFadeOutTRTiles {
public:
    using VLFadeOutTRTiles::VLFadeOutTRTiles;
    [[nodiscard]] static VLFadeOutBLTiles* actionWithDuration(float duration, CGSize gridSize);
    RefPtr<VLAction> copy() const override;
    float testFunc(CGSize position, float time) const override;
};

// Row by row from the bottom up; the tiles shrink in height only.
class VLFadeOutUpTiles : public VLFadeOutTRTiles {
public:
    using VLFadeOutTRTiles::VLFadeOutTRTiles;
    [[nodiscard]] static VLFadeOutUpTiles* actionWithDuration(float duration, CGSize gridSize);
    RefPtr<VLAction> copy() const override;
    float testFunc(CGSize position, float time) const override;
    void transformTile(CGPoint position, float distance) override;
};

// Row by row from the top down.
class VLFadeOutDownTiles : public VLFadeOutUpTiles {
public:
    using VLFadeOutUpTiles::VLFadeOutUpTiles;
    [[nodiscard]] static VLFadeOutDownTiles* actionWithDuration(float duration, CGSize gridSize);
    RefPtr<VLAction> copy() const override;
    float testFunc(CGSize position, float time) const override;
};
