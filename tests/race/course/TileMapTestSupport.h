#pragma once

#include "CourseTestSupport.h"
#include "TempDir.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/FastTMXTiledMap.h"

#include <GLES3/gl3.h>
#include <cstring>
#include <string>
#include <vector>

// Course tile maps built from small TMX texts (tileset images written to a scratch folder) or from the
// bundle's fixtures, on the headless course director, with the GL buffers of a layer read back.
class TileMapTest : public CourseTest {
protected:
    void TearDown() override {
        platform::Log::setLevel(platform::Log::Level::Info);
        // Layers with animations are scheduled; a node that never ran is cleaned up by whoever made it.
        for (const RefPtr<VLNode>& node : _built)
            node->cleanup();
        _built.clear();
        CourseTest::TearDown();
    }

    template <class T>
    RefPtr<T> keep(RefPtr<T> node) {
        if (node)
            _built.push_back(node);
        return node;
    }

    // An opaque image of `tiles` square tiles of `tile` pixels in a row, each a flat grey of its own.
    std::string writeTileset(const std::string& name, int tile, int tiles) {
        platform::PngImage image(tile * tiles, tile);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = p[1] = p[2] = std::uint8_t(40 + 20 * (x / tile));
                p[3] = 255;
            }
        image.write(_dir.path(name));
        return _dir.path(name);
    }

    // A tileset element over `image` (relative to the scratch folder), with `extra` attributes and children.
    static std::string tileset(const std::string& image, int tile, const std::string& attributes = "",
                               const std::string& children = "") {
        return "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"" + std::to_string(tile) + "\" tileheight=\"" +
               std::to_string(tile) + "\"" + attributes + "><image source=\"" + image + "\"/>" + children +
               "</tileset>";
    }

    // A tile's properties "Next" and "Delay" (either left out when null).
    static std::string frame(int id, const char* next, const char* delay) {
        std::string properties;
        if (next)
            properties += "<property name=\"Next\" value=\"" + std::string(next) + "\"/>";
        if (delay)
            properties += "<property name=\"Delay\" value=\"" + std::string(delay) + "\"/>";
        return "<tile id=\"" + std::to_string(id) + "\"><properties>" + properties + "</properties></tile>";
    }

    RefPtr<FastTMXTiledMap> mapFromXML(const std::string& xml, float limit = 1, bool shell = false) {
        auto info = RefPtr<VLTMXMapInfo>(VLTMXMapInfo::formatWithXML(xml, _dir.root()));
        EXPECT_TRUE(info) << xml;
        auto map = RefPtr<FastTMXTiledMap>::make();
        map->initWithMapInfo(info.get(), limit, shell);
        return keep(map);
    }

    RefPtr<FastTMXTiledMap> bundleMap(const std::string& file, float limit = 1) {
        return keep(RefPtr<FastTMXTiledMap>(FastTMXTiledMap::tiledMapWithTMXFile(file, limit)));
    }

    // The layer drawn once as the director draws it (its parents' transforms applied).
    static void drawOnce(FastTMXTiledMap& map) {
        vmGLPushMatrix();
        map.visit();
        vmGLPopMatrix();
    }

    // The texture coordinates of the layer's window, as the GL buffer holds them.
    static std::vector<float> texCoords(const FastTMXLayer& layer) {
        const auto slots = std::size_t(layer.screenGridSize().width * layer.screenGridSize().height);
        return readBuffer<float>(GL_ARRAY_BUFFER, layer.buffers()[1], slots * 8);
    }

    static std::vector<GLushort> indices(const FastTMXLayer& layer) {
        return readBuffer<GLushort>(GL_ELEMENT_ARRAY_BUFFER, layer.buffers()[2],
                                    std::size_t(layer.lastVertexCount()));
    }

    template <class T>
    static std::vector<T> readBuffer(GLenum target, GLuint buffer, std::size_t count) {
        std::vector<T> values(count);
        if (count == 0)
            return values;
        vlGLBindVAO(0);
        glBindBuffer(target, buffer);
        const void* mapped = glMapBufferRange(target, 0, GLsizeiptr(count * sizeof(T)), GL_MAP_READ_BIT);
        EXPECT_NE(mapped, nullptr) << "the driver cannot read buffers back";
        if (mapped)
            std::memcpy(values.data(), mapped, count * sizeof(T));
        glUnmapBuffer(target);
        glBindBuffer(target, 0);
        return values;
    }

    TempDir _dir;
    std::vector<RefPtr<VLNode>> _built;
};
