/*
 * Fills a rectangle with one colour by drawing four coloured vertices as a triangle strip. The
 * factories and shorter initialisers lead to the three-argument initWithColor, which sets up
 * blending, colours, corners and shader. From then on setContentSize keeps the corners in step
 * with the size, and updateColor, which a subclass can replace, refills the vertex colours when
 * colour or opacity changes here or in a parent. draw submits the two arrays as they stand.
 */
#include "engine/nodes/VLLayerColor.h"

#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Log.h"

#include <GLES2/gl2.h>
#include <cmath>

VLLayerColor* VLLayerColor::layerWithColor(vlColor4B color) {
    auto* layer = newAutoreleased<VLLayerColor>();
    return layer->initWithColor(color) ? layer : nullptr;
}

VLLayerColor* VLLayerColor::layerWithColor(vlColor4B color, float width, float height) {
    auto* layer = newAutoreleased<VLLayerColor>();
    return layer->initWithColor(color, width, height) ? layer : nullptr;
}

VLLayerColor* VLLayerColor::node() {
    auto* layer = newAutoreleased<VLLayerColor>();
    return layer->init() ? layer : nullptr;
}

bool VLLayerColor::init() {
    return initWithColor({0, 0, 0, 0});
}

bool VLLayerColor::initWithColor(vlColor4B color) {
    const CGSize size = VLDirector::sharedDirector()->winSize();
    return initWithColor(color, size.width, size.height);
}

bool VLLayerColor::initWithColor(vlColor4B color, float width, float height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
        platform::Log::warning("VLLayerColor: size %g x %g refused", width, height);
        return false;
    }
    // Called by its qualified name, because the virtual init() would lead back into this function.
    if (!VLLayerRGBA::init())
        return false;
    _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    // Straight to the stored values: updateColor below fills the vertices once.
    VLLayerRGBA::setColor({color.r, color.g, color.b});
    VLLayerRGBA::setOpacity(color.a);
    // setContentSize writes just the coordinates that depend on the size, so the zeros of the
    // others have to be laid down here first.
    for (vlVertex2F& vertex : _squareVertices)
        vertex = {0, 0};
    // A virtual call: a subclass gets its own updateColor here, so the fields that one reads must
    // be set before this initialiser runs.
    updateColor();
    setContentSize({width, height});
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionColor));
    return true;
}

void VLLayerColor::setContentSize(CGSize size) {
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = {size.width, size.height};
    VLLayerRGBA::setContentSize(size);
}

void VLLayerColor::changeWidth(float width, float height) {
    setContentSize({width, height});
}

void VLLayerColor::changeWidth(float width) {
    setContentSize({width, contentSize().height});
}

void VLLayerColor::changeHeight(float height) {
    setContentSize({contentSize().width, height});
}

void VLLayerColor::updateColor() {
    // The displayed values, not the layer's own, so that a tint or fade cascaded from a parent
    // reaches the vertices.
    const vlColor3B c = displayedColor();
    const vlColor4F colour{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, displayedOpacity() / 255.0f};
    for (vlColor4F& vertex : _squareColors)
        vertex = colour;
}

void VLLayerColor::setColor(vlColor3B color) {
    // The base goes first because updateColor reads the displayed colour that it keeps.
    VLLayerRGBA::setColor(color);
    updateColor();
}

void VLLayerColor::setOpacity(std::uint8_t opacity) {
    VLLayerRGBA::setOpacity(opacity);
    updateColor();
}

void VLLayerColor::updateDisplayedColor(vlColor3B parentColor) {
    VLLayerRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void VLLayerColor::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    VLLayerRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void VLLayerColor::draw() {
    VLGLProgram* program = shaderProgram();
    if (!program)
        return;
    program->use();
    program->setUniformsForBuiltins();
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_Color);
    // With a buffer bound, GL would take the two pointers below as offsets into it instead of
    // memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _squareVertices);
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    VLDirector::addDrawCalls(1);
}
