#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <span>
#include <string_view>
#include <utility>

namespace assetgen {

// "Localizable.plist", the English texts of the keys that are not their own text: the game shows every
// other key as it is.
class TextTable {
public:
    // Key and text.
    static std::span<const std::pair<std::string_view, std::string_view>> entries();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
