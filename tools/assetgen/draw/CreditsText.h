#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <string>

namespace assetgen {

// "credits.txt", the lines the credits race scrolls under their headings: the project and who made what,
// from the list below, which names no one the project does not know.
class CreditsText {
public:
    static std::string text();
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
