#include "tools/assetgen/draw/TextTable.h"

#include "tools/assetgen/draw/PlistValue.h"
#include "tools/assetgen/draw/PlistWriter.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kTextTableEntries{{
    // The kills column of a results table is 40 points wide.
    {"kills2", "KO"},
    // The results table's boat column is titled by the boat's key.
    {"roza", "boat"},
}};

} // namespace

std::span<const std::pair<std::string_view, std::string_view>> TextTable::entries() {
    return kTextTableEntries;
}

void TextTable::write(BundleWriter& bundle) {
    PlistValue root;
    for (const auto& [key, text] : kTextTableEntries)
        root.setString(std::string(key), std::string(text));
    bundle.writeText("Localizable.plist", PlistWriter::write(root));
}

} // namespace assetgen
