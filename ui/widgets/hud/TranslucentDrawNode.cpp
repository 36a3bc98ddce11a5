/*
 * Fades shapes by rewriting vertex alphas in place: endShapes() records each alpha as drawn, and
 * later opacity changes, the node's own or a parent's, scale from that record, so rounding losses
 * never add up.
 */
#include "ui/widgets/hud/TranslucentDrawNode.h"

TranslucentDrawNode* TranslucentDrawNode::node() {
    auto* drawn = newAutoreleased<TranslucentDrawNode>();
    return drawn->init() ? drawn : nullptr;
}

void TranslucentDrawNode::setOpacity(std::uint8_t opacity) {
    VLCascadingRGBA<VLDrawNode>::setOpacity(opacity);
    applyOpacity();
}

void TranslucentDrawNode::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    VLCascadingRGBA<VLDrawNode>::updateDisplayedOpacity(parentOpacity);
    applyOpacity();
}

void TranslucentDrawNode::beginShapes() {
    clear();
}

void TranslucentDrawNode::endShapes() {
    const std::span<const Vertex> vertices = QVbuffer();
    _baseAlpha.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        _baseAlpha[i] = vertices[i].colors.a;
    applyOpacity();
}

void TranslucentDrawNode::applyOpacity() {
    const std::span<Vertex> vertices = QVbuffer();
    const unsigned shown = displayedOpacity();
    // A recorded 200 at displayed opacity 128 becomes 200 * 128 / 255 = 100. The second bound
    // skips vertices not yet recorded.
    for (std::size_t i = 0; i < vertices.size() && i < _baseAlpha.size(); ++i)
        vertices[i].colors.a = static_cast<std::uint8_t>(_baseAlpha[i] * shown / 255);
    QVdirty();
}
