/*
 * Keeps the store's products in one constant table, which products() exposes as a view and write()
 * turns into a property list. The tree is built completely in memory, then serialised and handed
 * to the bundle in one step.
 */
#include "tools/assetgen/draw/StoreCatalogue.h"

#include "tools/assetgen/draw/PlistValue.h"
#include "tools/assetgen/draw/PlistWriter.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

// The amounts are the store amounts of the game's settings; the identifiers are matched case and all.
constexpr std::array kProducts{
    StoreCatalogue::Product{"LargeToolbox", "Large Toolbox", "A chest of 350 tools for upgrades", 2.99},
    StoreCatalogue::Product{"LargeTreasure", "Large Treasure", "A hoard of 10000 gold coins", 2.99},
    StoreCatalogue::Product{"SmallToolBox", "Small ToolBox", "A box of 100 tools for upgrades", 0.99},
    StoreCatalogue::Product{"SmallTreasure", "Small Treasure", "A purse of 3000 gold coins", 0.99},
};

} // namespace

// The span points into a constant with static storage, so it stays valid for the whole run and
// nothing is copied.
std::span<const StoreCatalogue::Product> StoreCatalogue::products() {
    return kProducts;
}

void StoreCatalogue::write(BundleWriter& bundle) {
    PlistValue root;
    root.setString("locale", std::string(kLocale));
    // A reference into root, as is entry below: both are filled in place, so root must not be
    // serialised before the loop ends.
    PlistValue& list = root.set("products", PlistValue::array());
    for (const Product& product : kProducts) {
        PlistValue& entry = list.append(PlistValue::dict());
        entry.setString("productIdentifier", std::string(product.identifier));
        entry.setString("localizedTitle", std::string(product.title));
        entry.setString("localizedDescription", std::string(product.description));
        entry.setReal("price", product.price);
    }
    bundle.writeText("store-products.plist", PlistWriter::write(root));
}

} // namespace assetgen
