#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLFiniteTimeAction.h"

// Actions that take no time: each does its work once, on its first step, and is done. The small changes
// of a node's state (show, hide, toggle, place) live here beside their base; call-backs have their own
// families.
class VLActionInstant : public VLFiniteTimeAction {
public:
    VLActionInstant() = default;

    RefPtr<VLAction> copy() const override;
    bool isDone() const override { return true; }
    void step(float dt) override;
    void update(float) override {}
    // A copy: doing it again is its own undo unless a subclass knows better.
    VLFiniteTimeAction* reverse() const override;
};

class VLShow : public VLActionInstant {
public:
    [[nodiscard]] static VLShow* action();
    RefPtr<VLAction> copy() const override;
    void update(float t) override;
    VLFiniteTimeAction* reverse() const override;
};

class VLHide : public VLActionInstant {
public:
    [[nodiscard]] static VLHide* action();
    RefPtr<VLAction> copy() const override;
    void update(float t) override;
    VLFiniteTimeAction* reverse() const override;
};

class VLToggleVisibility : public VLActionInstant {
public:
    [[nodiscard]] static VLToggleVisibility* action();
    RefPtr<VLAction> copy() const override;
    void update(float t) override;
};

class VLPlace : public VLActionInstant {
public:
    explicit VLPlace(CGPoint position) : _position(position) {}
    [[nodiscard]] static VLPlace* actionWithPosition(CGPoint position);

    CGPoint position() const { return _position; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
};
