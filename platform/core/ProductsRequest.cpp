/*
 * Answers a product query from a catalogue file, later on the main queue and not inside `start`.
 * `start` queues a task that calls `answer`, which loads the catalogue and ends in one of two
 * handlers; a request found cancelled calls neither.
 */
#include "platform/core/ProductsRequest.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/PaymentQueue.h"
#include "platform/core/RefPtr.h"

namespace platform {

ProductsRequest::ProductsRequest(std::set<std::string> productIdentifiers, std::string cataloguePath)
    : _productIdentifiers(std::move(productIdentifiers)), _cataloguePath(std::move(cataloguePath)) {}

void ProductsRequest::start() {
    _cancelled = false;
    // The captured pointer holds a reference, so the request outlives a caller that drops its own
    // before the task runs.
    DispatchQueue::main().async([self = RefPtr<ProductsRequest>(this)] { self->answer(); });
}

void ProductsRequest::answer() {
    if (_cancelled)
        return;
    std::string error;
    std::optional<ProductCatalogue::Products> catalogue;
    if (PaymentQueue::modeFromEnvironment() == PaymentQueue::Mode::Offline)
        error = "the store cannot be reached (WAKELOOP_STORE=offline)";
    else
        catalogue = ProductCatalogue::load(_cataloguePath, &error);
    if (!catalogue) {
        Log::error("Store: products request failed: %s: %s", _cataloguePath.c_str(), error.c_str());
        if (_onFailure)
            _onFailure(*this, error);
        return;
    }
    ProductsResponse response;
    // Identifiers leave this set as the catalogue yields them. Asked for a, b and c, with a
    // catalogue of b, x, a, the answer is products b, a and invalid c.
    std::set<std::string> unknown = _productIdentifiers;
    for (const RefPtr<StoreProduct>& product : *catalogue)
        if (unknown.erase(product->productIdentifier()))
            response.products.push_back(product);
    response.invalidProductIdentifiers.assign(unknown.begin(), unknown.end());
    if (_onResponse)
        _onResponse(*this, response);
}

} // namespace platform
