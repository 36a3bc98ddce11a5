// The least any program pays to show a first frame on this machine's GL: SDL's video, a window with the
// game's OpenGL ES 2 context (RGB565, 24-bit depth, 8-bit stencil), one clear and one swap, and nothing of
// the game or its engine. With --quad the frame also draws one blended, textured quad, the least a picture
// costs (the driver builds its first program and drawing state). It prints "first frame X s after the program
// started", counted as the game counts its "Touch to Start".
//
//     gl-start-floor [--quad]
#include "platform/core/ProcessClock.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

GLuint floorShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// One textured quad over the window, blended as the engine blends its sprites.
void drawFloorQuad() {
    const GLuint program = glCreateProgram();
    glAttachShader(program, floorShader(GL_VERTEX_SHADER, "attribute vec4 a_position; varying vec2 v_uv;\n"
                                                          "void main() { gl_Position = a_position;\n"
                                                          "  v_uv = a_position.xy * 0.5 + 0.5; }\n"));
    glAttachShader(program,
                   floorShader(GL_FRAGMENT_SHADER, "precision highp float; varying vec2 v_uv;\n"
                                                   "uniform sampler2D u_texture;\n"
                                                   "void main() { gl_FragColor = texture2D(u_texture, "
                                                   "v_uv); }\n"));
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    glUseProgram(program);
    const std::array<GLubyte, 16> pixels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const std::array<GLfloat, 8> corners{-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

int main(int argc, char** argv) {
    const bool quad = argc == 2 && std::strcmp(argv[1], "--quad") == 0;
    if (argc > 2 || (argc == 2 && !quad)) {
        std::fprintf(stderr, "usage: gl-start-floor [--quad]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gl-start-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("gl-start-floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          960, 640, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "gl-start-floor: %s\n", SDL_GetError());
        return 1;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (quad)
        drawFloorQuad();
    SDL_GL_SwapWindow(window);
    glFinish();
    std::printf("first frame %.3f s after the program started\n",
                platform::ProcessClock::secondsSinceStart());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
