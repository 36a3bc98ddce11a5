#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _FcConfig FcConfig;

// Where fonts come from: TrueType files the game ships, registered under their file stem, and the system's
// families through fontconfig, which also maps the family names of the phone ("Helvetica", "arial") to an
// installed font with the same metrics. It owns the FreeType library every face is opened with.
class VLFontManager {
public:
    struct FontFile {
        std::string path;
        int index = 0;
    };

    static VLFontManager* sharedFontManager();

    VLFontManager(const VLFontManager&) = delete;
    VLFontManager& operator=(const VLFontManager&) = delete;

    // Registers the TrueType file at `path` under its file name without folder and extension; false (and a
    // log line naming the file) when FreeType cannot read it. Registering a name again replaces it.
    bool registerFontFile(const std::string& path);
    bool isRegistered(const std::string& name) const;

    // The file for a name: a registered font first, then the system family fontconfig matches; a name with
    // a colon is a fontconfig pattern with a style ("sans-serif:bold"). None for an empty name or when
    // fontconfig has no font at all.
    std::optional<FontFile> fileForName(const std::string& name);

    // A new face of the file at a pixel size, owned by the caller (FT_Done_Face); null when it cannot be
    // opened.
    FT_Face openFace(const FontFile& file, unsigned pixelSize);

private:
    VLFontManager();
    ~VLFontManager();

    mutable std::mutex _mutex;
    FT_Library _library = nullptr;
    FcConfig* _config = nullptr;
    std::map<std::string, FontFile> _registered;
    std::map<std::string, std::optional<FontFile>> _systemCache;
};
