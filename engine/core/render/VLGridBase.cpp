/*
 * Captures a node's drawing in a texture, then draws that texture over a mesh supplied by a
 * derived class. Initialisation joins the texture, grabber, shader and mesh, ending in the virtual
 * calculateVertexPoints. Each frame needs beforeDraw, the node's drawing and afterDraw in that
 * order: the first saves the director's projection and redirects drawing, the second undoes both
 * and calls the virtual blit. Meshes can issue their triangles through drawMesh.
 */
#include "engine/core/render/VLGridBase.h"

#include "engine/core/base/VLException.h"
#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/render/VLGrabber.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLCamera.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/Log.h"

#include <cstdio>
#include <vector>

VLGridBase::VLGridBase() = default;
// Defined here, where VLGrabber and VLTexture2D are complete types, because the RefPtr members
// release them.
VLGridBase::~VLGridBase() = default;

bool VLGridBase::acceptsSize(CGSize size) const {
    return size.width >= 1 && size.height >= 1;
}

bool VLGridBase::initWithSize(CGSize size, VLTexture2D* texture, bool flipped) {
    if (!texture) {
        platform::Log::error("VLGridBase: no texture for a %gx%g grid", size.width, size.height);
        return false;
    }
    if (!acceptsSize(size)) {
        platform::Log::error("VLGridBase: %s cannot hold a %gx%g grid", className(), size.width, size.height);
        return false;
    }
    _active = false;
    _reuseGrid = 0;
    _gridSize = size;
    _texture = texture;
    _isTextureFlipped = flipped;
    const CGSize content = texture->contentSize();
    // The size of one cell: content of 480 x 320 under a 15 x 10 grid gives a step of 32 x 32.
    // acceptsSize has already ruled out a zero divisor.
    _step = {content.width / size.width, content.height / size.height};
    _grabber = RefPtr<VLGrabber>::make();
    _grabber->grab(texture);
    _shaderProgram = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTexture);
    // Comes last because the mesh is built from the size, step, texture and flip flag set above.
    calculateVertexPoints();
    return true;
}

bool VLGridBase::initWithSize(CGSize size) {
    VLDirector* director = VLDirector::sharedDirector();
    const CGSize pixels = director->winSizeInPixels();
    // A screen of 1136 x 640 pixels needs a 2048 x 1024 texture.
    const unsigned width = vlNextPOT(static_cast<std::uint32_t>(pixels.width));
    const unsigned height = vlNextPOT(static_cast<std::uint32_t>(pixels.height));
    if (width == 0 || height == 0) {
        platform::Log::error("VLGridBase: no screen to size a grid texture by (%gx%g)", pixels.width,
                             pixels.height);
        return false;
    }
    int format = kVLTexture2DZozazFormat_RGBA8888;
    std::size_t bytesPerPixel = 4;
    // Following the view's format halves the memory on a 565 surface: 2048 x 1024 takes 4 MiB
    // instead of 8.
    if (director->viewPixelFormat() == VLGLView::kEAGLColorFormatRGB565) {
        format = kVLTexture2DZozazFormat_RGB565;
        bytesPerPixel = 2;
    }
    // Zero bytes mean transparent black in RGBA8888 but plain black in RGB565, which has no alpha.
    const std::vector<std::uint8_t> zeros(std::size_t(width) * height * bytesPerPixel, 0);
    auto texture = RefPtr<VLTexture2D>::make();
    if (!texture->initWithData(zeros.data(), format, width, height, pixels)) {
        platform::Log::error("VLGridBase: the %ux%u grid texture cannot be made", width, height);
        return false;
    }
    return initWithSize(size, texture.get(), false);
}

void VLGridBase::setTexture(VLTexture2D* texture) {
    _texture = texture;
}

void VLGridBase::setGrabber(VLGrabber* grabber) {
    _grabber = grabber;
}

void VLGridBase::setActive(bool active) {
    _active = active;
    if (!active) {
        VLDirector* director = VLDirector::sharedDirector();
        director->setProjection(director->projection());
    }
}

void VLGridBase::setIsTextureFlipped(bool flipped) {
    if (_isTextureFlipped == flipped)
        return;
    _isTextureFlipped = flipped;
    // VLGrid3D rebuilds from a flat mesh, so vertices moved earlier lose their displacement.
    calculateVertexPoints();
}

void VLGridBase::beforeDraw() {
    // Remembered for afterDraw, which hands the same value back to the director.
    _directorProjection = VLDirector::sharedDirector()->projection();
    set2DProjection();
    if (_grabber)
        _grabber->beforeRender(_texture.get());
}

void VLGridBase::set2DProjection() {
    const CGSize size = VLDirector::sharedDirector()->winSizeInPixels();
    vlGLViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    vmGLMatrixMode(VM_GL_PROJECTION);
    vmGLLoadIdentity();
    vmMat4 ortho;
    // One unit is one pixel with the origin at the lower left: on a 960-pixel width, x = 480 lands
    // at 0 in clip space.
    vmMat4OrthographicProjection(&ortho, 0, size.width, 0, size.height, -1, 1);
    vmGLMultMatrix(&ortho);
    vmGLMatrixMode(VM_GL_MODELVIEW);
    vmGLLoadIdentity();
    vlNotifyProjectionChanged();
}

void VLGridBase::afterDraw(VLNode* target) {
    // Drawing must leave the texture's framebuffer before blit samples that texture, since GL
    // leaves reading and writing the same texture undefined.
    if (_grabber)
        _grabber->afterRender(_texture.get());
    VLDirector::sharedDirector()->setProjection(_directorProjection);
    if (target && target->hasCamera() && target->camera()->dirty()) {
        // Moving to the anchor and back around locate() makes the camera act about the anchor
        // point instead of the node's origin.
        const CGPoint anchor = target->anchorPointInPoints();
        vmGLTranslatef(anchor.x, anchor.y, 0);
        target->camera()->locate();
        vmGLTranslatef(-anchor.x, -anchor.y, 0);
    }
    // Bound just before blit because drawMesh binds no texture itself.
    vlGLBindTexture2D(_texture ? _texture->name() : 0);
    blit();
}

void VLGridBase::blit() {
    throw VLException("GridBase", "Abstract class needs implementation");
}

void VLGridBase::reuse() {
    throw VLException("GridBase", "Abstract class needs implementation");
}

void VLGridBase::drawMesh(const void* vertices, const void* texCoordinates,
                          const std::vector<GLushort>& indices) {
    VLGLProgram* program = shaderProgram();
    if (!program || indices.empty())
        return;
    program->use();
    program->setUniformsForBuiltins();
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_TexCoords);
    // With no buffer bound, the pointers below are client memory addresses; with one bound, GL
    // would read them as offsets into it. The arrays must stay valid until the draw call returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVLVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    VLDirector::addDrawCalls(1);
}

bool VLGridBase::takeReuse() {
    // A count of 2 makes the next two calls return true and the third false; it never drops below
    // zero through here.
    if (_reuseGrid <= 0)
        return false;
    --_reuseGrid;
    return true;
}

void VLGridBase::calculateVertexPoints() {
    throw VLException("GridBase", "Abstract class needs implementation");
}

std::string VLGridBase::description() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<%s = %p | Dimensions = %ldx%ld>", className(),
                  static_cast<const void*>(this), static_cast<long>(_gridSize.width),
                  static_cast<long>(_gridSize.height));
    return buffer;
}
