#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "platform/core/StoreProduct.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// What the simulated store sells: "store-products.plist" of the bundle, a dictionary with the prices'
// "locale" and a "products" array of dictionaries ("productIdentifier", "localizedTitle",
// "localizedDescription", "price", and optionally their own "priceLocale"). A catalogue with anything
// missing, mistyped, duplicated, negative or not finite is refused whole, with the reason.
class ProductCatalogue {
public:
    using Products = std::vector<RefPtr<StoreProduct>>;

    static std::optional<Products> parse(const PropertyValue::Dictionary& content, std::string* error);
    static std::optional<Products> parse(std::span<const std::uint8_t> bytes, std::string* error);
    // Reads the file; a bundle file is never moved or written.
    static std::optional<Products> load(const std::string& path, std::string* error);

    // "store-products.plist" in the bundle.
    static std::string defaultPath();
};

} // namespace platform
