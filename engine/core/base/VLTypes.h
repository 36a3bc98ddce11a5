#pragma once

#include <cstdint>

// Colours, blend factors and the vertex records that the renderer uploads. The records are laid out
// exactly as the GL attribute pointers read them, so their sizes are checked below.

struct vlColor3B {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(vlColor3B x, vlColor3B y) {
        return x.r == y.r && x.g == y.g && x.b == y.b;
    }
};

struct vlColor4B {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(vlColor4B x, vlColor4B y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

struct vlColor4F {
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(vlColor4F x, vlColor4F y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

inline constexpr vlColor3B vlWHITE{255, 255, 255};
inline constexpr vlColor3B vlBLACK{0, 0, 0};

// A pair of GL blend factors.
struct vlBlendFunc {
    unsigned src = 0;
    unsigned dst = 0;
    friend constexpr bool operator==(vlBlendFunc x, vlBlendFunc y) {
        return x.src == y.src && x.dst == y.dst;
    }
};

struct vlVertex2F {
    float x = 0, y = 0;
};

struct vlVertex3F {
    float x = 0, y = 0, z = 0;
};

struct vlTex2F {
    float u = 0, v = 0;
};

struct vlV2F_C4B_T2F {
    vlVertex2F vertices;
    vlColor4B colors;
    vlTex2F texCoords;
};

struct vlV3F_C4B_T2F {
    vlVertex3F vertices;
    vlColor4B colors;
    vlTex2F texCoords;
};

// Corners in the order top-left, bottom-left, top-right, bottom-right.
struct vlV3F_C4B_T2F_Quad {
    vlV3F_C4B_T2F tl, bl, tr, br;
};

// One grid tile, corners in the order bottom-left, bottom-right, top-left, top-right.
struct vlQuad3 {
    vlVertex3F bl, br, tl, tr;
};

static_assert(sizeof(vlV2F_C4B_T2F) == 20);
static_assert(sizeof(vlV3F_C4B_T2F) == 24);
static_assert(sizeof(vlV3F_C4B_T2F_Quad) == 96);
static_assert(sizeof(vlQuad3) == 48);
