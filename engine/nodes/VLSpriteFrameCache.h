#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class VLSpriteFrame;
class VLTexture2D;

// The process-wide table of sprite frames by name, filled from sprite-sheet property lists (formats 0 to 3,
// XML or binary) or frame by frame. Sheets name their texture but do not load it: each frame loads it
// through the texture cache when first asked. Main thread only.
class VLSpriteFrameCache : public Ref {
public:
    static VLSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    VLSpriteFrameCache();
    ~VLSpriteFrameCache() override;

    // Reads a sheet once: a name already loaded is skipped. A sheet that cannot be read or has an unknown
    // format adds nothing and is not remembered as loaded, so a later call reads it again (it may have been
    // put right); its failure is logged once with its name, not on every call.
    // The texture is the sheet's "textureFileName" beside the sheet, else the sheet's name with ".png".
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename);
    bool addSpriteFramesWithFile(const std::string& plist, VLTexture2D* texture);
    // False (nothing added) for a format other than 0 to 3; `source` names the data in the log line.
    bool addSpriteFramesWithDictionary(const platform::PropertyValue& dictionary,
                                       const std::string& textureFilename,
                                       std::string_view source = "sprite sheet");
    bool addSpriteFramesWithDictionary(const platform::PropertyValue& dictionary, VLTexture2D* texture,
                                       std::string_view source = "sprite sheet");

    void addSpriteFrame(VLSpriteFrame* frame, const std::string& name);
    // The frame of the name, else of the name an alias points to, else null.
    VLSpriteFrame* spriteFrameByName(const std::string& name) const;

    void removeSpriteFrames();
    // Drops every frame nobody but the cache holds.
    void removeUnusedSpriteFrames();
    // An alias removes the frame it points to and itself.
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const platform::PropertyValue& dictionary);
    void removeSpriteFramesFromTexture(VLTexture2D* texture);

    std::string description() const override;
    std::size_t count() const { return _spriteFrames.size(); }
    bool hasLoadedFile(const std::string& plist) const { return _loadedFilenames.count(plist) != 0; }
    // Logs a frame name that was asked for but is unknown, once per name, so gaps in the art show.
    void reportMissingFrame(const std::string& name);

    // A property-list file by its resolved name whose root is a dictionary; null with one log line naming
    // the file when it is missing, too large, unreadable or of another shape.
    // `logFailure` false reads without the log line (for a caller that has told the failure already).
    static std::optional<platform::PropertyValue> readPropertyList(const std::string& name, const char* what,
                                                                   bool logFailure = true);

    // "{{x,y},{w,h}}", "{x,y}" and "{w,h}"; malformed text or non-finite numbers give zero, as missing
    // keys do.
    static CGRect rectFromString(std::string_view text);
    static CGPoint pointFromString(std::string_view text);
    static CGSize sizeFromString(std::string_view text);

private:
    struct TextureReference {
        VLTexture2D* texture = nullptr;
        const std::string* filename = nullptr;
        // The texture is the one the sheet names (or the sheet's name as a PNG).
        bool namedBySheet = false;
    };
    bool addFramesFromFile(const std::string& plist, const TextureReference& reference);
    bool addFrames(const platform::PropertyValue& dictionary, const TextureReference& reference,
                   std::string_view source, bool logFailure = true);

    std::map<std::string, RefPtr<VLSpriteFrame>, std::less<>> _spriteFrames;
    std::map<std::string, std::string, std::less<>> _spriteFramesAliases;
    std::set<std::string, std::less<>> _loadedFilenames;
    std::set<std::string, std::less<>> _reportedMissing;
    // Sheets whose last read failed and was logged.
    std::set<std::string, std::less<>> _reportedUnreadable;
};
