/*
 * Clips a subtree by drawing a stencil node into one bit of the GL stencil buffer and then testing
 * the content against it. visit does the work: it claims the next bit, saves the GL state, draws
 * the stencil with all colour output blocked, draws the content where the bits match, and restores
 * the state. The current depth is kept in a global, so nested nodes pick different bits and
 * siblings reuse the same one. The first initialisation reads the bit count and needs a current GL
 * context.
 */
#include "engine/nodes/VLClippingNode.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"
#include "platform/core/Log.h"

#include <GLES2/gl2.h>
#include <mutex>

using platform::Log;

namespace {

// Process-wide, as the stencil buffer is: the surface's bit count and the depth of clipping nodes being
// drawn (-1 none). Drawing happens on the main thread only; the one-time read is guarded anyway.
int gStencilBits = -1;
int gLayer = -1;
std::once_flag gStencilBitsRead;
bool gWarnedNoStencil = false;

void readStencilBits() {
    std::call_once(gStencilBitsRead, [] {
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        gStencilBits = bits;
    });
}

// Runs on each visit with a threshold below 1, so nodes added to the stencil later get the program
// too.
void setProgramRecursively(VLNode* node, VLGLProgram* program) {
    node->setShaderProgram(program);
    for (const RefPtr<VLNode>& child : node->children())
        setProgramRecursively(child.get(), program);
}

} // namespace

VLClippingNode* VLClippingNode::clippingNode() {
    return clippingNodeWithStencil(nullptr);
}

VLClippingNode* VLClippingNode::clippingNodeWithStencil(VLNode* stencil) {
    auto* node = newAutoreleased<VLClippingNode>();
    return node->initWithStencil(stencil) ? node : nullptr;
}

bool VLClippingNode::init() {
    return initWithStencil(nullptr);
}

bool VLClippingNode::initWithStencil(VLNode* stencil) {
    _stencil = stencil;
    _alphaThreshold = 1;
    _inverted = false;
    readStencilBits();
    return true;
}

int VLClippingNode::stencilBits() {
    return gStencilBits;
}

void VLClippingNode::setStencilBitsForTesting(std::optional<int> bits) {
    if (bits) {
        // Uses up the once flag, so that a node initialised later does not overwrite the test's
        // value with the real one.
        std::call_once(gStencilBitsRead, [] {});
        gStencilBits = *bits;
    } else {
        GLint read = 0;
        glGetIntegerv(GL_STENCIL_BITS, &read);
        gStencilBits = read;
    }
    gWarnedNoStencil = false;
}

// The stencil is not a child, so its enter and exit calls are passed on by hand. It enters after
// this node and exits before it.
void VLClippingNode::onEnter() {
    VLNode::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void VLClippingNode::onEnterTransitionDidFinish() {
    VLNode::onEnterTransitionDidFinish();
    if (_stencil)
        _stencil->onEnterTransitionDidFinish();
}

void VLClippingNode::onExitTransitionDidStart() {
    if (_stencil)
        _stencil->onExitTransitionDidStart();
    VLNode::onExitTransitionDidStart();
}

void VLClippingNode::onExit() {
    if (_stencil)
        _stencil->onExit();
    VLNode::onExit();
}

void VLClippingNode::visit() {
    if (gStencilBits < 1) {
        if (!gWarnedNoStencil) {
            gWarnedNoStencil = true;
            Log::warning(
                "VLClippingNode: the GL surface has no stencil buffer; clipping nodes draw unclipped");
        }
        VLNode::visit();
        return;
    }
    // A stencil that draws nothing lets nothing through, or everything when inverted.
    if (!_stencil || !_stencil->visible()) {
        if (_inverted)
            VLNode::visit();
        return;
    }
    const int layer = gLayer + 1;
    if (layer >= gStencilBits) {
        // Every bit is taken by the enclosing clipping nodes: they still clip, this one cannot.
        VLNode::visit();
        return;
    }
    gLayer = layer;
    // At layer 2 the mask is 4, lowerMask 3 and layerMask 7: this node's bit and those of the two
    // nodes around it.
    const GLuint mask = 1u << layer;
    const GLuint lowerMask = mask - 1;
    const GLuint layerMask = mask | lowerMask;

    const GLboolean wasEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint writeMask = 0, func = 0, ref = 0, valueMask = 0, fail = 0, depthFail = 0, depthPass = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &depthPass);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);

    glEnable(GL_STENCIL_TEST);
    // glClear obeys this mask too, so the clear below leaves the enclosing nodes' bits alone.
    glStencilMask(mask);
    glDepthMask(GL_FALSE);

    // This layer's bit starts all set (inverted) or all clear; the stencil's fragments then flip it.
    glClearStencil(_inverted ? ~0 : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Every fragment fails this test, so nothing reaches colour, and the fail operation below
    // writes the bit instead.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    if (_alphaThreshold < 1) {
        VLGLProgram* program =
            VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColorAlphaTest);
        if (program) {
            program->use();
            program->setUniformLocationWithF1(program->uniformLocationForName(kVLUniformAlphaTestValue),
                                              _alphaThreshold);
            setProgramRecursively(_stencil.get(), program);
        }
    }

    // The stencil is drawn in this node's space. The pop gives VLNode::visit the matrix it would
    // have had without the stencil.
    vmGLPushMatrix();
    transform();
    _stencil->visit();
    vmGLPopMatrix();

    glDepthMask(depthWrites);
    // Content passes only where this bit and all lower ones are set, which is how nested clips
    // intersect. Keeping on every outcome stops the content from altering the bits.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(layerMask), layerMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    VLNode::visit();

    glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
    glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(depthPass));
    glStencilMask(static_cast<GLuint>(writeMask));
    if (!wasEnabled)
        glDisable(GL_STENCIL_TEST);
    gLayer = layer - 1;
}
