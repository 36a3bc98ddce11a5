#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <string>

namespace platform {

// One payment on its way through the payment queue, from purchasing to purchased, failed or restored,
// until the app finishes it. A restored transaction carries the original purchase it restores.
class PaymentTransaction : public Ref {
public:
    enum State { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };
    // The error codes the game tells apart.
    static constexpr int kErrorUnknown = 0;
    static constexpr int kErrorPaymentCancelled = 2;
    // A payment for a product the store's catalogue does not list (a failure like any other to the game).
    static constexpr int kErrorProductNotAvailable = 5;

    PaymentTransaction(std::string transactionIdentifier, std::string productIdentifier, State state)
        : _transactionIdentifier(std::move(transactionIdentifier)),
          _productIdentifier(std::move(productIdentifier)), _state(state) {}

    const std::string& transactionIdentifier() const { return _transactionIdentifier; }
    // The identifier of the product the payment is for.
    const std::string& productIdentifier() const { return _productIdentifier; }
    State state() const { return _state; }
    PaymentTransaction* originalTransaction() const { return _originalTransaction.get(); }
    // For a failed transaction.
    int errorCode() const { return _errorCode; }
    const std::string& errorDescription() const { return _errorDescription; }

    void setState(State state) { _state = state; }
    void setError(int code, std::string description) {
        _errorCode = code;
        _errorDescription = std::move(description);
    }
    void setOriginalTransaction(RefPtr<PaymentTransaction> original) {
        _originalTransaction = std::move(original);
    }

private:
    const std::string _transactionIdentifier;
    const std::string _productIdentifier;
    State _state;
    int _errorCode = kErrorUnknown;
    std::string _errorDescription;
    RefPtr<PaymentTransaction> _originalTransaction;
};

} // namespace platform
