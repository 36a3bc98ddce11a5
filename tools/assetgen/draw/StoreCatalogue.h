#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <span>
#include <string_view>

namespace assetgen {

// "store-products.plist", what the simulated store sells: the four consumables with their titles,
// descriptions and prices, and the locale the prices are in.
class StoreCatalogue {
public:
    struct Product {
        std::string_view identifier;
        std::string_view title;
        std::string_view description;
        double price;
    };

    static constexpr std::string_view kLocale = "en_US";
    static std::span<const Product> products();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
