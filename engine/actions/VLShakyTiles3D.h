#pragma once

#include "engine/actions/VLGridAction.h"

// Shakes every tile's corners by random offsets within +-range each update (the process's rand()).
class VLShakyTiles3D : public VLTiledGrid3DAction {
public:
    VLShakyTiles3D(float duration, CGSize gridSize, int range, bool shakeZ)
        : VLTiledGrid3DAction(duration, gridSize), _randrange(range), _shakeZ(shakeZ) {}
    [[nodiscard]] static VLShakyTiles3D* actionWithDuration(float duration, CGSize gridSize, int range,
                                                            bool shakeZ);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLShakyTiles3D*
    actionWithRange(int range, bool shakeZ, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, range, shakeZ);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    int _randrange;
    bool _shakeZ;
};

// The same offsets once, on the first update; the tiles then stay where they flew.
class VLShatteredTiles3D : public VLTiledGrid3DAction {
public:
    VLShatteredTiles3D(float duration, CGSize gridSize, int range, bool shatterZ)
        : VLTiledGrid3DAction(duration, gridSize), _randrange(range), _shatterZ(shatterZ) {}
    [[nodiscard]] static VLShatteredTiles3D* actionWithDuration(float duration, CGSize gridSize, int range,
                                                                bool shatterZ);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLShatteredTiles3D*
    actionWithRange(int range, bool shatterZ, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, range, shatterZ);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    int _randrange;
    bool _once = false;
    bool _shatterZ;
};
