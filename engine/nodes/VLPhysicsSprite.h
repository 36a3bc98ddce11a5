#pragma once

#include "engine/nodes/VLSprite.h"

// A sprite that always counts as changed, so that its quad is recomputed at every transform update, as a
// sprite moved by something outside the node tree needs. It carries no body of its own; the
// ignore-body-rotation flag is only stored.
class VLPhysicsSprite : public VLSprite {
public:
    bool dirty() const override { return true; }
    bool ignoreBodyRotation() const { return _ignoreBodyRotation; }
    void setIgnoreBodyRotation(bool ignore) { _ignoreBodyRotation = ignore; }

private:
    bool _ignoreBodyRotation = false;
};
