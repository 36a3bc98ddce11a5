/*
 * Keeps sprite frames by name and fills itself from property-list sprite sheets. A sheet given by
 * file name goes through readPropertyList, which checks and parses it, then addFramesFromFile,
 * which settles the texture, and addFrames, which turns each entry into a frame according to the
 * sheet's format number. Lookups try frame names first and aliases second. The set of loaded file
 * names makes repeated loads cheap, so code that drops frames must also forget the names if the
 * sheets are to be read again.
 */
#include "engine/nodes/VLSpriteFrameCache.h"

#include "engine/core/scene/VLDirector.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "platform/core/Log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using platform::Log;
using platform::PropertyValue;

namespace {

// Built on first use and returned by reference, so that the accessor can fill the holder and the
// purge can empty it.
RefPtr<VLSpriteFrameCache>& sharedFrameCache() {
    static RefPtr<VLSpriteFrameCache> cache;
    return cache;
}

// Reads up to `count` numbers from text shaped like "{{a,b},{c,d}}": braces and commas must sit where the
// shape puts them; blanks are allowed around everything.
bool parseNumbers(std::string_view text, float* out, int count, bool nested) {
    // The helpers below share this cursor, and each moves it past what it accepted. A failure part
    // way leaves the numbers already read in `out`, so callers must not use them after a false
    // result.
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    auto expect = [&](char c) {
        skipBlanks();
        if (i >= text.size() || text[i] != c)
            return false;
        ++i;
        return true;
    };
    auto number = [&](float& value) {
        skipBlanks();
        // strtof needs a terminated string; numbers in these strings are short.
        char buffer[48];
        std::size_t length = 0;
        // One byte is kept for the terminator, which limits a number to 47 characters. A longer
        // one is cut there, and the parse then fails because the next character is neither a comma
        // nor a brace.
        while (i + length < text.size() && length + 1 < sizeof buffer) {
            const char c = text[i + length];
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
                break;
            buffer[length] = c;
            ++length;
        }
        if (length == 0)
            return false;
        buffer[length] = '\0';
        char* end = nullptr;
        const float parsed = std::strtof(buffer, &end);
        // The conversion must use up the whole run: "1-2" stops after the 1 and is refused. "1e99"
        // overflows a float to infinity and is refused too.
        if (end != buffer + length || !std::isfinite(parsed))
            return false;
        value = parsed;
        i += length;
        return true;
    };
    auto pair = [&](float* values) {
        return expect('{') && number(values[0]) && expect(',') && number(values[1]) && expect('}');
    };
    // "{{1,2},{3,4}}" puts 1 and 2 in the first two places and 3 and 4 in the next two. The flat
    // shape is a single pair, such as "{1,2}".
    if (nested) {
        if (!(expect('{') && pair(out) && expect(',') && pair(out + 2) && expect('}')))
            return false;
    } else if (count == 2 && !pair(out)) {
        return false;
    }
    skipBlanks();
    // Anything but blanks after the last brace spoils the match, so "{1,2}x" is refused.
    return i == text.size();
}

const PropertyValue::Dictionary* dictionaryOf(const PropertyValue& value) {
    return value.dictionary();
}

// A value that is not a string, or whose text does not parse, gives a default rectangle instead of
// an error; the entry still becomes a frame. The two helpers below do the same.
CGRect rectOf(const PropertyValue& value) {
    const std::string* text = value.string();
    return text ? VLSpriteFrameCache::rectFromString(*text) : CGRect{};
}

CGPoint pointOf(const PropertyValue& value) {
    const std::string* text = value.string();
    return text ? VLSpriteFrameCache::pointFromString(*text) : CGPoint{};
}

CGSize sizeOf(const PropertyValue& value) {
    const std::string* text = value.string();
    return text ? VLSpriteFrameCache::sizeFromString(*text) : CGSize{};
}

// Numbers from a file must be finite before they reach geometry.
float finiteFrameFloat(double value) {
    const auto f = static_cast<float>(value);
    return std::isfinite(f) ? f : 0.0f;
}

// The slash is kept so that a file name can be appended directly: "ui/menu.plist" gives "ui/", and
// a bare "menu.plist" gives an empty string.
std::string folderOfPlist(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "ui.v2/menu" becomes "ui.v2/menu.png",
    // while "ui/menu.plist" becomes "ui/menu.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".png";
    return path.substr(0, dot) + ".png";
}

// A sheet without metadata or without a numeric format counts as format 0. A number outside 0 to 3
// gives -1, which addFrames takes as a refusal.
int sheetFormat(const PropertyValue& dictionary) {
    const PropertyValue& metadata = dictionary["metadata"];
    if (!metadata.dictionary())
        return 0;
    const PropertyValue& format = metadata["format"];
    if (!format.isNumber())
        return 0;
    const std::int64_t value = format.toInteger();
    return value >= 0 && value <= 3 ? static_cast<int>(value) : -1;
}

} // namespace

VLSpriteFrameCache* VLSpriteFrameCache::sharedSpriteFrameCache() {
    RefPtr<VLSpriteFrameCache>& cache = sharedFrameCache();
    // True on the first call and again on the first call after a purge, so each new cache
    // registers the purger anew. A pointer obtained before a purge does not lead to the new cache.
    if (!cache) {
        cache = RefPtr<VLSpriteFrameCache>::make();
        // Emptied when the director ends.
        VLDirector::addCachePurger(&VLSpriteFrameCache::purgeSharedSpriteFrameCache, false);
    }
    return cache.get();
}

void VLSpriteFrameCache::purgeSharedSpriteFrameCache() {
    sharedFrameCache().reset();
}

VLSpriteFrameCache::VLSpriteFrameCache() = default;
VLSpriteFrameCache::~VLSpriteFrameCache() = default;

CGRect VLSpriteFrameCache::rectFromString(std::string_view text) {
    float v[4] = {0, 0, 0, 0};
    // A failed parse may have filled part of the array: "{{1,2},{3" stores three numbers before it
    // fails. Hence the default value is returned, not the array.
    if (!parseNumbers(text, v, 4, true))
        return {};
    return {{v[0], v[1]}, {v[2], v[3]}};
}

CGPoint VLSpriteFrameCache::pointFromString(std::string_view text) {
    float v[2] = {0, 0};
    if (!parseNumbers(text, v, 2, false))
        return {};
    return {v[0], v[1]};
}

CGSize VLSpriteFrameCache::sizeFromString(std::string_view text) {
    float v[2] = {0, 0};
    if (!parseNumbers(text, v, 2, false))
        return {};
    return {v[0], v[1]};
}

std::optional<PropertyValue> VLSpriteFrameCache::readPropertyList(const std::string& name, const char* what,
                                                                  bool logFailure) {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(name);
    // With an error code the filesystem calls report trouble through their results instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        if (logFailure)
            Log::warning("%s %s: no such file", what, name.c_str());
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (error || size > PropertyValue::kMaxPlistBytes) {
        if (logFailure)
            Log::warning("%s %s: unreadable or larger than %zu bytes", what, path.c_str(),
                         PropertyValue::kMaxPlistBytes);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // The read fails if the file could not be opened or gives fewer bytes than its size promised,
    // for instance because it shrank in between.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        if (logFailure)
            Log::warning("%s %s: cannot be read", what, path.c_str());
        return std::nullopt;
    }
    std::string reason;
    std::optional<PropertyValue> root = PropertyValue::fromPlist(bytes, &reason);
    // The callers look up keys in the root straight away, so a list that parses but has another
    // kind of root is refused as well.
    if (!root || !root->dictionary()) {
        if (logFailure)
            Log::warning("%s %s: not a property list with a dictionary at its root%s%s", what, path.c_str(),
                         reason.empty() ? "" : ": ", reason.c_str());
        return std::nullopt;
    }
    return root;
}

bool VLSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // Neither a texture nor a file name is known yet; addFramesFromFile fills in the name once the
    // sheet has been read.
    return addFramesFromFile(plist, TextureReference{nullptr, nullptr, true});
}

bool VLSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                                 const std::string& textureFilename) {
    return addFramesFromFile(plist, TextureReference{nullptr, &textureFilename, false});
}

bool VLSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, VLTexture2D* texture) {
    return addFramesFromFile(plist, TextureReference{texture, nullptr, false});
}

bool VLSpriteFrameCache::addFramesFromFile(const std::string& plist, const TextureReference& reference) {
    // Only the sheet's name is compared. Asking for a loaded sheet with a different texture
    // changes nothing while the name stays in the set.
    if (_loadedFilenames.count(plist))
        return true;
    // A sheet that failed is read again on every call (it may have been put right since), but said only
    // once: screens ask for their sheets each time they open.
    const bool firstFailure = !_reportedUnreadable.count(plist);
    std::optional<PropertyValue> dictionary = readPropertyList(plist, "sprite sheet", firstFailure);
    bool added = false;
    if (dictionary) {
        // Declared outside the branch because sheetReference points at this string until addFrames
        // returns.
        std::string texture;
        TextureReference sheetReference = reference;
        if (reference.namedBySheet) {
            // The texture the sheet names, beside the sheet; else the sheet's own name as a PNG.
            if (const std::string* named = (*dictionary)["metadata"]["textureFileName"].string())
                texture = folderOfPlist(plist) + *named;
            else
                texture = withPngExtension(plist);
            sheetReference.filename = &texture;
        }
        added = addFrames(*dictionary, sheetReference, plist, firstFailure);
    }
    if (!added) {
        _reportedUnreadable.insert(plist);
        return false;
    }
    // Forgetting the earlier failure lets a later one be logged again.
    _reportedUnreadable.erase(plist);
    _loadedFilenames.insert(plist);
    return true;
}

bool VLSpriteFrameCache::addSpriteFramesWithDictionary(const PropertyValue& dictionary,
                                                       const std::string& textureFilename,
                                                       std::string_view source) {
    return addFrames(dictionary, TextureReference{nullptr, &textureFilename, false}, source);
}

bool VLSpriteFrameCache::addSpriteFramesWithDictionary(const PropertyValue& dictionary, VLTexture2D* texture,
                                                       std::string_view source) {
    return addFrames(dictionary, TextureReference{texture, nullptr, false}, source);
}

bool VLSpriteFrameCache::addFrames(const PropertyValue& dictionary, const TextureReference& reference,
                                   std::string_view source, bool logFailure) {
    const int format = sheetFormat(dictionary);
    if (format < 0) {
        // Frames of an unknown layout would carry made-up geometry; the whole sheet is refused instead.
        if (logFailure)
            Log::warning("sprite sheet %.*s: format %lld is not one of 0 to 3; no frames added",
                         static_cast<int>(source.size()), source.data(),
                         static_cast<long long>(dictionary["metadata"]["format"].toInteger()));
        return false;
    }
    const PropertyValue::Dictionary* frames = dictionary["frames"].dictionary();
    // A sheet without a frames dictionary counts as a success, so addFramesFromFile marks it as
    // loaded.
    if (!frames)
        return true;
    for (const auto& [name, frameValue] : *frames) {
        const PropertyValue& f = frameValue;
        if (!dictionaryOf(f))
            continue;
        CGRect rect;
        CGPoint offset;
        CGSize original;
        bool rotated = false;
        switch (format) {
        // This format stores each number under its own key and has no rotation, so `rotated` stays
        // false.
        case 0:
            rect = {{finiteFrameFloat(f["x"].toDouble()), finiteFrameFloat(f["y"].toDouble())},
                    {finiteFrameFloat(f["width"].toDouble()), finiteFrameFloat(f["height"].toDouble())}};
            offset = {finiteFrameFloat(f["offsetX"].toDouble()), finiteFrameFloat(f["offsetY"].toDouble())};
            // The sign and any fraction are dropped: -32.7 becomes 32.
            original = {std::fabs(finiteFrameFloat(f["originalWidth"].toDouble())),
                        std::fabs(finiteFrameFloat(f["originalHeight"].toDouble()))};
            // Integers in the file: whole pixels.
            original = {std::trunc(original.width), std::trunc(original.height)};
            break;
        case 1:
        // Formats 1 and 2 share their keys; the rotation flag is read for format 2 alone.
        case 2:
            rect = rectOf(f["frame"]);
            offset = pointOf(f["offset"]);
            original = sizeOf(f["sourceSize"]);
            rotated = format == 2 && f["rotated"].toBool();
            break;
        case 3: {
            // The size comes from its own key, and the texture rectangle supplies just the origin.
            // That rectangle must still parse in full, or the origin falls back to the default.
            const CGSize size = sizeOf(f["spriteSize"]);
            rect = {rectOf(f["textureRect"]).origin, size};
            offset = pointOf(f["spriteOffset"]);
            original = sizeOf(f["spriteSourceSize"]);
            rotated = f["textureRotated"].toBool();
            // Each alias maps to the name of its frame, not to the frame itself, so it follows
            // whatever frame is stored under that name later. An alias seen again is pointed at
            // the newer frame.
            if (const PropertyValue::Array* aliases = f["aliases"].array())
                for (const PropertyValue& alias : *aliases)
                    if (const std::string* text = alias.string())
                        _spriteFramesAliases[*text] = name;
            break;
        }
        }
        auto frame = RefPtr<VLSpriteFrame>::make();
        // A file name takes precedence over a texture. It loads nothing here: the frame copies the
        // name and asks for the texture on first use. The geometry of every format is passed as
        // pixels.
        const bool made =
            reference.filename
                ? frame->initWithTextureFilename(*reference.filename, rect, rotated, offset, original)
                : frame->initWithTexture(reference.texture, rect, rotated, offset, original);
        if (made)
            _spriteFrames[name] = frame;
    }
    return true;
}

void VLSpriteFrameCache::addSpriteFrame(VLSpriteFrame* frame, const std::string& name) {
    if (!frame)
        return;
    _spriteFrames[name] = frame;
}

// The pointer is borrowed: a caller that keeps it beyond a removal must retain it. Aliases are
// followed for one step, so an alias that names another alias finds nothing, and neither does one
// whose frame has been removed.
VLSpriteFrame* VLSpriteFrameCache::spriteFrameByName(const std::string& name) const {
    if (auto found = _spriteFrames.find(name); found != _spriteFrames.end())
        return found->second.get();
    if (auto alias = _spriteFramesAliases.find(name); alias != _spriteFramesAliases.end())
        if (auto found = _spriteFrames.find(alias->second); found != _spriteFrames.end())
            return found->second.get();
    return nullptr;
}

void VLSpriteFrameCache::reportMissingFrame(const std::string& name) {
    // The insertion succeeds just the first time a name is seen, which limits the log to one line
    // per name.
    if (_reportedMissing.insert(name).second)
        Log::warning("sprite frame '%s' is not in the sprite-frame cache", name.c_str());
}

void VLSpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    // Without this, addFramesFromFile would take the sheets as loaded and return without restoring
    // their frames.
    _loadedFilenames.clear();
}

void VLSpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = _spriteFrames.begin(); it != _spriteFrames.end();) {
        // A count of 1 means that the cache is the sole holder.
        if (it->second->retainCount() == 1) {
            it = _spriteFrames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        _loadedFilenames.clear();
}

void VLSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (auto alias = _spriteFramesAliases.find(name); alias != _spriteFramesAliases.end()) {
        // Removing by alias removes the frame behind it. The frame goes first because its name is
        // read from the alias entry, which the next line destroys.
        _spriteFrames.erase(alias->second);
        _spriteFramesAliases.erase(alias);
    } else {
        _spriteFrames.erase(name);
    }
    _loadedFilenames.clear();
}

void VLSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // The sheet is read again to learn its frame names. If that fails, its frames stay, but its
    // name is still forgotten and the next load reads the file.
    std::optional<PropertyValue> dictionary = readPropertyList(plist, "sprite sheet");
    if (dictionary)
        removeSpriteFramesFromDictionary(*dictionary);
    _loadedFilenames.erase(plist);
}

void VLSpriteFrameCache::removeSpriteFramesFromDictionary(const PropertyValue& dictionary) {
    if (const PropertyValue::Dictionary* frames = dictionary["frames"].dictionary())
        for (const auto& entry : *frames)
            _spriteFrames.erase(entry.first);
}

void VLSpriteFrameCache::removeSpriteFramesFromTexture(VLTexture2D* texture) {
    for (auto it = _spriteFrames.begin(); it != _spriteFrames.end();) {
        // For a frame made from a file name, texture() goes through the texture cache, so this
        // comparison can load images.
        if (it->second->texture() == texture)
            it = _spriteFrames.erase(it);
        else
            ++it;
    }
}

std::string VLSpriteFrameCache::description() const {
    std::string head = vlDescribe(this);
    // Drops the closing '>' so that the count can go inside the brackets; aliases are not counted.
    head.pop_back();
    return head + " | num of sprite frames =  " + std::to_string(_spriteFrames.size()) + ">";
}
