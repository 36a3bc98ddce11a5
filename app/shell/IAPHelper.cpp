/*
 * Connects the game to the store's payment queue and product catalogue and reports outcomes as
 * notifications. Initialisation must come first: it stores the queue that requests, purchases and
 * restores go through, and subscribes to its updates. A products answer is stored and then
 * announced; a transaction update is routed by state to a handler that announces what is due and
 * then finishes the transaction. The mutex guards the identifiers, the products and the current
 * request, which the accessors copy in and out; the queue pointer is outside it.
 */
#include "app/shell/IAPHelper.h"

#include "platform/core/Log.h"

using platform::Log;
using platform::PaymentTransaction;

bool IAPHelper::initWithProductIdentifiers(std::set<std::string> productIdentifiers,
                                           platform::PaymentQueue& queue) {
    setProductIdentifiers(std::move(productIdentifiers));
    // Set before the observer is registered, because the transaction handlers use _queue without a
    // null test.
    _queue = &queue;
    _observation = queue.addTransactionObserver(
        [weak = WeakRef<IAPHelper>(this)](platform::PaymentQueue& from,
                                          const platform::PaymentQueue::Transactions& transactions) {
            if (RefPtr<IAPHelper> self = weak.get())
                self->paymentQueue(from, transactions);
        });
    return true;
}

// Returns a copy made under the lock, so the caller can go through the set while another thread
// replaces it.
std::set<std::string> IAPHelper::productIdentifiers() const {
    std::lock_guard lock(_mutex);
    return _productIdentifiers;
}

void IAPHelper::setProductIdentifiers(std::set<std::string> productIdentifiers) {
    std::lock_guard lock(_mutex);
    _productIdentifiers = std::move(productIdentifiers);
}

std::optional<IAPHelper::Products> IAPHelper::products() const {
    std::lock_guard lock(_mutex);
    return _products;
}

void IAPHelper::setProducts(std::optional<Products> products) {
    std::lock_guard lock(_mutex);
    _products = std::move(products);
}

RefPtr<platform::ProductsRequest> IAPHelper::request() const {
    std::lock_guard lock(_mutex);
    return _request;
}

void IAPHelper::setRequest(RefPtr<platform::ProductsRequest> request) {
    std::lock_guard lock(_mutex);
    _request = std::move(request);
}

void IAPHelper::requestProducts() {
    if (!_queue)
        return;
    // The request gets its own copy of the identifiers, so changing them later affects only the
    // next request.
    auto request = RefPtr<platform::ProductsRequest>::make(productIdentifiers(), _queue->cataloguePath());
    request->setResponseHandler(
        [weak = WeakRef<IAPHelper>(this)](platform::ProductsRequest& from,
                                          const platform::ProductsResponse& response) {
            if (RefPtr<IAPHelper> self = weak.get())
                self->productsRequest(from, response);
        });
    // Stored before start because productsRequest clears the field: stored afterwards, a request
    // answered during start would remain as if still in flight.
    setRequest(request);
    request->start();
}

void IAPHelper::buyProduct(const platform::StoreProduct* product) {
    // Covers a null product and a helper not yet initialised; both are logged, and no notification
    // is posted.
    if (!product || !_queue) {
        Log::error("IAPHelper: no product to buy");
        return;
    }
    Log::info("Buying %s...", product->productIdentifier().c_str());
    _queue->addPayment(*product);
}

void IAPHelper::restoreIAP() {
    if (_queue)
        _queue->restoreCompletedTransactions();
}

void IAPHelper::productsRequest(platform::ProductsRequest&, const platform::ProductsResponse& response) {
    Log::info("Received products results...");
    // The products are stored and the request cleared before the notification, so a listener that
    // calls products() or request() sees the new state. An answer without products still posts,
    // with an empty array.
    setProducts(response.products);
    setRequest(nullptr);
    platform::PropertyValue::Array list;
    for (const RefPtr<platform::StoreProduct>& product : response.products) {
        Log::info("%s", product->localizedTitle().c_str());
        list.emplace_back(RefPtr<Ref>(product.get()));
    }
    post(kProductsLoaded, std::move(list));
}

void IAPHelper::paymentQueue(platform::PaymentQueue&,
                             const platform::PaymentQueue::Transactions& transactions) {
    for (const RefPtr<PaymentTransaction>& transaction : transactions) {
        switch (transaction->state()) {
        case PaymentTransaction::Purchased:
            completeTransaction(transaction.get());
            break;
        case PaymentTransaction::Failed:
            failedTransaction(transaction.get());
            break;
        case PaymentTransaction::Restored:
            restoreTransaction(transaction.get());
            break;
        // Any other state has no outcome yet: nothing is posted and the transaction is not
        // finished, so it stays with the queue.
        default:
            break;
        }
    }
}

// The purchase is posted before the transaction is finished, since a finished one is not delivered
// again. An override must keep to this and finish the transaction itself.
void IAPHelper::completeTransaction(PaymentTransaction* transaction) {
    Log::info("completeTransaction...");
    recordTransaction(transaction);
    post(kProductPurchased, transaction->productIdentifier());
    _queue->finishTransaction(transaction);
}

void IAPHelper::restoreTransaction(PaymentTransaction* transaction) {
    Log::info("restoreTransaction...");
    recordTransaction(transaction);
    const PaymentTransaction* original = transaction->originalTransaction();
    // A restore can be a new transaction that refers to the first purchase; the product is then
    // taken from that original.
    const std::string& product = original ? original->productIdentifier() : transaction->productIdentifier();
    // A consumable was used up when it was bought; granting it again would be free gold or tools.
    if (isConsumable(product))
        Log::info("%s is used up when bought; its restore grants nothing", product.c_str());
    else
        post(kProductPurchased, product);
    _queue->finishTransaction(transaction);
}

void IAPHelper::failedTransaction(PaymentTransaction* transaction) {
    // A cancel by the player skips just the log line; it is still posted and finished like other
    // failures.
    if (transaction->errorCode() != PaymentTransaction::kErrorPaymentCancelled)
        Log::warning("Transaction error: %s", transaction->errorDescription().c_str());
    post(kProductPurchaseFailed, RefPtr<Ref>(transaction));
    _queue->finishTransaction(transaction);
}

void IAPHelper::recordTransaction(PaymentTransaction*) {}

// With this answer no restore posts a purchase. An override that returns false for a product makes
// its restore post kProductPurchased just as buying does.
bool IAPHelper::isConsumable(const std::string&) const {
    return true;
}

// Wraps the object in a one-entry dictionary under kObjectKey, so listeners find a string, an
// array or a transaction in the same place.
void IAPHelper::post(const char* name, platform::PropertyValue object) {
    platform::NotificationCenter::defaultCenter().post(name, {{kObjectKey, std::move(object)}}, this);
}
