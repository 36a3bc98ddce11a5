#pragma once

#include "platform/core/RefPtr.h"

#include <string>

class VLNode;

// Everything that changes a node over time. An action is started on one target, stepped once per frame
// with the frame time by the action manager, asked whether it is done after each step, and stopped when it
// is. Neither target is owned (the action manager keeps the target alive while it has actions).
class VLAction : public Ref {
public:
    static constexpr int InvalidTag = -1;

    VLAction() = default;
    [[nodiscard]] static VLAction* action();

    // A new action of the same kind, owned by the caller; the base copy carries only the tag.
    virtual RefPtr<VLAction> copy() const;

    virtual void startWithTarget(Ref* target);
    // Clears the target; the original target stays.
    virtual void stop();
    virtual bool isDone() const { return true; }
    virtual void step(float dt);
    // Progress from 0 to 1.
    virtual void update(float t);

    Ref* target() const { return _target.get(); }
    Ref* originalTarget() const { return _originalTarget.get(); }
    // The target when it is a node, else null.
    VLNode* targetNode() const { return _target.get() ? _targetNode : nullptr; }

    int tag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    std::string description() const override;

protected:
    void setTarget(Ref* target);
    void setOriginalTarget(Ref* target) { _originalTarget = target; }

private:
    WeakRef<Ref> _target;
    WeakRef<Ref> _originalTarget;
    VLNode* _targetNode = nullptr;
    int _tag = InvalidTag;
};
