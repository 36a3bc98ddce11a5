#include "audio/VAUtilities.h"

#include "engine/core/files/VLFileUtils.h"

#include <filesystem>

std::string VAUtilities::fullPathFromRelativePath(const std::string& relativePath) {
    if (relativePath.empty())
        return {};
    // An absolute name comes back from the resolver unchecked; a sound must exist to be found.
    std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(relativePath);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return {};
    return path;
}
