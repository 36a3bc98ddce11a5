/*
 * Resolves resource names to file paths by trying device variants in order of preference. The
 * running device fixes a list of keys, and each key maps to a file-name suffix or a folder,
 * depending on the search mode. A lookup first consults its cache, then replaces the name through
 * the optional lookup table, and tries each search path with each key until a file exists. The
 * reverse direction strips device suffixes to form cache keys. The settings and caches live in one
 * shared object, and the main lookups hold its recursive lock throughout.
 */
#include "engine/core/files/VLFileUtils.h"

#include "engine/core/render/VLConfiguration.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"
#include "platform/core/PropertyValue.h"

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

bool isFile(const std::string& path) {
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // An absolute b replaces a altogether, as the path operator defines: "x" joined with "/y" is
    // "/y".
    return (fs::path(a) / b).string();
}

std::string directoryOf(const std::string& path) {
    return fs::path(path).parent_path().string();
}

std::string lastComponent(const std::string& path) {
    return fs::path(path).filename().string();
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// A file name split where a device suffix belongs: before the extension, or before both extensions of a
// compressed container ("atlas" and ".pvr.vlz"). The extension keeps its leading dot.
std::pair<std::string, std::string> splitAtExtension(const std::string& component) {
    std::string stem = fs::path(component).stem().string();
    std::string extension = fs::path(component).extension().string();
    if (extension == ".vlz" || extension == ".gz") {
        const std::string inner = fs::path(stem).extension().string();
        // A plain "notes.gz" has no inner extension and splits into "notes" and ".gz".
        if (!inner.empty()) {
            extension = inner + extension;
            stem = fs::path(stem).stem().string();
        }
    }
    return {stem, extension};
}

// Device suffixes are recognised only directly before the extension, so that names which merely contain
// one ("x-hdr.png") are neither left unsuffixed nor mangled when the suffix is taken off.
bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

VLFileUtils* VLFileUtils::sharedFileUtils() {
    static std::once_flag once;
    static RefPtr<VLFileUtils> shared;
    std::call_once(once, [] { shared = RefPtr<VLFileUtils>::make(); });
    // The static RefPtr keeps the object alive, so callers get a borrowed pointer.
    return shared.get();
}

VLFileUtils::VLFileUtils()
    : _bundle(platform::Paths::bundleDir()), _directoriesDict{{"ipad", "resources-ipad"},
                                                              {"ipadhd", "resources-ipadhd"},
                                                              {"iphone", "resources-iphone"},
                                                              {"iphonehd", "resources-iphonehd"},
                                                              {"iphone5", "resources-iphone5"},
                                                              {"iphone5hd", "resources-iphone5hd"},
                                                              {"default", ""}},
      _suffixesDict{{"ipad", "-ipad"},       {"ipadhd", "-ipadhd"},       {"iphone", ""}, {"iphonehd", "-hd"},
                    {"iphone5", "-iphone5"}, {"iphone5hd", "-iphone5hd"}, {"default", ""}} {
    // Until the order is built it is empty, and a lookup of a relative name would have no key to
    // try.
    buildSearchResolutionsOrder();
}

int VLFileUtils::resolutionTypeOfDeviceKey(const std::string& key) {
    static const std::map<std::string, int> types = {{"ipad", 5},     {"ipadhd", 6},    {"iphone", 1},
                                                     {"iphonehd", 2}, {"iphone5hd", 4}, {"iphone5", 3},
                                                     {"default", 0}};
    const auto it = types.find(key);
    // An unknown key gives 0, the same as "default".
    return it == types.end() ? 0 : it->second;
}

void VLFileUtils::buildSearchResolutionsOrder() {
    std::lock_guard lock(_mutex);
    const int device = VLConfiguration::sharedConfiguration()->runningDevice();
    _searchResolutionsOrder.clear();
    auto add = [this](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            _searchResolutionsOrder.emplace_back(key);
    };
    // The first existing file wins, so keys run from the best match to the weakest. With the
    // initial suffixes, device 3 asks for "tree.png" as "tree-iphone5hd.png", "tree-hd.png",
    // "tree-iphone5.png" and then "tree.png".
    switch (device) {
    case 0:
        add({"iphone"});
        break;
    case 1:
        add({"iphonehd", "iphone"});
        break;
    case 2:
        add({"iphone5", "iphone"});
        break;
    case 3:
        add({"iphone5hd", "iphonehd", "iphone5", "iphone"});
        break;
    case 4:
        add({"ipad"});
        // Phone art comes after the tablet keys, so it only fills in where no tablet file exists.
        if (_enableiPhoneResourcesOniPad)
            add({"iphone5hd", "iphonehd"});
        break;
    case 5:
        add({"ipadhd", "ipad"});
        if (_enableiPhoneResourcesOniPad)
            add({"iphone5hd", "iphonehd"});
        break;
    default:
        // An unknown kind of device gets only the plain names.
        break;
    }
    // The default key goes last, so the plain name is tried even when no device key applies.
    add({"default"});
}

void VLFileUtils::purgeCachedEntries() {
    std::lock_guard lock(_mutex);
    // None of the setters empties these caches. After changing the bundle, suffixes, search mode,
    // search path or lookup table, call this, or names already resolved keep their former answers.
    _fullPathCache.clear();
    _fullPathNoResolutionsCache.clear();
    _removeSuffixCache.clear();
}

void VLFileUtils::setBundle(const std::string& root) {
    std::lock_guard lock(_mutex);
    _bundle = root;
}

void VLFileUtils::setSuffix(const std::string& key, const std::string& suffix) {
    std::lock_guard lock(_mutex);
    _suffixesDict[key] = suffix;
}

void VLFileUtils::setEnableiPhoneResourcesOniPad(bool enable) {
    std::lock_guard lock(_mutex);
    // An unchanged setting leaves the search order as it is.
    if (_enableiPhoneResourcesOniPad == enable)
        return;
    _enableiPhoneResourcesOniPad = enable;
    buildSearchResolutionsOrder();
}

int VLFileUtils::resolutionTypeForKey(const std::string& value,
                                      const std::map<std::string, std::string>& dictionary) {
    std::lock_guard lock(_mutex);
    // On device 1 the empty suffix belongs to both "iphone" and "default". The order reaches
    // "iphone" first, so the result is 1 and not 0.
    for (const std::string& key : _searchResolutionsOrder) {
        const auto it = dictionary.find(key);
        if (it != dictionary.end() && it->second == value)
            return resolutionTypeOfDeviceKey(key);
    }
    // Values of keys outside the search order are still recognised: "-ipad" gives 5 even on a
    // phone.
    for (const auto& [key, entry] : dictionary)
        if (entry == value)
            return resolutionTypeOfDeviceKey(key);
    return 0;
}

std::string VLFileUtils::pathForResource(const std::string& resource, const std::string& type,
                                         const std::string& directory) {
    const std::string name = type.empty() ? resource : resource + "." + type;
    // A relative directory is taken from the bundle root, an absolute one stands by itself.
    const std::string path =
        isAbsolute(directory) ? join(directory, name) : join(join(_bundle, directory), name);
    return isFile(path) ? path : std::string();
}

std::string VLFileUtils::getPathForFilename(const std::string& filename, const std::string& suffix) {
    std::string path = filename;
    if (!suffix.empty()) {
        // Compressed containers carry two extensions, and the suffix goes before both: "atlas-hd.pvr.vlz".
        const auto [stem, extension] = splitAtExtension(lastComponent(filename));
        // A name that already carries the suffix is left alone, so "tree-hd.png" does not become
        // "tree-hd-hd.png".
        if (!endsWith(stem, suffix))
            path = join(directoryOf(filename), stem + suffix + extension);
    }
    // An absolute name is checked where it stands, without the bundle.
    if (isAbsolute(filename))
        return isFile(path) ? path : std::string();
    return pathForResource(lastComponent(path), "", directoryOf(filename));
}

std::string VLFileUtils::getPathForFilename(const std::string& filename, const std::string& resourceDirectory,
                                            const std::string& searchPath) {
    // The device folder goes between the file's own directory and its name: "art/tree.png" with
    // "resources-ipad" is looked for as "art/resources-ipad/tree.png" below the search path.
    const std::string directory = join(join(searchPath, directoryOf(filename)), resourceDirectory);
    if (isAbsolute(filename)) {
        const std::string path =
            join(join(directoryOf(filename), resourceDirectory), lastComponent(filename));
        return isFile(path) ? path : std::string();
    }
    return pathForResource(lastComponent(filename), "", directory);
}

std::string VLFileUtils::fullPathForFilename(const std::string& filename, int* resolutionType) {
    int type = 0;
    std::string found;
    if (isAbsolute(filename)) {
        // An absolute path skips the existence check and the cache, and reports type 0.
        found = filename;
    } else {
        std::lock_guard lock(_mutex);
        // The cache is keyed by the name as the caller gave it, before the lookup table replaces
        // it.
        if (const auto hit = _fullPathCache.find(filename); hit != _fullPathCache.end()) {
            found = hit->second->fullpath;
            type = hit->second->resolutionType;
        } else {
            const auto lookup = _filenameLookup.find(filename);
            const std::string name = lookup != _filenameLookup.end() ? lookup->second : filename;
            // All keys are tried under one search path before the next path is used. A plain file
            // in an earlier path therefore beats a device-specific file in a later one.
            for (const std::string& prefix : _searchPath) {
                for (const std::string& key : _searchResolutionsOrder) {
                    // Mode 0 puts a suffix into the name, and every other value searches by
                    // folder.
                    if (_searchMode == 0) {
                        found = getPathForFilename(join(prefix, name), _suffixesDict[key]);
                        if (!found.empty())
                            type = resolutionTypeForKey(_suffixesDict[key], _suffixesDict);
                    } else {
                        found = getPathForFilename(name, _directoriesDict[key], prefix);
                        if (!found.empty())
                            type = resolutionTypeForKey(_directoriesDict[key], _directoriesDict);
                    }
                    if (!found.empty())
                        break;
                }
                if (!found.empty())
                    break;
            }
            // Misses are not remembered: a file that appears later can still be found, but each
            // repeated miss runs the whole search again.
            if (!found.empty())
                _fullPathCache[filename] = RefPtr<VLCacheValue>::make(found, type);
        }
    }
    // The type is written even when nothing was found, and is then 0.
    if (resolutionType)
        *resolutionType = type;
    return found;
}

std::string VLFileUtils::fullPathFromRelativePath(const std::string& path, int* resolutionType) {
    const std::string found = fullPathForFilename(path, resolutionType);
    return found.empty() ? path : found;
}

std::string VLFileUtils::fullPathForFilenameIgnoringResolutions(const std::string& filename) {
    if (isAbsolute(filename))
        return filename;
    std::lock_guard lock(_mutex);
    if (const auto hit = _fullPathNoResolutionsCache.find(filename); hit != _fullPathNoResolutionsCache.end())
        return hit->second;
    const auto lookup = _filenameLookup.find(filename);
    const std::string name = lookup != _filenameLookup.end() ? lookup->second : filename;
    for (const std::string& prefix : _searchPath) {
        const std::string candidate = join(prefix, name);
        // The candidate is first tested as it stands, which serves absolute search paths, and only
        // then below the bundle root.
        std::string found = isFile(candidate) ? candidate : pathForResource(candidate, "", "");
        if (!found.empty()) {
            _fullPathNoResolutionsCache[filename] = found;
            return found;
        }
    }
    return {};
}

std::string VLFileUtils::fullPathFromRelativePathIgnoringResolutions(const std::string& filename) {
    const std::string found = fullPathForFilenameIgnoringResolutions(filename);
    return found.empty() ? filename : found;
}

std::string VLFileUtils::removeSuffix(const std::string& suffix, const std::string& path, bool* found) {
    // Found starts as true because an empty suffix counts as present and returns the path whole.
    if (found)
        *found = true;
    if (suffix.empty())
        return path;
    const auto [stem, extension] = splitAtExtension(lastComponent(path));
    // The stem must be longer than the suffix, or "-hd.png" would lose its entire name.
    if (stem.size() <= suffix.size() || !endsWith(stem, suffix)) {
        if (found)
            *found = false;
        return {};
    }
    return join(directoryOf(path), stem.substr(0, stem.size() - suffix.size()) + extension);
}

std::string VLFileUtils::removeSuffixFromFile(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (const auto hit = _removeSuffixCache.find(path); hit != _removeSuffixCache.end())
        return hit->second;
    // Only suffixes in the current search order are stripped. A key with an empty suffix always
    // matches and ends the loop with the path unchanged, so device 0 keeps "tree-hd.png", while
    // device 1 turns it into "tree.png".
    for (const std::string& key : _searchResolutionsOrder) {
        bool found = false;
        std::string stripped = removeSuffix(_suffixesDict[key], path, &found);
        if (found) {
            _removeSuffixCache[path] = stripped;
            return stripped;
        }
    }
    return path;
}

std::string VLFileUtils::standarizePath(const std::string& path) {
    // Normalising works on the text alone, without touching the disk, so "a/./b/../x.png" and
    // "a/x.png" become one key.
    std::string standard = fs::path(path).lexically_normal().string();
    if (_searchMode == 0)
        standard = removeSuffixFromFile(standard);
    return standard;
}

bool VLFileUtils::fileExistsAtPath(const std::string& path, const std::string& suffix) {
    // This asks the bundle directly, or the absolute path, and passes over the search paths, the
    // lookup table and the path caches.
    return !getPathForFilename(path, suffix).empty();
}

bool VLFileUtils::iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, _suffixesDict["iphonehd"]);
}

bool VLFileUtils::iPadFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, _suffixesDict["ipad"]);
}

bool VLFileUtils::iPadRetinaDisplayFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, _suffixesDict["ipadhd"]);
}

void VLFileUtils::loadFilenameLookupDictionaryFromFile(const std::string& file) {
    // The table is itself found without device variants, though an earlier table may still
    // redirect its name.
    const std::string path = fullPathForFilenameIgnoringResolutions(file);
    if (path.empty())
        return;
    platform::PropertyValue::Dictionary root;
    const auto result = platform::PlistFile::load(path, root, "file-name lookup");
    if (result.load != platform::PlistFile::Load::Loaded)
        return;
    const platform::PropertyValue content(std::move(root));
    const platform::PropertyValue& version = content["metadata"]["version"];
    // Only integer version 1 is accepted. Each early return leaves the previous table in place.
    if (version.type() != platform::PropertyValue::Type::Integer || version.toInteger() != 1)
        return;
    const auto* filenames = content["filenames"].dictionary();
    if (!filenames)
        return;
    std::map<std::string, std::string> lookup;
    // Entries whose replacement is not a string are left out, and the rest still load.
    for (const auto& [name, replacement] : *filenames)
        if (const std::string* text = replacement.string())
            lookup[name] = *text;
    // The new table is complete before the lock is taken, so the lock covers only the replacement
    // and not the file reading.
    std::lock_guard lock(_mutex);
    _filenameLookup = std::move(lookup);
}
