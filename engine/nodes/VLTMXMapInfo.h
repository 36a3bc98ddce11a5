#pragma once
#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLTMXLayerInfo.h"
#include "engine/nodes/VLTMXObjectGroup.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum VLTMXOrientation : int {
    kVLTMXOrientationOrtho = 0,
    kVLTMXOrientationHex = 1,
    kVLTMXOrientationIso = 2,
};

// A TMX map (and the external tilesets it names) read into plain records: layers with their cells,
// tilesets, object groups, map properties and per-tile properties. Nothing is drawn here; the map node, the
// tile layers and the race course all build on these records.
//
// Bad files fail as a whole: the factories return null after one log line naming the file (unreadable or
// malformed XML, a root element other than a map, a missing or too deeply nested external tileset, entity
// declarations, an infinite map).
// What was read before such a fault is not handed on: it looks like a whole map, so a course or a boat
// would be built without whatever came after the fault (layers, tilesets, objects) and nothing would say
// so, and a missing file would pass for an empty map.
// Damaged tile data (wrong length, unknown encoding or compression, undecodable text) leaves that one layer
// empty, also with a log line, so that the rest of a map still loads; unreadLayers() names those layers.
//
// Every element belongs to the element it is written in: properties go to their own owner, a tileset's
// image to that tileset. The one exception is part of the format: properties written after the end of a
// tile and before the next layer or object group, in a tileset or in the map, are that tile's. Elements the
// engine does not read (groups, image layers, per-tile images and collision shapes, a tileset's own
// properties, ...) are skipped together with everything inside them, with one log line per kind and file,
// instead of being attached to whatever was read last. Relative names resolve beside the file that writes
// them, so a tileset file in another folder finds its own image.
class VLTMXMapInfo : public Ref {
public:
    using TileProperties = std::map<std::uint32_t, platform::PropertyValue::Dictionary>;

    // Flags of the data element being read.
    enum LayerAttrib : int { kNone = 1, kBase64 = 2, kGzip = 4, kZlib = 8 };
    // The element that properties go to.
    enum ParentElement : int {
        kNoParent = 0,
        kMapParent,
        kLayerParent,
        kObjectGroupParent,
        kObjectParent,
        kTileParent,
        kTilesetParent
    };

    // Larger files, and layers with more cells, are refused: nothing the game draws comes near them.
    static constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;
    static constexpr std::uint64_t kMaxLayerCells = 1u << 22;
    // A tileset file may name further tileset files; a chain this deep is a loop.
    static constexpr int kMaxTilesetNesting = 4;

    [[nodiscard]] static VLTMXMapInfo* formatWithTMXFile(const std::string& file);
    // `resourcePath` is the folder that relative tileset and image names are read from.
    [[nodiscard]] static VLTMXMapInfo* formatWithXML(std::string_view xml, const std::string& resourcePath);

    VLTMXMapInfo();
    [[nodiscard]] bool initWithTMXFile(const std::string& file);
    [[nodiscard]] bool initWithXML(std::string_view xml, const std::string& resourcePath);
    void internalInit(const std::string& file, const std::string& resourcePath);
    // Each parses into this map; false (with a log line) when the input is unreadable or malformed.
    bool parseXMLFile(const std::string& file);
    bool parseXMLString(std::string_view xml);
    bool parseXMLData(std::span<const std::uint8_t> bytes, const std::string& nameForLog);

    // The parser's events.
    void parserDidStartElement(std::string_view name, const char** attributes);
    void parserDidEndElement(std::string_view name);
    void parserFoundCharacters(std::string_view text);
    void parserFoundEntityDeclaration();

    int orientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    // In tiles.
    CGSize mapSize() const { return _mapSize; }
    void setMapSize(CGSize size) { _mapSize = size; }
    // Pixels.
    CGSize tileSize() const { return _tileSize; }
    void setTileSize(CGSize size) { _tileSize = size; }
    std::vector<RefPtr<VLTMXLayerInfo>>& layers() { return _layers; }
    const std::vector<RefPtr<VLTMXLayerInfo>>& layers() const { return _layers; }
    std::vector<RefPtr<VLTMXTilesetInfo>>& tilesets() { return _tilesets; }
    const std::vector<RefPtr<VLTMXTilesetInfo>>& tilesets() const { return _tilesets; }
    std::vector<RefPtr<VLTMXObjectGroup>>& objectGroups() { return _objectGroups; }
    const std::vector<RefPtr<VLTMXObjectGroup>>& objectGroups() const { return _objectGroups; }
    const std::string& filename() const { return _filename; }
    void setFilename(std::string file) { _filename = std::move(file); }
    const std::string& resources() const { return _resources; }
    void setResources(std::string path) { _resources = std::move(path); }
    platform::PropertyValue::Dictionary& properties() { return _properties; }
    const platform::PropertyValue::Dictionary& properties() const { return _properties; }
    TileProperties& tileProperties() { return _tileProperties; }
    const TileProperties& tileProperties() const { return _tileProperties; }
    // The layers whose cells could not be read (damaged or unreadable tile data, too many cells), left empty,
    // in the order read: a map with any was not read whole.
    const std::vector<std::string>& unreadLayers() const { return _unreadLayers; }
    // Doubles every tile size read afterwards.
    bool QVdoubleSize() const { return _QVdoubleSize; }
    void setQVdoubleSize(bool doubled) { _QVdoubleSize = doubled; }

private:
    // The elements that are read, as they nest; `parentElement` follows the innermost owner of properties.
    enum class Open : unsigned char {
        Map,
        Tileset,
        Tile,
        Layer,
        Data,
        ObjectGroup,
        Object,
        Properties,
        Property,
        Image,
        TileOffset,
        Polygon,
        Polyline
    };
    // Where the parser stands within one file; a nested tileset file starts its own.
    struct ParseState {
        std::vector<Open> open;
        int skipDepth = 0;
        std::vector<std::string> reported;
        std::string directory;
    };

    // Opens `name` under the innermost open element; false when it is not read there.
    bool openElement(std::string_view name, const char** attributes);
    void skipElement(std::string_view name);
    void updateParentElement();
    void startMap(const char** attributes);
    void startTileset(const char** attributes);
    void startLayer(const char** attributes);
    void startObject(const char** attributes);
    void startData(const char** attributes);
    void endData();
    void storeProperty(const char** attributes);
    void reportPixelOffset(const char* kind, const std::string& name, const char** attributes);
    // Logs `what` once per file being parsed.
    void reportOnce(const std::string& what);
    // The directory that relative names inside a map given as text are read from, with a trailing '/'
    // when not empty.
    std::string resourceDirectory() const;
    // A name written in the file being parsed, as a path from the folder names are read from.
    std::string resolvedName(const std::string& name) const;
    void fail();

    int _orientation = kVLTMXOrientationOrtho;
    CGSize _mapSize;
    CGSize _tileSize;
    std::vector<RefPtr<VLTMXLayerInfo>> _layers;
    std::vector<RefPtr<VLTMXTilesetInfo>> _tilesets;
    std::vector<RefPtr<VLTMXObjectGroup>> _objectGroups;
    std::string _filename;
    std::string _resources;
    platform::PropertyValue::Dictionary _properties;
    TileProperties _tileProperties;
    std::vector<std::string> _unreadLayers;

    std::string _currentString;
    bool _storingCharacters = false;
    int _layerAttribs = kNone;
    int _parentElement = kNoParent;
    std::uint32_t _parentGID = 0;
    std::uint32_t _currentFirstGID = 0;
    bool _QVdoubleSize = false;
    // A tile element has ended and no layer or object group has begun since: properties outside any other
    // owner go to that tile (`_parentGID`).
    bool _afterTile = false;
    // Where the data element being read was unreadable before its text arrived (unknown encoding).
    bool _dataRefused = false;
    int _nesting = 0;
    bool _failed = false;
    // The file being parsed, for log lines.
    std::string _parsingName;
    ParseState _state;
    // The parser of the file being read, so that an event can stop it.
    void* _activeParser = nullptr;
};
