#pragma once

#include "sharing/oauth/OASignatureProviding.h"

// "PLAINTEXT": the signing key itself, for services reached over https only.
class OAPlaintextSignatureProvider : public OASignatureProviding {
public:
    std::string name() const override { return "PLAINTEXT"; }
    std::string signClearText(std::string_view, std::string_view secret) const override {
        return std::string(secret);
    }
};
