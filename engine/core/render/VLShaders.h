#pragma once

// The sources of the engine's built-in shaders, without the precision line and the uniform header that
// `VLGLProgram` puts in front of every source.

extern const char* const vlPositionTextureColor_vert;
extern const char* const vlPositionTextureColor_frag;
extern const char* const vlPositionTextureColorAlphaTest_frag;
extern const char* const vlPositionColor_vert;
extern const char* const vlPositionColor_frag;
extern const char* const vlPositionTexture_vert;
extern const char* const vlPositionTexture_frag;
extern const char* const vlPositionTexture_uColor_vert;
extern const char* const vlPositionTexture_uColor_frag;
extern const char* const vlPositionTextureA8Color_vert;
extern const char* const vlPositionTextureA8Color_frag;
extern const char* const vlPosition_uColor_vert;
extern const char* const vlPosition_uColor_frag;
extern const char* const vlPositionLengthTextureColor_vert;
extern const char* const vlPositionLengthTextureColor_frag;
