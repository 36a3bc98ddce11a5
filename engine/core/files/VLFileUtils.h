#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// A found file and the resolution its name was found for.
class VLCacheValue : public Ref {
public:
    VLCacheValue(std::string fullPath, int resolutionType)
        : fullpath(std::move(fullPath)), resolutionType(resolutionType) {}
    [[nodiscard]] bool initWithFullPath(const std::string& fullPath, int type) {
        fullpath = fullPath, resolutionType = type;
        return true;
    }
    std::string fullpath;
    int resolutionType = 0;
};

// Turns a resource name used in code into the best file of the bundle for the running device. Art comes in
// several densities told apart by a suffix before the extension ("tree-hd.png" for "tree.png") or, in the
// second search mode, by a folder. Answers are remembered until `purgeCachedEntries`.
//
// Resolution types: 0 default, 1 phone, 2 retina phone, 3 four-inch phone, 4 four-inch retina phone,
// 5 tablet, 6 retina tablet.
class VLFileUtils : public Ref {
public:
    static VLFileUtils* sharedFileUtils();

    VLFileUtils();

    // The full path, or empty when the file exists nowhere. An absolute path comes back unchanged.
    std::string fullPathForFilename(const std::string& filename, int* resolutionType = nullptr);
    // As above, but the name itself when nothing is found.
    std::string fullPathFromRelativePath(const std::string& path, int* resolutionType = nullptr);
    std::string fullPathForFilenameIgnoringResolutions(const std::string& filename);
    std::string fullPathFromRelativePathIgnoringResolutions(const std::string& filename);

    // The cache key of a resource: in suffix mode the name without the device suffix, so that a name and
    // its "-hd" file share one entry.
    std::string standarizePath(const std::string& path);
    std::string removeSuffixFromFile(const std::string& path);
    // The path with `suffix` removed from directly before the extension of its last component ("a/x-hd.png"
    // gives "a/x.png", "a/x-hd.pvr.gz" gives "a/x.pvr.gz"); empty when the suffix is not there. An empty
    // suffix returns the path itself.
    static std::string removeSuffix(const std::string& suffix, const std::string& path,
                                    bool* found = nullptr);

    void loadFilenameLookupDictionaryFromFile(const std::string& file);
    void buildSearchResolutionsOrder();
    void purgeCachedEntries();

    void setiPhoneRetinaDisplaySuffix(const std::string& suffix) { setSuffix("iphonehd", suffix); }
    void setiPadSuffix(const std::string& suffix) { setSuffix("ipad", suffix); }
    void setiPadRetinaDisplaySuffix(const std::string& suffix) { setSuffix("ipadhd", suffix); }
    void setEnableiPhoneResourcesOniPad(bool enable);
    void setEnableFallbackSuffixes(bool enable) { setEnableiPhoneResourcesOniPad(enable); }
    bool isEnablediPhoneResourcesOniPad() const { return _enableiPhoneResourcesOniPad; }

    bool fileExistsAtPath(const std::string& path, const std::string& suffix);
    bool iPhoneRetinaDisplayFileExistsAtPath(const std::string& path);
    bool iPadFileExistsAtPath(const std::string& path);
    bool iPadRetinaDisplayFileExistsAtPath(const std::string& path);

    // Suffix mode: the name with the suffix before its extension, looked up in the bundle; empty if absent.
    std::string getPathForFilename(const std::string& filename, const std::string& suffix);
    // Folder mode.
    std::string getPathForFilename(const std::string& filename, const std::string& resourceDirectory,
                                   const std::string& searchPath);
    std::string pathForResource(const std::string& resource, const std::string& type,
                                const std::string& directory);
    // The type of the first device key whose entry equals `value`; keys are asked in the search order
    // first, so a suffix shared by two keys reports the one that the search would have matched.
    int resolutionTypeForKey(const std::string& value, const std::map<std::string, std::string>& dictionary);

    const std::string& bundle() const { return _bundle; }
    void setBundle(const std::string& root);
    const std::vector<std::string>& searchResolutionsOrder() const { return _searchResolutionsOrder; }
    const std::map<std::string, std::string>& suffixesDict() const { return _suffixesDict; }
    const std::map<std::string, std::string>& directoriesDict() const { return _directoriesDict; }
    int searchMode() const { return _searchMode; }
    void setSearchMode(int mode) { _searchMode = mode; }
    const std::vector<std::string>& searchPath() const { return _searchPath; }
    void setSearchPath(std::vector<std::string> paths) { _searchPath = std::move(paths); }
    const std::map<std::string, std::string>& filenameLookup() const { return _filenameLookup; }
    void setFilenameLookup(std::map<std::string, std::string> lookup) { _filenameLookup = std::move(lookup); }

    static int resolutionTypeOfDeviceKey(const std::string& key);

private:
    void setSuffix(const std::string& key, const std::string& suffix);

    // The texture loader asks from its own queue while the main thread asks too, so the caches are
    // guarded; the lock is recursive because the lookups call one another.
    mutable std::recursive_mutex _mutex;
    std::string _bundle;
    std::map<std::string, RefPtr<VLCacheValue>> _fullPathCache;
    std::map<std::string, std::string> _fullPathNoResolutionsCache;
    std::map<std::string, std::string> _removeSuffixCache;
    std::map<std::string, std::string> _directoriesDict;
    std::map<std::string, std::string> _suffixesDict;
    std::map<std::string, std::string> _filenameLookup;
    std::vector<std::string> _searchResolutionsOrder;
    std::vector<std::string> _searchPath{""};
    int _searchMode = 0;
    bool _enableiPhoneResourcesOniPad = false;
};
