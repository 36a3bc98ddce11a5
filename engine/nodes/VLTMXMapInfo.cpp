/*
 * Reads a TMX map, from a file or from text in memory, into tilesets, layers, object groups and
 * properties. An init call resets the object, then parseXMLData runs expat over the bytes and
 * expat calls back into the parser methods. There a stack of open elements decides which element
 * is accepted where and who owns a property. A tileset in its own file is parsed by a nested
 * parseXMLData in the middle of the outer one, which is why that method saves and restores the
 * shared parse state. Layer text is gathered from startData to endData, which decodes it into the
 * cells. A layer that cannot be read stays empty; fail() gives up the whole document.
 */
#include "engine/nodes/VLTMXMapInfo.h"

#include "engine/core/files/VLBase64.h"
#include "engine/core/files/VLFileUtils.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expat.h>
#include <filesystem>
#include <memory>
#include <zlib.h>

using platform::Log;
using platform::PropertyValue;

namespace {

// Expat passes attributes as name, value, name, value and a closing null, hence the step of two.
// The result points into expat's memory and is good only during the callback. Null means absent,
// which differs from an attribute written as "".
const char* attribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (name == a[0])
            return a[1];
    return nullptr;
}

// Absent and empty both come back as "", so callers that must tell them apart use attribute()
// instead.
std::string attributeString(const char** attributes, std::string_view name) {
    const char* value = attribute(attributes, name);
    return value ? value : "";
}

// The value's leading integer, 0 when absent; clamped to int so that later sums cannot overflow.
long long attributeInt(const char** attributes, std::string_view name) {
    const char* value = attribute(attributes, name);
    if (!value)
        return 0;
    errno = 0;
    // Text after the digits is ignored and text without digits gives 0: "12.5" reads as 12, "abc"
    // as 0.
    long long n = std::strtoll(value, nullptr, 10);
    return std::clamp<long long>(n, INT_MIN, INT_MAX);
}

float attributeFloat(const char** attributes, std::string_view name) {
    const char* value = attribute(attributes, name);
    if (!value)
        return 0;
    const float f = std::strtof(value, nullptr);
    // strtof accepts "nan" and "inf" and overflows to infinity; these become 0 so that sizes and
    // offsets computed later stay finite.
    return std::isfinite(f) ? f : 0;
}

// Inflates a zlib or gzip stream straight into the `size` bytes at `out`; false unless it comes out exactly
// that long. At most one byte is inflated past the end (into a byte of its own), so that a small compressed
// bomb costs no more than the layer's cells.
bool inflateExactly(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t size) {
    // On false, `out` may already hold part of the data, so the caller has to clear it.
    z_stream stream{};
    // 15 is the largest window and the added 32 makes zlib detect a zlib or gzip header by itself,
    // so one call serves both compressions.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(size);
    int result = inflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END && stream.avail_out == 0) {
        // Full, but the stream has not ended: only its trailer may be left.
        std::uint8_t beyond = 0;
        stream.next_out = &beyond;
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
    }
    // Both conditions are needed. For 100 cells (400 bytes), a stream of 396 bytes ends early with
    // total_out 396, and one of 401 bytes puts its last byte into `beyond` and reaches 401; both
    // are refused.
    const bool exact = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return exact;
}

// Reads a whole file into memory that is not cleared first: every byte is about to be overwritten.
// Null (and 0) when it cannot be read.
std::unique_ptr<std::uint8_t[]> readWholeFile(const std::string& path, std::size_t& size) {
    size = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return nullptr;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return nullptr;
    // The extra byte keeps the allocation above zero, so an empty file gives a buffer with size 0
    // and null is left to mean failure.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(length) + 1);
    // A short read counts as a failure, because the rest of the buffer would be uninitialized
    // memory.
    if (std::fread(bytes.get(), 1, std::size_t(length), file.get()) != std::size_t(length))
        return nullptr;
    size = std::size_t(length);
    return bytes;
}

// Expat takes plain C functions, so these four callbacks recover the map object from the user
// pointer that parseXMLData registers and forward to its methods.
void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    static_cast<VLTMXMapInfo*>(user)->parserDidStartElement(name, attributes);
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
    static_cast<VLTMXMapInfo*>(user)->parserDidEndElement(name);
}

void XMLCALL onCharacters(void* user, const XML_Char* text, int length) {
    // Expat's text is not null-terminated; the length has to travel with it.
    static_cast<VLTMXMapInfo*>(user)->parserFoundCharacters(std::string_view(text, std::size_t(length)));
}

void XMLCALL onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<VLTMXMapInfo*>(user)->parserFoundEntityDeclaration();
}

} // namespace

// Returns null when any part of the parse fails, so a caller does not get a half-filled map.
VLTMXMapInfo* VLTMXMapInfo::formatWithTMXFile(const std::string& file) {
    auto* info = newAutoreleased<VLTMXMapInfo>();
    return info->initWithTMXFile(file) ? info : nullptr;
}

VLTMXMapInfo* VLTMXMapInfo::formatWithXML(std::string_view xml, const std::string& resourcePath) {
    auto* info = newAutoreleased<VLTMXMapInfo>();
    return info->initWithXML(xml, resourcePath) ? info : nullptr;
}

// Puts a newly built object into the same empty state that the init methods start from.
VLTMXMapInfo::VLTMXMapInfo() {
    internalInit("", "");
}

bool VLTMXMapInfo::initWithTMXFile(const std::string& file) {
    internalInit(file, "");
    return parseXMLFile(file);
}

// With no file name to derive a directory from, `resourcePath` becomes the base for relative
// tileset and image names.
bool VLTMXMapInfo::initWithXML(std::string_view xml, const std::string& resourcePath) {
    internalInit("", resourcePath);
    return parseXMLString(xml);
}

// Clears the results as well as the parse state, so an object initialized a second time keeps
// nothing of its first map. It must run before parsing, since resourceDirectory() reads the two
// names set here.
void VLTMXMapInfo::internalInit(const std::string& file, const std::string& resourcePath) {
    _tilesets.clear();
    _layers.clear();
    _objectGroups.clear();
    _properties.clear();
    _tileProperties.clear();
    _unreadLayers.clear();
    _filename = file;
    _resources = resourcePath;
    _currentString.clear();
    _currentString.reserve(1024);
    _storingCharacters = false;
    _layerAttribs = kNone;
    _parentElement = kNoParent;
    _currentFirstGID = 0;
    _QVdoubleSize = false;
    _state = {};
    _failed = false;
    _nesting = 0;
    _afterTile = false;
}

namespace {

// Keeps the final slash so that a relative name can be appended directly: "maps/a.tmx" gives
// "maps/", and "a.tmx" gives "".
std::string directoryOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

} // namespace

// Serves both the map file and each external tileset file, so it can run while another parse is in
// progress.
bool VLTMXMapInfo::parseXMLFile(const std::string& file) {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(file);
    std::error_code error;
    // Directories are singled out first because file_size reports an error for them on common
    // platforms, which would be logged as a missing file.
    const bool directory = !path.empty() && std::filesystem::is_directory(path, error);
    const auto size = path.empty() || directory ? 0 : std::filesystem::file_size(path, error);
    if (path.empty() || error) {
        Log::error("TMX %s: file not found", file.c_str());
        return false;
    }
    if (directory) {
        Log::error("TMX %s: is a directory, not a map or tileset file", file.c_str());
        return false;
    }
    // Checked before reading, so that an oversized file is refused without allocating memory for
    // it.
    if (size > kMaxFileBytes) {
        Log::error("TMX %s: %ju bytes is too large for a map", file.c_str(), std::uintmax_t(size));
        return false;
    }
    std::size_t length = 0;
    const std::unique_ptr<std::uint8_t[]> bytes = readWholeFile(path, length);
    if (!bytes) {
        Log::error("TMX %s: cannot be read", file.c_str());
        return false;
    }
    // Relative names inside a file are resolved against that file's own directory. Map
    // "maps/a.tmx" naming tileset "sets/b.tsx" opens "maps/sets/b.tsx", and image "c.png" in there
    // becomes "maps/sets/c.png". The old directory is put back below so that the map's later names
    // resolve from "maps/" again. This must be set before parseXMLData, which copies it into its
    // fresh state.
    std::string outerDirectory = std::exchange(_state.directory, directoryOf(file));
    const bool ok = parseXMLData({bytes.get(), length}, file);
    _state.directory = std::move(outerDirectory);
    return ok;
}

bool VLTMXMapInfo::parseXMLString(std::string_view xml) {
    std::string outerDirectory = std::exchange(_state.directory, resourceDirectory());
    const bool ok =
        parseXMLData({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, "(inline map)");
    _state.directory = std::move(outerDirectory);
    return ok;
}

// Parses one document and is re-entrant: for an external tileset, startTileset gets here from
// inside a callback of the outer parser. Everything tied to one document is therefore swapped out
// before XML_Parse and put back after it, while tilesets, layers and the other results go on
// accumulating in the object.
bool VLTMXMapInfo::parseXMLData(std::span<const std::uint8_t> bytes, const std::string& nameForLog) {
    if (bytes.size() > kMaxFileBytes) {
        Log::error("TMX %s: %zu bytes is too large for a map", nameForLog.c_str(), bytes.size());
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        Log::error("TMX %s: no XML parser available", nameForLog.c_str());
        return false;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetEntityDeclHandler(parser, onEntityDeclaration);
    // No external DTD or parameter entity is loaded; entities declared inside the document itself
    // are caught by the handler above.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    // fail() stops whichever parser is stored here, so during a nested parse it has to be the
    // inner one.
    void* outerParser = std::exchange(_activeParser, parser);
    std::string outerName = std::exchange(_parsingName, nameForLog);
    // A tileset file read from inside a map's tileset element starts at its own document level.
    ParseState outerState = std::exchange(_state, ParseState{{}, 0, {}, _state.directory});
    const int outerParent = _parentElement;
    // Starts clean so that the result tells about this document alone; the earlier value is merged
    // back in below.
    const bool failedBefore = std::exchange(_failed, false);
    // The whole document goes in with one call marked as final, so an unclosed element or a
    // cut-off file is reported here as an error.
    const XML_Status status =
        XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), XML_TRUE);
    // ABORTED is what expat reports after fail() stopped it, and the reason was logged by then;
    // other errors come from the XML itself and are logged here.
    if (status != XML_STATUS_OK && XML_GetErrorCode(parser) != XML_ERROR_ABORTED) {
        Log::error("TMX %s: %s at line %lu", nameForLog.c_str(), XML_ErrorString(XML_GetErrorCode(parser)),
                   static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
        _failed = true;
    }
    XML_ParserFree(parser);
    const bool ok = !_failed;
    // A failure in a nested document stays set for the outer one, whose callbacks then do nothing
    // more.
    _failed = failedBefore || _failed;
    _activeParser = outerParser;
    _parsingName = std::move(outerName);
    _state = std::move(outerState);
    _parentElement = outerParent;
    // A data element cut short by the error must not leave collection switched on for the next parse.
    if (!ok)
        _storingCharacters = false;
    return ok;
}

// Gives up the current document. The stop is final (not resumable), but expat may still deliver a
// few callbacks after it, which is why the parser methods test _failed first.
void VLTMXMapInfo::fail() {
    _failed = true;
    if (_activeParser)
        XML_StopParser(static_cast<XML_Parser>(_activeParser), XML_FALSE);
}

// The map's file name takes precedence over the resource path. A slash is added where missing, so
// "res" becomes "res/", while an empty path stays empty instead of turning into the root
// directory.
std::string VLTMXMapInfo::resourceDirectory() const {
    if (!_filename.empty())
        return directoryOf(_filename);
    if (_resources.empty() || _resources.back() == '/')
        return _resources;
    return _resources + "/";
}

// Names starting with a slash are taken as they are; others are joined to the directory of the
// document being parsed.
std::string VLTMXMapInfo::resolvedName(const std::string& name) const {
    return !name.empty() && name.front() == '/' ? name : _state.directory + name;
}

// Logs each distinct message once per document, so a map with hundreds of the same unread element
// gives one line. The list lives in _state, so a tileset file starts with a list of its own.
void VLTMXMapInfo::reportOnce(const std::string& what) {
    if (std::find(_state.reported.begin(), _state.reported.end(), what) != _state.reported.end())
        return;
    _state.reported.push_back(what);
    Log::warning("TMX %s: %s", _parsingName.c_str(), what.c_str());
}

void VLTMXMapInfo::parserDidStartElement(std::string_view name, const char** attributes) {
    if (_failed)
        return;
    // Inside a skipped element everything is skipped, silently: its one log line has been written.
    if (_state.skipDepth > 0) {
        // Counts nesting so that the matching end tags can unwind it. An unread <group> in a map
        // sets 1, a <layer> in it 2 and its <data> 3; reading resumes when the group's end tag
        // brings it back to 0.
        ++_state.skipDepth;
        return;
    }
    if (!openElement(name, attributes))
        skipElement(name);
    // Needed after skipping too: the owner of properties is worked out afresh from the stack after
    // every start and end tag that is not inside a skipped element.
    updateParentElement();
}

namespace {

// The names stand in the order of the Open values, which serve as the index; a new value needs its
// name at the same place.
const char* openName(int open) {
    static const char* const names[] = {"map",         "tileset", "tile",       "layer",    "data",
                                        "objectgroup", "object",  "properties", "property", "image",
                                        "tileoffset",  "polygon", "polyline"};
    return names[open];
}

} // namespace

// Called once for the outermost refused element; what lies inside it is only counted by
// parserDidStartElement.
void VLTMXMapInfo::skipElement(std::string_view name) {
    ++_state.skipDepth;
    if (_state.open.empty()) {
        // The root of a map file must be a map, and of a tileset file a tileset; anything else is the wrong
        // kind of file (an error page saved under the map's name, say). Skipped, it would pass for an empty
        // map and a course would be built without its tiles, with nothing saying why.
        Log::error("TMX %s: <%.*s> is not a %s", _parsingName.c_str(), int(name.size()), name.data(),
                   _nesting > 0 ? "tileset" : "map");
        fail();
        return;
    }
    const Open parent = _state.open.back();
    // Cells written as XML elements were refused with their data element already.
    if (parent == Open::Data && !(_layerAttribs & kBase64))
        return;
    reportOnce(std::string("<")
                   .append(name)
                   .append("> inside <")
                   .append(openName(int(parent)))
                   .append("> is not read; skipped with all it holds"));
}

// Accepts an element only under a parent where it is read, creates its object and pushes it on the
// stack. False means "not read here" and makes the caller skip it with all its children. Once
// accepted, an element's handler can count on its parent: an object, for instance, has a group at
// the back of _objectGroups.
bool VLTMXMapInfo::openElement(std::string_view name, const char** attributes) {
    const bool top = _state.open.empty();
    // Open::Map is only a filler when the stack is empty; the `top` branch does not look at it.
    const Open parent = top ? Open::Map : _state.open.back();
    Open opened;
    if (top) {
        // _nesting tells which root is expected: a map at level 0, a tileset in a file that a
        // tileset element refers to.
        if (name == "map" && _nesting == 0) {
            startMap(attributes);
            opened = Open::Map;
        } else if (name == "tileset" && _nesting > 0) {
            startTileset(attributes);
            opened = Open::Tileset;
        } else {
            return false;
        }
    } else if (name == "property" && parent == Open::Properties) {
        storeProperty(attributes);
        // Directly under a tileset, properties are taken only once a tile has ended, and then
        // belong to that tile; earlier ones are skipped with a log line.
        opened = Open::Property;
    } else if (name == "properties" && (parent == Open::Map || parent == Open::Tile ||
                                        parent == Open::Layer || parent == Open::ObjectGroup ||
                                        parent == Open::Object || (parent == Open::Tileset && _afterTile))) {
        opened = Open::Properties;
    } else if (parent == Open::Map) {
        if (name == "tileset") {
            startTileset(attributes);
            opened = Open::Tileset;
        } else if (name == "layer") {
            _afterTile = false;
            startLayer(attributes);
            opened = Open::Layer;
        } else if (name == "objectgroup") {
            _afterTile = false;
            auto group = RefPtr<VLTMXObjectGroup>::make();
            group->setGroupName(attributeString(attributes, "name"));
            // A group's x and y count tiles, so x = 2 with 32-wide tiles gives 64. This relies on
            // startMap having set _tileSize, which holds because the map is the parent here.
            group->setPositionOffset({float(attributeInt(attributes, "x")) * _tileSize.width,
                                      float(attributeInt(attributes, "y")) * _tileSize.height});
            reportPixelOffset("object group", group->groupName(), attributes);
            _objectGroups.push_back(group);
            opened = Open::ObjectGroup;
        } else {
            return false;
        }
    } else if (parent == Open::Tileset && !_tilesets.empty()) {
        if (name == "image") {
            _tilesets.back()->setSourceImage(resolvedName(attributeString(attributes, "source")));
            opened = Open::Image;
        } else if (name == "tileoffset") {
            _tilesets.back()->setTileOffset(
                {attributeFloat(attributes, "x"), attributeFloat(attributes, "y")});
            opened = Open::TileOffset;
        } else if (name == "tile") {
            // Ids in a tileset start at 0 and the GID adds the tileset's first one: first GID 17
            // and id 3 give 20. The value outlives the tile element, since properties that follow
            // its end still go to it.
            _parentGID = _tilesets.back()->firstGid() + std::uint32_t(attributeInt(attributes, "id"));
            // Gives the tile an entry even when it has no properties; a tile element for the same
            // GID seen again starts from empty.
            _tileProperties[_parentGID] = {};
            opened = Open::Tile;
        } else {
            return false;
        }
    } else if (parent == Open::Layer && name == "data") {
        startData(attributes);
        opened = Open::Data;
    } else if (parent == Open::ObjectGroup && name == "object") {
        startObject(attributes);
        opened = Open::Object;
    } else if (parent == Open::Object && (name == "polygon" || name == "polyline")) {
        const bool polygon = name == "polygon";
        // The points are kept as the raw text of the attribute, under a key that tells a closed
        // shape from an open line.
        _objectGroups.back()->objects().back()[polygon ? "polygonPoints" : "polylinePoints"] =
            attributeString(attributes, "points");
        opened = polygon ? Open::Polygon : Open::Polyline;
    } else {
        return false;
    }
    // When the handler called fail(), the element is counted as skipped rather than open. The
    // result is still true, because the handler has logged the reason and skipElement would add a
    // second line.
    if (!_failed)
        _state.open.push_back(opened);
    else
        ++_state.skipDepth;
    return true;
}

// Walks from the innermost open element outwards to the first that can own properties. With map,
// layer and properties open, the properties element owns none, so the layer is chosen.
// storeProperty runs before the update for its own property element and uses the owner found when
// the enclosing properties element was opened.
void VLTMXMapInfo::updateParentElement() {
    // The owner of properties each kind of element is; 0 for those that own none.
    static constexpr int kOwner[] = {kMapParent,         kTilesetParent, kTileParent, kLayerParent, kNoParent,
                                     kObjectGroupParent, kObjectParent,  kNoParent,   kNoParent,    kNoParent,
                                     kNoParent,          kNoParent,      kNoParent};
    // Breaks the build when Open grows without this table; an entry in the wrong place is not
    // caught.
    static_assert(std::size(kOwner) == std::size_t(Open::Polyline) + 1);
    _parentElement = kNoParent;
    for (auto it = _state.open.rbegin(); it != _state.open.rend() && _parentElement == kNoParent; ++it)
        _parentElement = kOwner[std::size_t(*it)];
    // Between the end of a tile and the next layer or object group, properties written in a tileset or in
    // the map are still that tile's, as the format is read.
    if (_afterTile && (_parentElement == kTilesetParent || _parentElement == kMapParent))
        _parentElement = kTileParent;
}

void VLTMXMapInfo::startMap(const char** attributes) {
    // With _QVdoubleSize set, tile sizes of the map and its tilesets are doubled, while the map
    // size, counted in tiles, is not.
    const float sizeFactor = _QVdoubleSize ? 2.0f : 1.0f;
    if (attributeInt(attributes, "infinite") != 0) {
        Log::error("TMX %s: infinite maps (layers stored in chunks) are not read; save the map with a fixed "
                   "size",
                   _parsingName.c_str());
        fail();
        return;
    }
    const std::string orientation = attributeString(attributes, "orientation");
    _orientation = orientation == "isometric"   ? kVLTMXOrientationIso
                   : orientation == "hexagonal" ? kVLTMXOrientationHex
                                                : kVLTMXOrientationOrtho;
    if (!orientation.empty() && orientation != "orthogonal" && orientation != "isometric" &&
        orientation != "hexagonal")
        reportOnce("orientation '" + orientation + "' is not drawn; the map is read as orthogonal");
    // Negative sizes become 0, so later products of map and tile size cannot turn negative.
    _mapSize = {float(std::max(0LL, attributeInt(attributes, "width"))),
                float(std::max(0LL, attributeInt(attributes, "height")))};
    _tileSize = {float(std::max(0LL, attributeInt(attributes, "tilewidth"))) * sizeFactor,
                 float(std::max(0LL, attributeInt(attributes, "tileheight"))) * sizeFactor};
    if (_orientation == kVLTMXOrientationHex) {
        // Hexagonal maps are drawn as flat-topped hexagons in columns, the odd columns half a tile lower,
        // each column three quarters of a tile to the right of the last.
        const char* axis = attribute(attributes, "staggeraxis");
        const char* index = attribute(attributes, "staggerindex");
        const char* side = attribute(attributes, "hexsidelength");
        // An absent attribute counts as matching. With tile width 64 a side length of 32 passes
        // and 40 is reported; the comparison uses the written width, before any doubling. The map
        // is still read either way.
        if ((axis && std::string_view(axis) != "x") || (index && std::string_view(index) != "odd") ||
            (side && attributeInt(attributes, "hexsidelength") * 2 != attributeInt(attributes, "tilewidth")))
            reportOnce(std::string("hexagonal layout (stagger axis ") + (axis ? axis : "x") + ", index " +
                       (index ? index : "odd") + ", side " + (side ? side : "-") +
                       ") is not drawn; tiles are placed as odd columns staggered along x, side half a "
                       "tile wide");
    }
}

void VLTMXMapInfo::reportPixelOffset(const char* kind, const std::string& name, const char** attributes) {
    if (attributeFloat(attributes, "offsetx") != 0 || attributeFloat(attributes, "offsety") != 0)
        reportOnce(std::string(kind) + " '" + name +
                   "' has a pixel offset (offsetx/offsety), which is not read");
}

// Handles both forms of the element. With a `source` attribute it parses that file, whose root
// comes back here without one and creates the tileset; otherwise it creates the tileset from the
// attributes at hand.
void VLTMXMapInfo::startTileset(const char** attributes) {
    const float sizeFactor = _QVdoubleSize ? 2.0f : 1.0f;
    if (const char* source = attribute(attributes, "source")) {
        if (_nesting >= kMaxTilesetNesting) {
            Log::error("TMX %s: tileset files nested more than %d deep (a file naming itself?)",
                       _parsingName.c_str(), kMaxTilesetNesting);
            fail();
            return;
        }
        // The first GID is written in the map, not in the tileset file, so it is handed over in
        // this field until the file's root element picks it up. 0 means nothing is waiting.
        _currentFirstGID = std::uint32_t(std::max(0LL, attributeInt(attributes, "firstgid")));
        // Must be raised before parsing, since it makes the file's root be accepted as a tileset,
        // and lowered on success and failure alike.
        ++_nesting;
        const bool ok = parseXMLFile(resolvedName(source));
        --_nesting;
        // The nested parse stopped only its own parser; by now the outer one is active again and
        // has to be stopped as well.
        if (!ok)
            fail();
        return;
    }
    auto tileset = RefPtr<VLTMXTilesetInfo>::make();
    tileset->setName(attributeString(attributes, "name"));
    // Takes the waiting GID and resets it in one step; left in place, it would also be given to
    // the next tileset written inline.
    if (_currentFirstGID != 0)
        tileset->setFirstGid(std::exchange(_currentFirstGID, 0));
    else
        tileset->setFirstGid(std::uint32_t(std::max(0LL, attributeInt(attributes, "firstgid"))));
    tileset->setSpacing(std::uint32_t(std::max(0LL, attributeInt(attributes, "spacing"))));
    tileset->setMargin(std::uint32_t(std::max(0LL, attributeInt(attributes, "margin"))));
    tileset->setTileSize({float(std::max(0LL, attributeInt(attributes, "tilewidth"))) * sizeFactor,
                          float(std::max(0LL, attributeInt(attributes, "tileheight"))) * sizeFactor});
    tileset->setTileOffset({0, 0});
    _tilesets.push_back(tileset);
}

void VLTMXMapInfo::startLayer(const char** attributes) {
    auto layer = RefPtr<VLTMXLayerInfo>::make();
    layer->setName(attributeString(attributes, "name"));
    long long width = std::max(0LL, attributeInt(attributes, "width"));
    long long height = std::max(0LL, attributeInt(attributes, "height"));
    // Both factors fit in an int, so the 64-bit product cannot overflow before it is compared.
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxLayerCells) {
        Log::error("TMX %s: layer '%s' of %lldx%lld cells is too large; it stays empty", _parsingName.c_str(),
                   layer->name().c_str(), width, height);
        // With 0 x 0 the cell array is empty, and endData leaves such a layer alone even if data
        // follows.
        width = height = 0;
        _unreadLayers.push_back(layer->name());
    }
    layer->setLayerSize({float(width), float(height)});
    // Cells start as 0, so a layer whose data element is missing or refused already reads as
    // empty.
    layer->setTiles(std::make_shared<std::vector<std::uint32_t>>(std::size_t(width * height), 0u));
    // A missing attribute gives "", which counts as visible.
    layer->setVisible(attributeString(attributes, "visible") != "0");
    if (attribute(attributes, "opacity")) {
        const float opacity = std::clamp(attributeFloat(attributes, "opacity"), 0.0f, 1.0f);
        // The fraction is cut off, not rounded: 0.5 gives 127.
        layer->setOpacity(std::uint8_t(255 * opacity));
    } else {
        layer->setOpacity(255);
    }
    layer->setOffset({float(attributeInt(attributes, "x")), float(attributeInt(attributes, "y"))});
    reportPixelOffset("layer", layer->name(), attributes);
    _layers.push_back(layer);
}

// Only attributes present in the element become keys of the object. The first five stay text; x
// and y are stored as integers with the group's offset added.
void VLTMXMapInfo::startObject(const char** attributes) {
    VLTMXObjectGroup& group = *_objectGroups.back();
    VLTMXObjectGroup::Object object;
    for (const char* key : {"name", "type", "width", "height", "gid"})
        if (const char* value = attribute(attributes, key))
            object[key] = std::string(value);
    if (attribute(attributes, "x"))
        object["x"] = std::int64_t(double(attributeInt(attributes, "x")) + group.positionOffset().x);
    if (attribute(attributes, "y")) {
        const auto y1 = std::int64_t(double(attributeInt(attributes, "y")) + group.positionOffset().y);
        const auto mapHeight = std::int64_t(_mapSize.height) * std::int64_t(_tileSize.height);
        // TMX measures y downwards from the top of the map; the stored y is the object's lower
        // edge measured up from the bottom. On a map of 10 tiles of 32 (320 high), y = 64 and
        // height = 32 give 320 - 64 - 32 = 224.
        object["y"] = mapHeight - y1 - attributeInt(attributes, "height");
    }
    group.objects().push_back(std::move(object));
}

void VLTMXMapInfo::startData(const char** attributes) {
    // Each data element says its own encoding: flags carried over from an earlier layer would misread this
    // one.
    _layerAttribs = kNone;
    _dataRefused = false;
    _currentString.clear();
    const std::string layerName = _layers.empty() ? std::string() : _layers.back()->name();
    const std::string encoding = attributeString(attributes, "encoding");
    // Character collection is not switched on for these, and with kBase64 unset skipElement passes
    // over the <tile> children without logging them.
    if (encoding != "base64") {
        Log::warning("TMX %s: layer '%s' uses encoding '%s', which is not read; the layer stays empty",
                     _parsingName.c_str(), layerName.c_str(), encoding.empty() ? "xml" : encoding.c_str());
        _unreadLayers.push_back(layerName);
        return;
    }
    _layerAttribs |= kBase64;
    _storingCharacters = true;
    const char* compression = attribute(attributes, "compression");
    // Without compression the decoded bytes are the cells themselves; neither flag is set and
    // endData copies them.
    if (!compression)
        return;
    if (std::string_view(compression) == "gzip") {
        _layerAttribs |= kGzip;
    } else if (std::string_view(compression) == "zlib") {
        _layerAttribs |= kZlib;
    } else {
        Log::error("TMX %s: layer '%s' uses unknown compression '%s'; the layer stays empty",
                   _parsingName.c_str(), layerName.c_str(), compression);
        // Text is still collected after this, but endData drops it because of the flag.
        _dataRefused = true;
        _unreadLayers.push_back(layerName);
    }
}

// Turns the collected text into cells: base64 decoding, then inflation or a plain copy. Whatever
// goes wrong, the layer keeps its full cell count with all cells 0.
void VLTMXMapInfo::endData() {
    if (!(_layerAttribs & kBase64) || !_storingCharacters)
        return;
    _storingCharacters = false;
    std::string text = std::move(_currentString);
    // A moved-from string has unspecified contents, so it is cleared explicitly.
    _currentString.clear();
    if (_dataRefused || _layers.empty())
        return;
    VLTMXLayerInfo& layer = *_layers.back();
    if (!layer.sharedTiles())
        return;
    std::vector<std::uint32_t>& cells = *layer.sharedTiles();
    // A layer without cells (or one refused for its size) has nothing to fill.
    if (cells.empty())
        return;
    // Four bytes per cell; a result of any other length is refused, so cells are not left partly
    // filled.
    const std::size_t expected = cells.size() * 4;

    // The decoded and inflated bytes go into memory nobody clears first, and inflation straight into the
    // cells: each byte is written once.
    std::size_t decodedSize = 0;
    // Four base64 characters carry three bytes. 400 bytes of cells take 536 characters, for which
    // 403 bytes are reserved; line breaks in the text only make the buffer larger.
    auto decoded = std::make_unique_for_overwrite<std::uint8_t[]>(text.size() * 3 / 4 + 1);
    if (vlBase64DecodeInto(text.data(), text.size(), decoded.get(), decodedSize) != 0)
        decodedSize = 0;
    auto* cellBytes = reinterpret_cast<std::uint8_t*>(cells.data());
    if (_layerAttribs & (kGzip | kZlib)) {
        if (!inflateExactly(decoded.get(), decodedSize, cellBytes, expected)) {
            // Inflation may have written some cells before it failed. The uncompressed path needs
            // no clearing, as it checks the length before copying.
            std::fill(cells.begin(), cells.end(), 0u);
            Log::error("TMX %s: layer '%s' has tile data that does not inflate to its %zu cells; the layer "
                       "stays empty",
                       _parsingName.c_str(), layer.name().c_str(), cells.size());
            _unreadLayers.push_back(layer.name());
            return;
        }
    } else if (decodedSize != expected) {
        Log::error("TMX %s: layer '%s' holds %zu bytes of tiles, %zu expected; the layer stays empty",
                   _parsingName.c_str(), layer.name().c_str(), decodedSize, expected);
        _unreadLayers.push_back(layer.name());
        return;
    } else {
        std::memcpy(cellBytes, decoded.get(), expected);
    }
    // Cells are stored little-endian.
    if constexpr (std::endian::native == std::endian::big)
        for (std::uint32_t& cell : cells)
            cell = (cell >> 24) | (cell >> 8 & 0xFF00u) | (cell << 8 & 0xFF0000u) | (cell << 24);
}

// Files the property under the owner set in _parentElement, with its value kept as text. Without a
// name there is no key to store it under, so it is ignored; a repeated name replaces the earlier
// value.
void VLTMXMapInfo::storeProperty(const char** attributes) {
    const char* name = attribute(attributes, "name");
    if (!name)
        return;
    PropertyValue value(attributeString(attributes, "value"));
    switch (_parentElement) {
    case kMapParent:
        _properties[name] = std::move(value);
        break;
    case kLayerParent:
        if (!_layers.empty())
            _layers.back()->properties()[name] = std::move(value);
        break;
    case kObjectGroupParent:
        if (!_objectGroups.empty())
            _objectGroups.back()->properties()[name] = std::move(value);
        break;
    case kObjectParent:
        // Properties share one dictionary with the object's own attributes such as "name" and "x".
        if (!_objectGroups.empty() && !_objectGroups.back()->objects().empty())
            _objectGroups.back()->objects().back()[name] = std::move(value);
        break;
    case kTileParent:
        _tileProperties[_parentGID][name] = std::move(value);
        break;
    default:
        break;
    }
}

// The name is not needed: expat rejects mismatched tags, so an end tag belongs to the last element
// opened or skipped.
void VLTMXMapInfo::parserDidEndElement(std::string_view) {
    if (_failed)
        return;
    if (_state.skipDepth > 0) {
        --_state.skipDepth;
        return;
    }
    if (_state.open.empty())
        return;
    const Open closed = _state.open.back();
    _state.open.pop_back();
    if (closed == Open::Data)
        endData();
    else if (closed == Open::Tile)
        _afterTile = true;
    updateParentElement();
}

// Entity declarations are how XML bombs and reads of other files get in; a map never needs one.
void VLTMXMapInfo::parserFoundEntityDeclaration() {
    if (_failed)
        return;
    Log::error("TMX %s: entity declarations are not accepted", _parsingName.c_str());
    fail();
}

// Expat may deliver one run of text in several pieces, so they are appended until endData takes
// the whole. Text outside a base64 data element, such as indentation, is dropped.
void VLTMXMapInfo::parserFoundCharacters(std::string_view text) {
    if (_storingCharacters && !_failed)
        _currentString.append(text);
}
