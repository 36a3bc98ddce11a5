/*
 * Builds the vertices of a partly shown sprite and draws them with the sprite's texture and blend
 * function. setPercentage() and setType() rebuild the shape through updateProgress(), which picks
 * the radial or the bar routine; both work in a unit square with y up and map each point onto the
 * sprite's quad. Replacing the sprite or switching direction only empties the shared vertex list,
 * and draw() shows nothing until updateProgress() fills it again.
 */
#include "engine/nodes/VLProgressTimer.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLSprite.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

VLProgressTimer::VLProgressTimer(VLSprite* sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
}

VLProgressTimer* VLProgressTimer::progressWithSprite(VLSprite* sprite) {
    return newAutoreleased<VLProgressTimer>(sprite);
}

void VLProgressTimer::setPercentage(float percentage) {
    if (_percentage == percentage)
        return;
    _percentage = vlClampf(percentage, 0, 100);
    updateProgress();
}

void VLProgressTimer::setSprite(VLSprite* sprite) {
    if (_sprite.get() == sprite)
        return;
    _sprite = sprite;
    setContentSize(sprite ? sprite->contentSize() : CGSize{});
    _vertexData.clear();
}

void VLProgressTimer::setType(int type) {
    if (type == _type)
        return;
    // Must come before the rebuild: updateBar() allocates only when the list is empty, so a radial
    // fan of 5 vertices would keep that size as a bar.
    _vertexData.clear();
    _type = type;
    updateProgress();
}

void VLProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == _reverseDirection)
        return;
    _reverseDirection = reverse;
    // A bar needs 4 vertices forwards and 8 in reverse, and updateBar() writes up to index 7
    // without looking at the size, so the list may not survive the switch.
    _vertexData.clear();
}

void VLProgressTimer::setMidpoint(CGPoint midpoint) {
    _midpoint = vlPointClamp(midpoint, {0, 0}, {1, 1});
}

vlColor3B VLProgressTimer::color() const {
    return _sprite ? _sprite->color() : vlColor3B{0, 0, 0};
}

void VLProgressTimer::setColor(vlColor3B color) {
    if (_sprite)
        _sprite->setColor(color);
    updateColor();
}

std::uint8_t VLProgressTimer::opacity() const {
    return _sprite ? _sprite->opacity() : 0;
}

void VLProgressTimer::setOpacity(std::uint8_t opacity) {
    if (_sprite)
        _sprite->setOpacity(opacity);
    updateColor();
}

void VLProgressTimer::updateProgress() {
    if (_type == kVLProgressTimerTypeRadial)
        updateRadial();
    else if (_type == kVLProgressTimerTypeBar)
        updateBar();
}

void VLProgressTimer::updateColor() {
    if (!_sprite || _vertexData.empty())
        return;
    const vlColor4B colour = _sprite->quad().tl.colors;
    for (vlV2F_C4B_T2F& vertex : _vertexData)
        vertex.colors = colour;
}

vlTex2F VLProgressTimer::textureCoordFromAlphaPoint(CGPoint alpha) const {
    if (!_sprite)
        return {};
    const vlTex2F min = _sprite->quad().bl.texCoords;
    const vlTex2F max = _sprite->quad().tr.texCoords;
    // In a rotated texture rectangle u runs along the picture's height, so {0.2, 0.9} is looked up
    // as {0.9, 0.2}. Positions in vertexFromAlphaPoint() need no such swap.
    if (_sprite->textureRectRotated())
        alpha = {alpha.y, alpha.x};
    return {min.u * (1 - alpha.x) + max.u * alpha.x, min.v * (1 - alpha.y) + max.v * alpha.y};
}

vlVertex2F VLProgressTimer::vertexFromAlphaPoint(CGPoint alpha) const {
    if (!_sprite)
        return {};
    const vlVertex3F min = _sprite->quad().bl.vertices;
    const vlVertex3F max = _sprite->quad().tr.vertices;
    return {min.x * (1 - alpha.x) + max.x * alpha.x, min.y * (1 - alpha.y) + max.y * alpha.y};
}

// Forwards the byte gives (1, 1), (1, 0), (0, 0), (0, 1), clockwise from the top right; reversed
// it gives (0, 1), (0, 0), (1, 0), (1, 1), counterclockwise from the top left.
CGPoint VLProgressTimer::boundaryTexCoord(unsigned index) const {
    if (index > 3)
        return {};
    // One byte holds the four corners: bit 2i+1 is x and bit 2i is y of corner i, read backwards when
    // reversed.
    constexpr unsigned corners = 0x4B;
    if (_reverseDirection)
        return {float((corners >> (7 - index * 2)) & 1), float((corners >> (6 - index * 2)) & 1)};
    return {float((corners >> (index * 2 + 1)) & 1), float((corners >> (index * 2)) & 1)};
}

void VLProgressTimer::setVertex(std::size_t index, CGPoint alpha) {
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

// Builds a fan of the centre, the 12 o'clock point, the corners already passed and the tip, where
// the ray at the current angle leaves the square. Forwards at 25% about (0.5, 0.5) the ray points
// at (1, 0.5) and meets the right side, i = 1, so the fan is centre, (0.5, 1), (1, 1), (1, 0.5).
void VLProgressTimer::updateRadial() {
    if (!_sprite)
        return;
    const float alpha = _percentage / 100;
    const float pi = 3.14159265358979f;
    const float angle = 2 * pi * (_reverseDirection ? alpha : 1 - alpha);
    const CGPoint topMid{_midpoint.x, 1};
    const CGPoint percentagePt = vlPointRotateByAngle(topMid, _midpoint, angle);

    int index = 0;
    CGPoint hit;
    // At both ends the ray runs at the split of the top edge and could match either half, so the
    // index is set by hand: 0 gives a fan of no area, 4 passes all four corners.
    if (alpha == 0) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1) {
        hit = topMid;
        index = 4;
    } else {
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            const int pIndex = (i + 3) % 4;
            CGPoint edgeA = boundaryTexCoord(unsigned(i % 4));
            CGPoint edgeB = boundaryTexCoord(unsigned(pIndex));
            // The top edge is split at the 12 o'clock point.
            if (i == 0)
                edgeB = vlPointLerp(edgeA, edgeB, 1 - _midpoint.x);
            else if (i == 4)
                edgeA = vlPointLerp(edgeA, edgeB, 1 - _midpoint.x);
            float s = 0, t = 0;
            if (!vlPointLineIntersect(edgeA, edgeB, _midpoint, percentagePt, &s, &t))
                continue;
            // Both halves of the top edge lie on one line, so only s tells which is hit. For the
            // other sides the smallest t that is not negative is enough: it marks the first side
            // ahead.
            if ((i == 0 || i == 4) && !(0 <= s && s <= 1))
                continue;
            if (t >= 0 && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = _midpoint + (percentagePt - _midpoint) * minT;
    }

    const std::size_t count = std::size_t(index + 3);
    bool sameIndexCount = true;
    // An unchanged count means the tip is still on the same side and only the last vertex moves. A
    // new count zeroes the list, colours included, so updateColor() must follow.
    if (_vertexData.size() != count) {
        sameIndexCount = false;
        _vertexData.assign(count, {});
    }
    updateColor();
    if (!sameIndexCount) {
        setVertex(0, _midpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i)
            setVertex(std::size_t(i + 2), boundaryTexCoord(unsigned(i)));
    }
    setVertex(count - 1, hit);
}

void VLProgressTimer::updateBar() {
    if (!_sprite)
        return;
    const float alpha = _percentage / 100;
    // Half the bar's size per axis; a rate of 0 keeps the full extent. At 30% with rate (1, 0) it
    // is (0.15, 0.5). About midpoint (0, 0.5) x runs from -0.15 to 0.15, and the shift below makes
    // that 0 to 0.3, a bar growing from the left.
    const CGPoint offset{(1 - _barChangeRate.x + _barChangeRate.x * alpha) * 0.5f,
                         (1 - _barChangeRate.y + _barChangeRate.y * alpha) * 0.5f};
    CGPoint min = _midpoint - offset;
    CGPoint max = _midpoint + offset;
    // Shifted back into the unit square, keeping its size.
    if (min.x < 0) {
        max.x += -min.x;
        min.x = 0;
    }
    if (max.x > 1) {
        min.x -= max.x - 1;
        max.x = 1;
    }
    if (min.y < 0) {
        max.y += -min.y;
        min.y = 0;
    }
    if (max.y > 1) {
        min.y -= max.y - 1;
        max.y = 1;
    }

    if (!_reverseDirection) {
        if (_vertexData.empty())
            _vertexData.assign(4, {});
        setVertex(0, {min.x, max.y});
        setVertex(1, {min.x, min.y});
        setVertex(2, {max.x, max.y});
        setVertex(3, {max.x, min.y});
    } else {
        // Two strips cover the picture left and right of the rectangle, leaving it out. The outer
        // edges stay put and are written once; the inner ones move with the percentage.
        if (_vertexData.empty()) {
            _vertexData.assign(8, {});
            setVertex(0, {0, 1});
            setVertex(1, {0, 0});
            setVertex(6, {1, 1});
            setVertex(7, {1, 0});
        }
        setVertex(2, {min.x, max.y});
        setVertex(3, {min.x, min.y});
        setVertex(4, {max.x, max.y});
        setVertex(5, {max.x, min.y});
    }
    updateColor();
}

void VLProgressTimer::draw() {
    VLGLProgram* program = shaderProgram();
    if (_vertexData.empty() || !_sprite || !program)
        return;
    vlGLEnable(static_cast<unsigned>(glServerState()));
    program->use();
    program->setUniformsForBuiltins();
    const vlBlendFunc blend = _sprite->blendFunc();
    vlGLBlendFunc(blend.src, blend.dst);
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_PosColorTex);
    VLTexture2D* texture = _sprite->texture();
    vlGLBindTexture2D(texture ? texture->name() : 0);
    // With no buffer bound GL takes the pointers below as client memory, read when glDrawArrays
    // runs, so the list must not change in between.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const unsigned char*>(_vertexData.data());
    constexpr GLsizei stride = sizeof(vlV2F_C4B_T2F);
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(vlV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(vlV2F_C4B_T2F, texCoords));
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(vlV2F_C4B_T2F, colors));
    const GLsizei count = static_cast<GLsizei>(_vertexData.size());
    if (_type == kVLProgressTimerTypeRadial) {
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        VLDirector::addDrawCalls(1);
    } else if (_type == kVLProgressTimerTypeBar) {
        if (!_reverseDirection) {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
            VLDirector::addDrawCalls(1);
        } else {
            // Each half of the 8 vertices is a strip of its own; a single strip would also fill
            // the rectangle left out.
            glDrawArrays(GL_TRIANGLE_STRIP, 0, count / 2);
            glDrawArrays(GL_TRIANGLE_STRIP, 4, count / 2);
            VLDirector::addDrawCalls(2);
        }
    }
}
