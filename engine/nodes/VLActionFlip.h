#pragma once

#include "engine/actions/VLActionInstant.h"

// Instant actions that mirror a sprite's picture; each reverses as the opposite flag. Targets that are not
// sprites are left alone.
class VLFlipX : public VLActionInstant {
public:
    explicit VLFlipX(bool flipX) : _flipX(flipX) {}
    [[nodiscard]] static VLFlipX* actionWithFlipX(bool flipX);

    bool flipX() const { return _flipX; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;
    VLFlipX* reverse() const override;

private:
    bool _flipX;
};

class VLFlipY : public VLActionInstant {
public:
    explicit VLFlipY(bool flipY) : _flipY(flipY) {}
    [[nodiscard]] static VLFlipY* actionWithFlipY(bool flipY);

    bool flipY() const { return _flipY; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;
    VLFlipY* reverse() const override;

private:
    bool _flipY;
};
