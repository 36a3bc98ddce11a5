/*
 * Turns a moving head position into a textured strip whose points age and vanish. setPosition only
 * records where the head is; the next update ages the stored points, closes the gaps left by faded
 * ones and may append the head as a new point, and draw sends the result to GL. The buffers run in
 * parallel: point i owns entry i of the positions and life values, and entries 2i and 2i+1 of the
 * vertices, texture coordinates and colours. initWithFade must succeed first, because it sizes
 * these buffers and schedules update.
 */
#include "engine/nodes/VLMotionStreak.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/Log.h"

#include <cmath>

using platform::Log;

namespace {

// Left squared to save a square root; callers compare it with _minSeg, which is stored squared
// too.
float distanceSquared(CGPoint a, CGPoint b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

VLMotionStreak* VLMotionStreak::streakWithFade(float fade, float minSeg, float stroke, vlColor3B color,
                                               VLTexture2D* texture) {
    auto* streak = newAutoreleased<VLMotionStreak>();
    return streak->initWithFade(fade, minSeg, stroke, color, texture) ? streak : nullptr;
}

VLMotionStreak* VLMotionStreak::streakWithFade(float fade, float minSeg, float stroke, vlColor3B color,
                                               const std::string& path) {
    auto* streak = newAutoreleased<VLMotionStreak>();
    return streak->initWithFade(fade, minSeg, stroke, color, path) ? streak : nullptr;
}

VLMotionStreak::VLMotionStreak() = default;
VLMotionStreak::~VLMotionStreak() = default;

// A failed load is only logged: the null texture goes on to the other overload, which accepts it.
bool VLMotionStreak::initWithFade(float fade, float minSeg, float stroke, vlColor3B color,
                                  const std::string& path) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(path);
    if (!texture)
        Log::warning("VLMotionStreak: no texture from \"%s\"", path.c_str());
    return initWithFade(fade, minSeg, stroke, color, texture);
}

// The range tests are written negated so that a NaN fade or stroke fails them as well. A fade of
// 0.5 s gives 0.5 x 60 + 2 = 32 points.
bool VLMotionStreak::initWithFade(float fade, float minSeg, float stroke, vlColor3B color,
                                  VLTexture2D* texture) {
    // The capacity comes from the fade: it must be a positive time that needs a sane number of points.
    if (!(fade > 0) || !(fade * 60.0f < float(kMaxPoints - 2)) || !(stroke >= 0)) {
        Log::warning("VLMotionStreak: fade %g s with stroke %g cannot make a streak", double(fade),
                     double(stroke));
        return false;
    }
    // Qualified, because this class's own setPosition would move the head and mark the start as
    // known.
    VLNode::setPosition({0, 0});
    setAnchorPoint({0, 0});
    setIgnoreAnchorPointForPosition(true);
    // Until the first setPosition, update returns at once, so no trail is drawn from the origin to
    // the real start.
    _startingPositionInitialized = false;
    _positionR = {0, 0};
    _fastMode = true;

    if (minSeg == -1.0f)
        minSeg = stroke / 5.0f;
    // Squared for distanceSquared: a stroke of 10 with the -1 default gives a segment of 2, stored
    // as 4. minSeg() returns this squared value.
    _minSeg = minSeg * minSeg;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;

    _maxPoints = static_cast<unsigned>(fade * 60.0f) + 2;
    _nuPoints = 0;
    _previousNuPoints = 0;
    _pointVertexes.assign(_maxPoints, CGPoint{});
    _pointState.assign(_maxPoints, 0.0f);
    _vertices.assign(std::size_t(_maxPoints) * 2, vlVertex2F{});
    _texCoords.assign(std::size_t(_maxPoints) * 2, vlTex2F{});
    _colorPointer.assign(std::size_t(_maxPoints) * 2, vlColor4B{});

    _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

// The base class is not called, so the node keeps its place and only the head moves.
void VLMotionStreak::setPosition(CGPoint position) {
    _startingPositionInitialized = true;
    _positionR = position;
}

// Changes the rate for points already in the streak too: one with half its life left lasts 2 s
// more after a change to 4 s.
void VLMotionStreak::setFade(float seconds) {
    if (!(seconds > 0)) {
        Log::warning("VLMotionStreak: fade %g s ignored", double(seconds));
        return;
    }
    _fadeDelta = 1.0f / seconds;
}

void VLMotionStreak::setTexture(VLTexture2D* texture) {
    _texture = texture;
}

// setColor serves the points still to come, the loop those already stored. Alpha is left alone
// because update derives it from each point's life.
void VLMotionStreak::tintWithColor(vlColor3B color) {
    setColor(color);
    for (std::size_t i = 0; i < std::size_t(_nuPoints) * 2; ++i) {
        _colorPointer[i].r = color.r;
        _colorPointer[i].g = color.g;
        _colorPointer[i].b = color.b;
    }
}

// Only the count is cleared; the buffers keep their size and are overwritten as new points arrive.
void VLMotionStreak::reset() {
    _nuPoints = 0;
}

void VLMotionStreak::update(float dt) {
    if (!_startingPositionInitialized)
        return;
    // The share of a full life used up in this frame: 0.1 s of a 2 s fade takes 0.05 from each
    // point.
    const float fade = dt * _fadeDelta;

    // Age every point; faded ones drop out and the rest close up behind them.
    unsigned moved = 0;
    for (unsigned i = 0; i < _nuPoints; ++i) {
        _pointState[i] -= fade;
        if (_pointState[i] <= 0) {
            ++moved;
            continue;
        }
        // If points 0 and 1 have faded, point 2 moves to slot 0 and point 3 to slot 1. The target
        // is never past i, so no unread point is overwritten.
        const unsigned to = i - moved;
        if (moved > 0) {
            _pointState[to] = _pointState[i];
            _pointVertexes[to] = _pointVertexes[i];
            _vertices[to * 2] = _vertices[i * 2];
            _vertices[to * 2 + 1] = _vertices[i * 2 + 1];
            for (unsigned side = 0; side < 2; ++side) {
                _colorPointer[to * 2 + side].r = _colorPointer[i * 2 + side].r;
                _colorPointer[to * 2 + side].g = _colorPointer[i * 2 + side].g;
                _colorPointer[to * 2 + side].b = _colorPointer[i * 2 + side].b;
            }
        }
        // Life starts at 1, which gives 255; a point at 0.5 gets 127. Both edges share the value,
        // and for moved points this replaces the alpha that was not copied.
        const auto alpha = static_cast<GLubyte>(_pointState[to] * 255.0f);
        _colorPointer[to * 2].a = alpha;
        _colorPointer[to * 2 + 1].a = alpha;
    }
    _nuPoints -= moved;

    // Add the head where it has moved far enough from the last two points.
    bool append = true;
    // With the buffers full the head waits until a point fades.
    if (_nuPoints >= _maxPoints) {
        append = false;
    } else if (_nuPoints > 0) {
        // Both limits are squared. With _minSeg at 4, the head must be at least 2 from the last
        // point and about 2.83 from the one before it, which also holds back points when the head
        // doubles back.
        const bool nearLast = distanceSquared(_pointVertexes[_nuPoints - 1], _positionR) < _minSeg;
        const bool nearOneBefore =
            _nuPoints > 1 && distanceSquared(_pointVertexes[_nuPoints - 2], _positionR) < _minSeg * 2;
        append = !nearLast && !nearOneBefore;
    }
    if (append) {
        _pointVertexes[_nuPoints] = _positionR;
        _pointState[_nuPoints] = 1.0f;
        const vlColor3B c = displayedColor();
        _colorPointer[_nuPoints * 2] = {c.r, c.g, c.b, 255};
        _colorPointer[_nuPoints * 2 + 1] = {c.r, c.g, c.b, 255};
        if (_fastMode) {
            // A lone point has no direction to take its edges from, so the first point's edges are
            // computed together with the second's. Later points need only their own.
            if (_nuPoints > 1)
                vlVertexLineToPolygon(_pointVertexes, _stroke, _vertices, _nuPoints, 1);
            else if (_nuPoints == 1)
                vlVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, 2);
        }
        ++_nuPoints;
    }
    // Runs after the new point is counted and redoes all edges, so a changed stroke also reaches
    // old points; in fast mode their edges stay as computed.
    if (!_fastMode)
        vlVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, _nuPoints);

    // The coordinates depend on the count alone, so an unchanged count needs no rewrite. Four
    // points get 0, 0.25, 0.5 and 0.75 along the length.
    if (_nuPoints > 0 && _nuPoints != _previousNuPoints) {
        const float step = 1.0f / static_cast<float>(_nuPoints);
        for (unsigned i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = {0, static_cast<float>(i) * step};
            _texCoords[i * 2 + 1] = {1, static_cast<float>(i) * step};
        }
        _previousNuPoints = _nuPoints;
    }
}

void VLMotionStreak::draw() {
    VLGLProgram* program = shaderProgram();
    if (_nuPoints <= 1 || !program)
        return;
    program->use();
    program->setUniformsForBuiltins();
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_PosColorTex);
    vlGLBlendFunc(_blendFunc.src, _blendFunc.dst);
    vlGLBindTexture2D(_texture ? _texture->name() : 0);
    // With no buffer bound, GL reads the pointers below as client memory; otherwise it would take
    // them as offsets into the bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kVLVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glVertexAttribPointer(kVLVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.data());
    glVertexAttribPointer(kVLVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer.data());
    // Two vertices a point: 3 points make 6 vertices and so 4 triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(_nuPoints * 2));
    VLDirector::addDrawCalls(1);
}
