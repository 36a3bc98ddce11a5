#pragma once

#include "platform/core/ProductCatalogue.h"
#include "platform/core/Ref.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The products answer: the products of the catalogue that were asked for, in catalogue order, and the
// identifiers asked for that the store does not sell.
struct ProductsResponse {
    ProductCatalogue::Products products;
    std::vector<std::string> invalidProductIdentifiers;
};

// A question to the store for some products. `start` reads the catalogue on the main queue and answers
// there: the response handler with the products, or, when the store is offline (WAKELOOP_STORE=offline)
// or the catalogue is missing or malformed, one log line and the failure handler. The request keeps
// itself alive until it has answered; `cancel` before then silences it.
//
//     auto request = RefPtr<ProductsRequest>::make(identifiers);
//     request->setResponseHandler([](ProductsRequest&, const ProductsResponse& r) { show(r.products); });
//     request->start();
class ProductsRequest : public Ref {
public:
    using ResponseHandler = std::function<void(ProductsRequest& request, const ProductsResponse& response)>;
    using FailureHandler = std::function<void(ProductsRequest& request, const std::string& error)>;

    explicit ProductsRequest(std::set<std::string> productIdentifiers,
                             std::string cataloguePath = ProductCatalogue::defaultPath());

    const std::set<std::string>& productIdentifiers() const { return _productIdentifiers; }
    void setResponseHandler(ResponseHandler handler) { _onResponse = std::move(handler); }
    void setFailureHandler(FailureHandler handler) { _onFailure = std::move(handler); }

    void start();
    void cancel() { _cancelled = true; }

private:
    void answer();

    const std::set<std::string> _productIdentifiers;
    const std::string _cataloguePath;
    ResponseHandler _onResponse;
    FailureHandler _onFailure;
    bool _cancelled = false;
};

} // namespace platform
