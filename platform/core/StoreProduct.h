#pragma once

#include "platform/core/Ref.h"

#include <string>

namespace platform {

// One product of the store as a products answer gives it: its identifier, its title and description in
// the player's language, and its price in the locale the price is written for.
class StoreProduct : public Ref {
public:
    StoreProduct(std::string productIdentifier, std::string localizedTitle, std::string localizedDescription,
                 double price, std::string priceLocale)
        : _productIdentifier(std::move(productIdentifier)), _localizedTitle(std::move(localizedTitle)),
          _localizedDescription(std::move(localizedDescription)), _price(price),
          _priceLocale(std::move(priceLocale)) {}

    const std::string& productIdentifier() const { return _productIdentifier; }
    const std::string& localizedTitle() const { return _localizedTitle; }
    const std::string& localizedDescription() const { return _localizedDescription; }
    double price() const { return _price; }
    const std::string& priceLocale() const { return _priceLocale; }

private:
    const std::string _productIdentifier;
    const std::string _localizedTitle;
    const std::string _localizedDescription;
    const double _price;
    const std::string _priceLocale;
};

} // namespace platform
