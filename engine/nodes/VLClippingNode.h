#pragma once

#include "engine/core/scene/VLNode.h"

#include <optional>

// Draws itself and its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil is any node, drawn into one bit of the GL stencil buffer and never into colour; clipping
// nodes nest, each taking the next bit, and content shows only where every enclosing stencil allows it.
// With an alpha threshold below 1, stencil pixels count only where their texture alpha exceeds it.
//
// Needs a surface with stencil bits (the GL view asks for 8). Without any, clipping nodes draw their
// content unclipped, and the first one to find that out says so in the log.
class VLClippingNode : public VLNode {
public:
    [[nodiscard]] static VLClippingNode* clippingNode();
    [[nodiscard]] static VLClippingNode* clippingNodeWithStencil(VLNode* stencil);

    [[nodiscard]] virtual bool init();
    [[nodiscard]] virtual bool initWithStencil(VLNode* stencil);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit() override;

    // Not a child: it is drawn in this node's space and follows its enter and exit calls.
    VLNode* stencil() const { return _stencil.get(); }
    void setStencil(VLNode* stencil) { _stencil = stencil; }
    float alphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    bool inverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    // The stencil bits of the GL surface, read once by the first initialisation (-1 before).
    static int stencilBits();
    // Lets tests take the path of surfaces without (or with fewer) stencil bits; unset reads GL again.
    static void setStencilBitsForTesting(std::optional<int> bits);

private:
    RefPtr<VLNode> _stencil;
    float _alphaThreshold = 1;
    bool _inverted = false;
};
