#pragma once

#include "sharing/oauth/OASignatureProviding.h"

// "HMAC-SHA1": the keyed SHA-1 digest of the base string, in Base64.
class OAHMAC_SHA1SignatureProvider : public OASignatureProviding {
public:
    std::string name() const override { return "HMAC-SHA1"; }
    std::string signClearText(std::string_view text, std::string_view secret) const override;
};
