/*
 * Shows one bundled picture as a textured quad, using a small GL program of its own. Loading picks
 * the file for the device, decodes it, then builds the program and the texture; drawing clears the
 * viewport and lays the picture over it. The texture name links the two: it stays 0 until loading
 * has got through the shaders, and drawing stops after the clear while it is 0. A GL context must
 * be current for loading, for drawing and when a loaded splash is destroyed.
 */
#include "app/shell/BootSplash.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PngImage.h"

#include <GLES2/gl2.h>
#include <filesystem>

using platform::DeviceProfile;
using platform::Log;

namespace {

// Positions arrive in clip space already, so there is no matrix; the scaling to the screen's shape
// is done on the corners in draw.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Returns 0 on failure, which GL never gives to a real shader, so load can test the result as a
// flag.
unsigned compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::error("splash shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// A name still at 0 was never created, as after a load that failed on the image.
BootSplash::~BootSplash() {
    if (_texture)
        glDeleteTextures(1, &_texture);
    if (_program)
        glDeleteProgram(_program);
}

// Phone and Retina leave the switch and share the 3.5-inch picture returned after it.
std::string BootSplash::imageNameFor(const DeviceProfile& device) {
    switch (device.kind) {
    case DeviceProfile::Kind::Tablet:
        return "splash_ipad.png";
    case DeviceProfile::Kind::Retina4:
        return "splash_Retina4.png";
    case DeviceProfile::Kind::Phone:
    case DeviceProfile::Kind::Retina:
        break;
    }
    return "splash_retina3_5.png";
}

bool BootSplash::load(const DeviceProfile& device) {
    const std::string name = imageNameFor(device);
    std::string path = platform::Paths::bundlePath(name);
    // Retina screens and tablets look for the high-density picture first.
    if (device.screenScale > 1 || device.idiom == DeviceProfile::Idiom::Pad) {
        // Dropping four characters removes ".png", which each name above ends in:
        // "splash_ipad.png" becomes "splash_ipad-hd.png". The plain path stays when that file does
        // not exist.
        const std::string hd = platform::Paths::bundlePath(name.substr(0, name.size() - 4) + "-hd.png");
        if (std::filesystem::exists(hd))
            path = hd;
    }
    std::string error;
    const auto image = platform::PngImage::read(path, &error);
    if (!image) {
        Log::error("no splash image: %s", error.c_str());
        return false;
    }
    // GL work starts after the image has been read, so a missing picture creates no GL objects.
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs)
        return false;
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    // Locations take effect at the next link, so they are bound before it; draw relies on 0 and 1.
    glBindAttribLocation(_program, 0, "a_position");
    glBindAttribLocation(_program, 1, "a_texCoord");
    glLinkProgram(_program);
    // An attached shader is merely marked for deletion here and lives as long as the program needs
    // it.
    glDeleteShader(vs);
    glDeleteShader(fs);

    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2 samples a texture whose sides are not powers of two as black unless it is
    // clamped and its minifying filter uses no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->pixels.data());
    _imageWidth = image->width;
    _imageHeight = image->height;
    Log::info("splash %s (%dx%d)", path.c_str(), _imageWidth, _imageHeight);
    return true;
}

void BootSplash::draw(int viewportWidth, int viewportHeight) {
    glViewport(0, 0, viewportWidth, viewportHeight);
    glClearColor(0.13f, 0.09f, 0.22f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A window of zero height would also divide by zero below.
    if (!_texture || viewportWidth <= 0 || viewportHeight <= 0)
        return;
    // Fill the screen keeping the picture's proportions; what overflows is cut at the edges.
    const float imageAspect = static_cast<float>(_imageWidth) / static_cast<float>(_imageHeight);
    // The side that would fall short is stretched past the clip edge. A 960x640 picture (1.5) on a
    // 1024x768 view (1.333) gives sx = 1.125 and sy = 1, so a ninth of its width is lost, half on
    // each side.
    const float viewAspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    float sx = 1, sy = 1;
    if (imageAspect > viewAspect)
        sx = imageAspect / viewAspect;
    else
        sy = viewAspect / imageAspect;
    // Four corners of x, y, u, v in strip order: bottom left, bottom right, top left, top right. v
    // is 0 at the top because the first uploaded row belongs there.
    const GLfloat vertices[] = {-sx, -sy, 0, 1, sx, -sy, 1, 1, -sx, sy, 0, 0, sx, sy, 1, 0};
    glUseProgram(_program);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // These pointers address the local array, which holds only while no buffer is bound to
    // GL_ARRAY_BUFFER.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), vertices + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Left enabled, the arrays would still point at this function's stack in later draws.
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
}
