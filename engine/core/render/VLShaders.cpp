/*
 * Holds the GLSL ES text of the built-in programs as constant strings, meant to be linked in
 * vertex and fragment pairs. Each vertex source moves a_position by VL_MVPMatrix, which it uses
 * but does not declare, and hands colour, texture coordinates or both on as varyings. A varying
 * that a fragment source reads must have the same name and type in its vertex source.
 */
#include "engine/core/render/VLShaders.h"

const char* const vlPositionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = VL_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Full precision where the device has it: Mesa's software renderer turns lower precisions into half floats,
// and a shader with those conversions loses its fast path for unrotated quads (texture times colour, 8 bits
// a channel); on hardware this shader's two multiplies cost the same at either precision.
const char* const vlPositionTextureColor_frag = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D VL_Texture0;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(VL_Texture0, v_texCoord);
}
)";

// Needs a vertex source that writes both varyings, as vlPositionTextureColor_vert does. The test
// uses the texture's alpha alone: with a threshold of 0.5 a texel of alpha 0.4 is dropped,
// whatever the vertex colour's alpha.
const char* const vlPositionTextureColorAlphaTest_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D VL_Texture0;
uniform float VL_AlphaValue;
void main() {
    vec4 texColor = texture2D(VL_Texture0, v_texCoord);
    // Cut-outs drawn into the stencil: anything at or below the threshold leaves no trace at all.
    if (texColor.a <= VL_AlphaValue)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const vlPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = VL_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const vlPositionColor_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const vlPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = VL_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const vlPositionTexture_frag = R"(
precision lowp float;
varying vec2 v_texCoord;
uniform sampler2D VL_Texture0;
void main() {
    gl_FragColor = texture2D(VL_Texture0, v_texCoord);
}
)";

const char* const vlPositionTexture_uColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = VL_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One colour serves the whole draw call. A uniform is zero after linking, so until u_color is set
// the output is all zero.
const char* const vlPositionTexture_uColor_frag = R"(
precision lowp float;
uniform vec4 u_color;
varying vec2 v_texCoord;
uniform sampler2D VL_Texture0;
void main() {
    gl_FragColor = texture2D(VL_Texture0, v_texCoord) * u_color;
}
)";

const char* const vlPositionTextureA8Color_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = VL_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Only the texture's alpha counts: vertex colour (1, 0, 0, 0.8) on a texel of alpha 0.5 gives (1,
// 0, 0, 0.4). An alpha-only texture samples as black, so multiplying by its rgb would lose the
// colour.
const char* const vlPositionTextureA8Color_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D VL_Texture0;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(VL_Texture0, v_texCoord).a);
}
)";

// u_pointSize matters only when points are drawn, and must be set before that.
const char* const vlPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = VL_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

const char* const vlPosition_uColor_frag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// The colour is premultiplied here, (1, 0, 0, 0.5) becoming (0.5, 0, 0, 0.5), so that the fragment
// source can fade all four channels by one factor. The attribute is spelled a_texcoord, unlike in
// the other sources.
const char* const vlPositionLengthTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = VL_MVPMatrix * a_position;
}
)";

// Reads no texture: the coordinate's length is the distance from a centre, and beyond 1 nothing
// shows. With derivatives the edge is smoothed: if fwidth has length 0.1, a distance of 0.95 gives
// half strength. Without them the edge is a hard cut.
const char* const vlPositionLengthTextureColor_frag = R"(
#extension GL_OES_standard_derivatives : enable
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main() {
#if defined GL_OES_standard_derivatives
    gl_FragColor = v_color * smoothstep(0.0, length(fwidth(v_texcoord)), 1.0 - length(v_texcoord));
#else
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
#endif
}
)";
