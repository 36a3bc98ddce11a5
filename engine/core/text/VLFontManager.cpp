/*
 * Resolves font names to files and opens FreeType faces from them. A name is looked up among the
 * registered files, then in the cache of earlier system answers, and only then through fontconfig.
 * One mutex covers both maps and the face opening done here. Either library may have failed to
 * start: without FreeType no face opens, and without fontconfig only registered names resolve.
 */
#include "engine/core/text/VLFontManager.h"

#include "platform/core/Log.h"

#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

using platform::Log;

VLFontManager* VLFontManager::sharedFontManager() {
    // Built on first use; the language makes that initialisation happen once even when threads
    // race for it.
    static VLFontManager manager;
    return &manager;
}

VLFontManager::VLFontManager() {
    if (FT_Init_FreeType(&_library) != 0) {
        Log::error("VLFontManager: FreeType cannot start; system-font text will not render");
        _library = nullptr;
    }
    _config = FcInitLoadConfigAndFonts();
    if (!_config)
        Log::error("VLFontManager: fontconfig cannot start; only fonts of the bundle can be used");
}

// Closing the FreeType library also destroys faces still open from it, so fonts have to be gone by
// then.
VLFontManager::~VLFontManager() {
    if (_library)
        FT_Done_FreeType(_library);
    if (_config) {
        FcConfigDestroy(_config);
        FcFini();
    }
}

bool VLFontManager::registerFontFile(const std::string& path) {
    std::lock_guard lock(_mutex);
    // "fonts/Title.ttf" registers as "Title", so files with the same stem in different folders
    // compete for one name.
    const std::string name = std::filesystem::path(path).stem().string();
    // Every label naming the file registers it again; the file is read only the first time.
    if (auto it = _registered.find(name); it != _registered.end() && it->second.path == path)
        return true;
    FT_Face face = nullptr;
    // The face is opened only to prove the file readable. A failure returns before the map
    // changes, so an earlier registration of the name stays.
    if (!_library || path.empty() || FT_New_Face(_library, path.c_str(), 0, &face) != 0) {
        Log::warning("VLFontManager: cannot read the font file '%s'", path.c_str());
        return false;
    }
    FT_Done_Face(face);
    _registered[name] = FontFile{path, 0};
    return true;
}

bool VLFontManager::isRegistered(const std::string& name) const {
    std::lock_guard lock(_mutex);
    return _registered.count(name) != 0;
}

std::optional<VLFontManager::FontFile> VLFontManager::fileForName(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    std::lock_guard lock(_mutex);
    // Checked ahead of the cache so that a file registered after a system lookup of the same name
    // takes effect.
    if (auto it = _registered.find(name); it != _registered.end())
        return it->second;
    // The cached answer may be empty, which spares a failed name another search and another
    // warning.
    if (auto it = _systemCache.find(name); it != _systemCache.end())
        return it->second;

    std::optional<FontFile> found;
    if (!_config) {
        _systemCache[name] = found;
        return found;
    }
    // A name with a colon is a fontconfig pattern, which can ask for a style as well ("sans-serif:bold",
    // the system's bold font); any other name is a family.
    FcPattern* pattern = name.find(':') != std::string::npos
                             ? FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))
                             : FcPatternCreate();
    if (!pattern) {
        Log::warning("VLFontManager: '%s' is not a font pattern", name.c_str());
        _systemCache[name] = found;
        return found;
    }
    // Adding the family as a plain string keeps characters such as "-" from being read as pattern
    // syntax.
    if (name.find(':') == std::string::npos)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // FcFontMatch expects both substitutions to have been applied. It returns the closest font,
    // not necessarily the named family.
    FcConfigSubstitute(_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(_config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The string belongs to `match`, so it is copied before the pattern is destroyed.
            found = FontFile{reinterpret_cast<const char*>(file), index};
            FcPatternGetString(match, FC_FAMILY, 0, &family);
            Log::debug("VLFontManager: font '%s' is %s (%s)", name.c_str(),
                       family ? reinterpret_cast<const char*>(family) : "?", found->path.c_str());
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (!found)
        Log::warning("VLFontManager: no installed font can stand in for '%s'", name.c_str());
    _systemCache[name] = found;
    return found;
}

FT_Face VLFontManager::openFace(const FontFile& file, unsigned pixelSize) {
    std::lock_guard lock(_mutex);
    FT_Face face = nullptr;
    if (!_library || pixelSize == 0 || FT_New_Face(_library, file.path.c_str(), file.index, &face) != 0)
        return nullptr;
    // Width 0 means the same as the height. A font with only fixed bitmap sizes can fail here, and
    // the face is closed because the caller gets none.
    if (FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}
