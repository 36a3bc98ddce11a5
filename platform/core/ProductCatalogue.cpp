/*
 * Turns a property list of store products into StoreProduct objects, refusing the whole list at
 * the first entry that breaks a rule. The path overload, load, reads the file and passes its bytes
 * to the parse for bytes, which decodes the root dictionary and hands it to the parse that checks
 * the entries. Unlike PlistFile::load, it leaves a bad file where it is.
 */
#include "platform/core/ProductCatalogue.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"

#include <cmath>
#include <set>

namespace platform {

namespace {

const std::string* text(const PropertyValue& value) {
    return value.string();
}

} // namespace

// An empty "products" array is accepted and gives an empty list, which differs from the nullopt of
// a refusal. The top-level "locale" is required even when every product brings its own.
std::optional<ProductCatalogue::Products> ProductCatalogue::parse(const PropertyValue::Dictionary& content,
                                                                  std::string* error) {
    auto refuse = [error](std::string why) -> std::optional<Products> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    const auto locale = content.find("locale");
    const std::string* catalogueLocale = locale == content.end() ? nullptr : text(locale->second);
    if (!catalogueLocale)
        return refuse("no \"locale\" text");
    const auto list = content.find("products");
    const PropertyValue::Array* entries = list == content.end() ? nullptr : list->second.array();
    if (!entries)
        return refuse("no \"products\" array");

    Products products;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const PropertyValue& entry = (*entries)[i];
        // Counted from zero: the third entry is reported as "product 2". Once the identifier is
        // known, the later messages add it.
        const std::string where = "product " + std::to_string(i);
        if (!entry.dictionary())
            return refuse(where + " is not a dictionary");
        const std::string* identifier = text(entry["productIdentifier"]);
        const std::string* title = text(entry["localizedTitle"]);
        const PropertyValue& description = entry["localizedDescription"];
        const PropertyValue& price = entry["price"];
        const PropertyValue& ownLocale = entry["priceLocale"];
        if (!identifier || identifier->empty())
            return refuse(where + " has no \"productIdentifier\"");
        if (!title)
            return refuse(where + " (" + *identifier + ") has no \"localizedTitle\"");
        // A null description passes, but a value of another type is refused rather than dropped.
        // The same goes for "priceLocale" below.
        if (!description.isNull() && !description.string())
            return refuse(where + " (" + *identifier + ") has a \"localizedDescription\" that is no text");
        if (price.type() != PropertyValue::Type::Real && price.type() != PropertyValue::Type::Integer)
            return refuse(where + " (" + *identifier + ") has no \"price\" number");
        // A Real can hold NaN or infinity, and NaN < 0 is false, so the sign test alone would let
        // NaN through. Zero is accepted as a price.
        if (!std::isfinite(price.toDouble()) || price.toDouble() < 0)
            return refuse(where + " (" + *identifier + ") has a price that is no price");
        if (!ownLocale.isNull() && !ownLocale.string())
            return refuse(where + " (" + *identifier + ") has a \"priceLocale\" that is no text");
        // insert reports false in second when the identifier is already in the set, so identifiers
        // are unique within a returned list.
        if (!seen.insert(*identifier).second)
            return refuse("\"" + *identifier + "\" is listed twice");
        // The product's own locale wins and the catalogue's fills in. With "en_US" at the top and
        // "de_DE" on one entry, that entry gets "de_DE" and an entry without the key gets "en_US".
        products.push_back(
            RefPtr<StoreProduct>::make(*identifier, *title, description.toString(), price.toDouble(),
                                       ownLocale.string() ? *ownLocale.string() : *catalogueLocale));
    }
    return products;
}

std::optional<ProductCatalogue::Products> ProductCatalogue::parse(std::span<const std::uint8_t> bytes,
                                                                  std::string* error) {
    const auto content = PlistFile::parse(bytes, error);
    if (!content)
        return std::nullopt;
    return parse(*content, error);
}

std::optional<ProductCatalogue::Products> ProductCatalogue::load(const std::string& path,
                                                                 std::string* error) {
    std::string bytes;
    if (!AtomicFile::read(path, bytes, error))
        return std::nullopt;
    return parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

std::string ProductCatalogue::defaultPath() {
    return Paths::bundlePath("store-products.plist");
}

} // namespace platform
