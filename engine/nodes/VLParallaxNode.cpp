/*
 * Keeps a record of ratio and offset for each child beside the ordinary child list. visit turns
 * the records into child positions when the node's absolute position has changed, before the base
 * class visits the children. The removal methods drop the records along with the children, so the
 * two lists must be changed together.
 */
#include "engine/nodes/VLParallaxNode.h"

#include "engine/core/base/VLArray.h"
#include "engine/nodes/CGPointObject.h"
#include "platform/core/Log.h"

using platform::Log;

VLParallaxNode* VLParallaxNode::node() {
    return newAutoreleased<VLParallaxNode>();
}

VLParallaxNode::VLParallaxNode() : _parallaxArray(RefPtr<VLArray>::make(5)) {}

VLParallaxNode::~VLParallaxNode() = default;

void VLParallaxNode::setParallaxArray(VLArray* array) {
    _parallaxArray = array;
}

void VLParallaxNode::addChild(VLNode*, int, int) {
    Log::warning("VLParallaxNode: children need a ratio and an offset; child not added");
}

void VLParallaxNode::addChild(VLNode* child, int z, CGPoint ratio, CGPoint offset) {
    if (!child) {
        Log::warning("VLParallaxNode: no child to add");
        return;
    }
    CGPointObject* record = CGPointObject::pointWithCGPoint(ratio, offset);
    record->setChild(child);
    _parallaxArray->addObject(record);
    const CGPoint p = position();
    child->setPosition({offset.x + ratio.x * p.x, offset.y + ratio.y * p.y});
    VLNode::addChild(child, z, child->tag());
}

// Records are matched by the child's pointer; the base removal runs even if none matches.
void VLParallaxNode::removeChild(VLNode* child, bool cleanup) {
    for (std::size_t i = 0; i < _parallaxArray->count(); ++i) {
        auto* record = static_cast<CGPointObject*>(_parallaxArray->objectAtIndex(i));
        if (record->child() == child) {
            _parallaxArray->removeObjectAtIndex(i);
            break;
        }
    }
    VLNode::removeChild(child, cleanup);
}

void VLParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    _parallaxArray->removeAllObjects();
    VLNode::removeAllChildrenWithCleanup(cleanup);
}

CGPoint VLParallaxNode::absolutePosition_() const {
    CGPoint p = position();
    for (const VLNode* n = parent(); n; n = n->parent()) {
        p.x += n->position().x;
        p.y += n->position().y;
    }
    return p;
}

void VLParallaxNode::visit() {
    const CGPoint p = absolutePosition_();
    // Moving an ancestor also counts as a change, since the comparison uses the summed position.
    if (p.x != _lastPosition.x || p.y != _lastPosition.y) {
        for (Ref* object : *_parallaxArray) {
            auto* record = static_cast<CGPointObject*>(object);
            if (VLNode* child = record->child()) {
                const CGPoint ratio = record->ratio(), offset = record->offset();
                // Subtracting p cancels the movement the child inherits from its ancestors. With
                // p.x 100, ratio 0.5 and offset 10 the child is set to -40 and so appears at 60.
                child->setPosition({p.x * ratio.x - p.x + offset.x, p.y * ratio.y - p.y + offset.y});
            }
        }
        _lastPosition = p;
    }
    VLNode::visit();
}
