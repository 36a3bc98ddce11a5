#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/PaymentQueue.h"
#include "platform/core/ProductsRequest.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

// The game's side of the store: asks for the products, buys one, watches the payment queue and tells the
// rest of the game through notifications on the default centre, each with its object under `kObjectKey`:
//
// - "ProductsLoaded": the products array, when the products answer arrived (nothing when the request
//   failed; the products keep their previous value);
// - "ProductPurchased": the product identifier, when a purchase completed;
// - "ProductPurchaseFailed": the transaction, when a payment failed or was cancelled (only a failure that
//   is not the player's own cancel is logged).
//
// Every transaction that reaches an outcome is finished, so the store does not deliver it again. The
// products sold are consumables: a restored one is finished without "ProductPurchased", which would grant
// the gold or tools a second time.
class IAPHelper : public Ref {
public:
    static constexpr const char* kProductsLoaded = "ProductsLoaded";
    static constexpr const char* kProductPurchased = "ProductPurchased";
    static constexpr const char* kProductPurchaseFailed = "ProductPurchaseFailed";
    static constexpr const char* kObjectKey = "object";
    using Products = platform::ProductCatalogue::Products;

    // Keeps the identifiers and observes the payment queue for as long as the helper lives.
    [[nodiscard]] bool
    initWithProductIdentifiers(std::set<std::string> productIdentifiers,
                               platform::PaymentQueue& queue = platform::PaymentQueue::defaultQueue());

    std::set<std::string> productIdentifiers() const;
    void setProductIdentifiers(std::set<std::string> productIdentifiers);
    // Nothing until the first products answer.
    std::optional<Products> products() const;
    void setProducts(std::optional<Products> products);
    // The products request in flight, or null.
    RefPtr<platform::ProductsRequest> request() const;
    void setRequest(RefPtr<platform::ProductsRequest> request);

    void requestProducts();
    void buyProduct(const platform::StoreProduct* product);
    void restoreIAP();

    // The products request's answer and the payment queue's updates.
    void productsRequest(platform::ProductsRequest& request, const platform::ProductsResponse& response);
    void paymentQueue(platform::PaymentQueue& queue,
                      const platform::PaymentQueue::Transactions& transactions);

protected:
    // Tells of the purchase, then finishes it.
    virtual void completeTransaction(platform::PaymentTransaction* transaction);
    void restoreTransaction(platform::PaymentTransaction* transaction);
    void failedTransaction(platform::PaymentTransaction* transaction);
    // Kept for a receipt check the game never made.
    void recordTransaction(platform::PaymentTransaction* transaction);
    // Whether a product is used up when bought; every product of this game is.
    virtual bool isConsumable(const std::string& productIdentifier) const;
    void post(const char* name, platform::PropertyValue object);
    platform::PaymentQueue* queue() const { return _queue; }

private:
    mutable std::mutex _mutex;
    std::set<std::string> _productIdentifiers;
    std::optional<Products> _products;
    RefPtr<platform::ProductsRequest> _request;
    platform::PaymentQueue* _queue = nullptr;
    platform::NotificationCenter::Subscription _observation;
};
