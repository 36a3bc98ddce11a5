/*
 * Declares three eases that change only the progress their inner action receives: one slow at the
 * start, one slow at the end and one slow at both.
 */
#pragma once

#include "engine/actions/VLActionEase.h"

// Eases on a quarter or half sine wave.

// 1 - cos(t pi/2).
class VLEaseSineIn : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    // Null when canEase refuses the inner action, so check the result before use.
    [[nodiscard]] static VLEaseSineIn* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    // Gives a sine-out ease, since 1 - f(1 - t) of this curve is sin(t pi/2).
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// sin(t pi/2).
class VLEaseSineOut : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseSineOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// -(cos(pi t) - 1) / 2; its reverse is the same curve.
class VLEaseSineInOut : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseSineInOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;

protected:
    // Must make this same class, or the result would follow another curve.
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
