/*
 * Draws the quads of several particle systems from one shared texture atlas. Each child owns a
 * block of totalParticles quads starting at its atlasIndex, and the blocks lie end to end in child
 * order. Adding, removing and reordering therefore change the child list and the atlas together,
 * then renumber the blocks with updateAllAtlasIndexes. An init must succeed before children are
 * added, because it creates the atlas. visit draws the atlas as a whole and does not visit the
 * children.
 */
#include "engine/nodes/VLParticleBatchNode.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLParticleSystemQuad.h"
#include "platform/core/Log.h"

#include <GLES2/gl2.h>

using platform::Log;

namespace {

// The unchecked cast relies on addChild, which admits only quad particle systems.
VLParticleSystem* systemOf(const RefPtr<VLNode>& node) {
    return static_cast<VLParticleSystem*>(node.get());
}

} // namespace

VLParticleBatchNode* VLParticleBatchNode::batchNodeWithTexture(VLTexture2D* texture, unsigned capacity) {
    auto* batch = newAutoreleased<VLParticleBatchNode>();
    return batch->initWithTexture(texture, capacity) ? batch : nullptr;
}

VLParticleBatchNode* VLParticleBatchNode::batchNodeWithFile(const std::string& file, unsigned capacity) {
    auto* batch = newAutoreleased<VLParticleBatchNode>();
    return batch->initWithFile(file, capacity) ? batch : nullptr;
}

VLParticleBatchNode::VLParticleBatchNode() = default;

VLParticleBatchNode::~VLParticleBatchNode() {
    // Systems kept alive elsewhere (their scheduled update holds them) must not write into an atlas that is
    // gone: they take back quads of their own.
    for (const RefPtr<VLNode>& child : children())
        systemOf(child)->setBatchNode(nullptr);
}

// The atlas is stored only once its own init has succeeded. The blend function set here suits
// premultiplied textures and lasts until the first child brings its own.
bool VLParticleBatchNode::initWithTexture(VLTexture2D* texture, unsigned capacity) {
    auto atlas = RefPtr<VLTextureAtlas>::make();
    if (!atlas->initWithTexture(texture, capacity))
        return false; // the atlas said why
    _textureAtlas = atlas;
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    return true;
}

// A file that gives no texture fails here, before an atlas is made.
bool VLParticleBatchNode::initWithFile(const std::string& file, unsigned capacity) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture, capacity);
}

// ---- Children

void VLParticleBatchNode::addChild(VLNode* child, int z, int tag) {
    if (!child || child == this || child->parent()) {
        VLNode::addChild(child, z, tag); // refuses it, saying why
        return;
    }
    auto* system = dynamic_cast<VLParticleSystemQuad*>(child);
    if (!system) {
        Log::warning("VLParticleBatchNode::addChild: only quad particle systems can be batched");
        return;
    }
    VLTexture2D* own = texture();
    // GL names are compared, not objects, so two texture objects with the same name pass. The test
    // is skipped when either side has no texture.
    if (system->texture() && own && system->texture()->name() != own->name()) {
        Log::warning("VLParticleBatchNode::addChild: the system's texture is not the batch's");
        return;
    }
    const unsigned n = system->totalParticles();
    // Compared by subtraction, because adding a huge particle count to totalQuads could wrap
    // around and pass.
    if (n > VLTextureAtlas::kMaxCapacity - _textureAtlas->totalQuads()) {
        Log::warning(
            "VLParticleBatchNode::addChild: %u more quads would take the atlas past the %u that 16-bit "
            "indices reach",
            n, VLTextureAtlas::kMaxCapacity);
        return;
    }
    // The whole batch is drawn with one blend function, and the first child decides it.
    if (children().empty())
        _blendFunc = system->blendFunc();
    const std::size_t pos = addChildHelper(system, z, tag);
    unsigned atlasIndex = 0;
    // The block starts where the previous child's ends: a neighbour at 500 with 200 particles
    // gives 700. The first child starts at 0.
    if (pos > 0) {
        const VLParticleSystem* before = systemOf(children()[pos - 1]);
        atlasIndex = before->atlasIndex() + before->totalParticles();
    }
    // The child is already in the node's list at this point, so a failure must take it out again.
    // The base removal is used because this class's own would also remove quads from the atlas,
    // and none were added.
    if (!insertChild(system, atlasIndex)) {
        Log::error("VLParticleBatchNode::addChild: the atlas cannot grow by %u quads", n);
        VLNode::removeChild(system, false);
        updateAllAtlasIndexes();
        return;
    }
    // Comes last, so the system is attached only once its block exists in the atlas.
    system->setBatchNode(this);
}

std::size_t VLParticleBatchNode::addChildHelper(VLParticleSystem* child, int z, int tag) {
    // The node's own insertion puts the child after the others of its z order once sorted, which is the
    // position the search would find.
    VLNode::addChild(child, z, tag);
    sortAllChildren();
    return indexOfChild(child);
}

// Returns the slot after the children of equal z, or the child count when none has a higher z.
std::size_t VLParticleBatchNode::searchNewPositionInChildrenForZ(int z) const {
    const Children& list = children();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->zOrder() > z)
            return i;
    return list.size();
}

// Returns the child count when the child is not found; callers must test for that before indexing.
std::size_t VLParticleBatchNode::indexOfChild(const VLNode* child) const {
    const Children& list = children();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == child)
            return i;
    return list.size();
}

bool VLParticleBatchNode::childrenSorted() const {
    const Children& list = children();
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i - 1]->zOrder() > list[i]->zOrder())
            return false;
    return true;
}

// The new index allows for the gap the child leaves. With z orders 0, 1, 2, moving the first child
// to z 1 finds the third at 2, less one for the child itself: 1. Moving the last child to z 0
// gives 1 with no correction, as its old place lies behind the new one. A child that is not in the
// list gets the child count as its old index.
void VLParticleBatchNode::getCurrentIndex(std::size_t* oldIndex, std::size_t* newIndex, VLNode* child,
                                          int z) const {
    const Children& list = children();
    std::size_t current = list.size();
    std::size_t fresh = list.size();
    bool foundNew = false;
    int correction = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const VLNode* node = list[k].get();
        if (node == child) {
            current = k;
            if (!foundNew)
                correction = -1;
        } else if (!foundNew && node->zOrder() > z) {
            fresh = k;
            foundNew = true;
        }
        if (foundNew && current != list.size())
            break;
    }
    // Counted as if the child had already been taken out.
    if (oldIndex)
        *oldIndex = current;
    if (newIndex)
        *newIndex = static_cast<std::size_t>(static_cast<long>(fresh) + correction);
}

void VLParticleBatchNode::reorderChild(VLNode* child, int z) {
    if (!child || child->parent() != this)
        return;
    // An equal z is not enough to stop here: while the list is unsorted, the child's place may
    // still have to change.
    if (child->zOrder() == z && childrenSorted())
        return;
    if (children().size() < 2) {
        child->_setZOrder(z);
        return;
    }
    std::size_t oldIndex = 0, newIndex = 0;
    getCurrentIndex(&oldIndex, &newIndex, child, z);
    // The child keeps its place among the others, so no quads have to move and only the z order is
    // stored.
    if (oldIndex == newIndex) {
        child->_setZOrder(z);
        return;
    }
    auto* system = static_cast<VLParticleSystem*>(child);
    // Must be read before updateAllAtlasIndexes overwrites it; the quads still lie at this old
    // index when they are moved below.
    const unsigned oldAtlasIndex = system->atlasIndex();
    VLNode::reorderChild(child, z);
    sortAllChildren();
    updateAllAtlasIndexes();
    const unsigned newAtlasIndex = indexOfChild(child) < children().size() ? system->atlasIndex() : 0;
    _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->totalParticles(), newAtlasIndex);
    system->updateWithNoTime();
}

void VLParticleBatchNode::removeChild(VLNode* child, bool cleanup) {
    if (!child || child->parent() != this)
        return;
    // The node removal may drop the last reference; the atlas still needs the system's block after it.
    const RefPtr<VLNode> keep(child);
    // Only the node list changes here. The system keeps its atlasIndex, which still marks its
    // block until the renumbering at the end.
    VLNode::removeChild(child, cleanup);
    auto* system = static_cast<VLParticleSystem*>(child);
    _textureAtlas->removeQuadsAtIndex(system->atlasIndex(), system->totalParticles());
    // totalQuads is read after the removal, so the blanking starts just behind the quads still in
    // use.
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->totalQuads(), system->totalParticles());
    system->setBatchNode(nullptr);
    updateAllAtlasIndexes();
}

void VLParticleBatchNode::removeChildAtIndex(std::size_t index, bool cleanup) {
    if (index >= children().size())
        return;
    removeChild(children()[index].get(), cleanup);
}

// The systems are detached first, while the child list still names them.
void VLParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<VLNode>& child : children())
        systemOf(child)->setBatchNode(nullptr);
    VLNode::removeAllChildrenWithCleanup(cleanup);
    _textureAtlas->removeAllQuads();
}

// Makes room for the child's block at the index and renumbers the blocks. False means the atlas
// could not grow; the child is then still in the node's list, and addChild removes it.
bool VLParticleBatchNode::insertChild(VLParticleSystem* child, unsigned index) {
    child->setAtlasIndex(index);
    const unsigned n = child->totalParticles();
    VLTextureAtlas* atlas = _textureAtlas.get();
    if (atlas->totalQuads() + n > atlas->capacity()) {
        if (!increaseAtlasCapacityTo(atlas->totalQuads() + n))
            return false;
        // After growing, the last n quads of the new capacity are blanked, so they hold no
        // leftover data.
        atlas->fillWithEmptyQuadsFromIndex(atlas->capacity() - n, n);
    }
    if (index + n != atlas->totalQuads())
        atlas->moveQuadsFromIndex(index, index + n);
    atlas->increaseTotalQuadsWith(n);
    updateAllAtlasIndexes();
    return true;
}

// A running sum over the child list: systems of 100, 50 and 200 particles start at 0, 100 and 150.
// The list must already be in its final order.
void VLParticleBatchNode::updateAllAtlasIndexes() {
    unsigned index = 0;
    for (const RefPtr<VLNode>& child : children()) {
        VLParticleSystem* system = systemOf(child);
        system->setAtlasIndex(index);
        index += system->totalParticles();
    }
}

// The index counts from the start of the atlas, not of a system's block. Putting all four corners
// on one point leaves no area to draw, while the quad keeps its slot and the blocks stay aligned.
void VLParticleBatchNode::disableParticle(unsigned particleIndex) {
    if (particleIndex >= _textureAtlas->capacity())
        return;
    VLTextureAtlas::Quad& quad = _textureAtlas->quads()[particleIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0;
    quad.tr.vertices.x = quad.tr.vertices.y = 0;
    quad.tl.vertices.x = quad.tl.vertices.y = 0;
    quad.bl.vertices.x = quad.bl.vertices.y = 0;
}

bool VLParticleBatchNode::increaseAtlasCapacityTo(unsigned quantity) {
    return _textureAtlas->resizeCapacity(quantity);
}

// ---- Drawing

void VLParticleBatchNode::draw() {
    if (!_textureAtlas || _textureAtlas->totalQuads() == 0)
        return;
    VLGLProgram* program = shaderProgram();
    if (!program)
        return;
    vlGLEnable(static_cast<unsigned>(glServerState()));
    program->use();
    program->setUniformsForBuiltins();
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    // Draws the quads of every system under the one blend function and program set above.
    _textureAtlas->drawQuads();
}

// Replaces the usual walk through the children, whose quads are already in the atlas. The
// visibility test comes before the push, so the matrix stack stays balanced on the early return.
void VLParticleBatchNode::visit() {
    if (!visible())
        return;
    vmGLPushMatrix();
    VLGridBase* g = grid();
    const bool gridActive = g && g->isActive();
    // The grid's beforeDraw and afterDraw must bracket the drawing, both decided by the state read
    // once above.
    if (gridActive) {
        g->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (gridActive)
        g->afterDraw(this);
    vmGLPopMatrix();
}

// ---- Texture

VLTexture2D* VLParticleBatchNode::texture() const {
    return _textureAtlas ? _textureAtlas->texture() : nullptr;
}

void VLParticleBatchNode::setTexture(VLTexture2D* texture) {
    if (!_textureAtlas)
        return;
    // Only the premultiplied default is switched to plain alpha blending; a blend function chosen
    // by a child or caller stays.
    _textureAtlas->setTexture(texture);
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc.src == GL_ONE &&
        _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA)
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Unlike setTexture, this replaces whatever blend function is set when the texture is not
// premultiplied.
void VLParticleBatchNode::updateBlendFunc() {
    VLTexture2D* tex = texture();
    if (tex && !tex->hasPremultipliedAlpha())
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Null is refused because the methods that change children use the atlas without a check.
void VLParticleBatchNode::setTextureAtlas(VLTextureAtlas* atlas) {
    if (!atlas) {
        Log::warning("VLParticleBatchNode::setTextureAtlas: a batch cannot be without an atlas");
        return;
    }
    _textureAtlas = atlas;
}
