/*
 * Hands out linked shader programs by key, building the engine's own from a table when they are
 * first asked for. programForKey looks in the map, then in the table, and has buildDefault compile
 * an entry and store it; loadDefaultShaders does the same for the whole table ahead of time.
 * _defaultsTried holds a bit for each table entry already attempted or replaced through
 * addProgram, so the built-in version neither gets built twice nor overwrites a caller's program.
 */
#include "engine/core/render/VLShaderCache.h"

#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaders.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <iterator>

namespace {

RefPtr<VLShaderCache>& shaderCacheSlot() {
    static RefPtr<VLShaderCache> shared;
    return shared;
}

using Attribute = VLShaderCache::Attribute;

struct DefaultProgram {
    const char* key;
    // Points at the source variable, not at the text, so the text is read when the program is
    // built and this table does not depend on the order in which globals are initialised.
    const char* const* vertex;
    const char* const* fragment;
    Attribute attributes[3];
    int attributeCount;
};

constexpr Attribute position{kVLAttributeNamePosition, kVLVertexAttrib_Position};
constexpr Attribute color{kVLAttributeNameColor, kVLVertexAttrib_Color};
constexpr Attribute texCoord{kVLAttributeNameTexCoord, kVLVertexAttrib_TexCoords};

// An entry's position here is its bit in _defaultsTried. The last entry names its texture
// coordinate attribute itself but binds it to the same index as the others.
const DefaultProgram defaults[] = {
    {kVLShader_PositionTextureColor,
     &vlPositionTextureColor_vert,
     &vlPositionTextureColor_frag,
     {position, color, texCoord},
     3},
    {kVLShader_PositionTextureColorAlphaTest,
     &vlPositionTextureColor_vert,
     &vlPositionTextureColorAlphaTest_frag,
     {position, color, texCoord},
     3},
    {kVLShader_PositionColor, &vlPositionColor_vert, &vlPositionColor_frag, {position, color}, 2},
    {kVLShader_PositionTexture, &vlPositionTexture_vert, &vlPositionTexture_frag, {position, texCoord}, 2},
    {kVLShader_PositionTexture_uColor,
     &vlPositionTexture_uColor_vert,
     &vlPositionTexture_uColor_frag,
     {position, texCoord},
     2},
    {kVLShader_PositionTextureA8Color,
     &vlPositionTextureA8Color_vert,
     &vlPositionTextureA8Color_frag,
     {position, color, texCoord},
     3},
    {kVLShader_Position_uColor, &vlPosition_uColor_vert, &vlPosition_uColor_frag, {position}, 1},
    {kVLShader_PositionLengthTexureColor,
     &vlPositionLengthTextureColor_vert,
     &vlPositionLengthTextureColor_frag,
     {position, color, {"a_texcoord", kVLVertexAttrib_TexCoords}},
     3},
};

static_assert(std::size(defaults) <= sizeof(unsigned) * 8, "one bit of _defaultsTried per built-in program");

std::size_t defaultIndex(const std::string& key) {
    for (std::size_t i = 0; i < std::size(defaults); ++i)
        if (key == defaults[i].key)
            return i;
    // The table's size stands for "not a built-in key"; callers compare against it before using
    // the index.
    return std::size(defaults);
}

} // namespace

VLShaderCache* VLShaderCache::sharedShaderCache() {
    RefPtr<VLShaderCache>& shared = shaderCacheSlot();
    if (!shared)
        shared = RefPtr<VLShaderCache>::make();
    return shared.get();
}

void VLShaderCache::purgeSharedShaderCache() {
    shaderCacheSlot().reset();
}

VLShaderCache::VLShaderCache() {
    _programs.reserve(10);
}

void VLShaderCache::loadDefaultShaders() {
    for (std::size_t i = 0; i < std::size(defaults); ++i)
        buildDefault(i);
}

void VLShaderCache::buildDefault(std::size_t index) const {
    const unsigned bit = 1u << index;
    if (_defaultsTried & bit)
        return;
    // Set before the build, so an attempt that yields no program is not repeated at each lookup.
    // Index 2, for example, sets bit value 4.
    _defaultsTried |= bit;
    const DefaultProgram& entry = defaults[index];
    RefPtr<VLGLProgram> program =
        buildEngineProgram(entry.key, *entry.vertex, *entry.fragment,
                           std::span<const Attribute>(entry.attributes, std::size_t(entry.attributeCount)));
    if (program)
        _programs[entry.key] = program;
}

RefPtr<VLGLProgram> VLShaderCache::buildEngineProgram(const char* key, const char* vertexSource,
                                                      const char* fragmentSource,
                                                      std::span<const Attribute> attributes) {
    RefPtr<VLGLProgram> program = RefPtr<VLGLProgram>::make();
    if (!program->initWithVertexShaderByteArray(vertexSource, fragmentSource)) {
        // Without a GL program nothing was compiled: no context is current, which is no fault of the source.
        if (program->program() == 0) {
            platform::Log::error("VLShaderCache: built-in program \"%s\" left out", key);
            return nullptr;
        }
        platform::Log::error("VLShaderCache: the engine's program \"%s\" does not compile (its source is "
                             "above); stopping",
                             key);
        std::abort();
    }
    // GL applies attribute locations when a program is linked, so they are given before link();
    // uniform locations exist only afterwards, hence updateUniforms() last.
    for (const Attribute& attribute : attributes)
        program->addAttribute(attribute.name, attribute.index);
    if (!program->link()) {
        platform::Log::error("VLShaderCache: the engine's program \"%s\" does not link; stopping", key);
        std::abort();
    }
    program->updateUniforms();
    return program;
}

VLGLProgram* VLShaderCache::programForKey(const std::string& key) const {
    auto found = _programs.find(key);
    if (found == _programs.end()) {
        const std::size_t index = defaultIndex(key);
        if (index == std::size(defaults))
            return nullptr;
        buildDefault(index);
        // Searched again because the build may have added nothing, in which case the caller gets
        // null.
        found = _programs.find(key);
    }
    return found == _programs.end() ? nullptr : found->second.get();
}

void VLShaderCache::addProgram(VLGLProgram* program, const std::string& key) {
    // Marks a built-in key as dealt with, so that a later lookup or loadDefaultShaders keeps the
    // caller's program. With a null program the entry is erased and, the bit being set, the
    // built-in one does not come back in its place.
    if (const std::size_t index = defaultIndex(key); index < std::size(defaults))
        _defaultsTried |= 1u << index;
    if (program)
        _programs[key] = program;
    else
        _programs.erase(key);
}
