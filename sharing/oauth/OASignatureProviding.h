#pragma once

#include "platform/core/Ref.h"

#include <string>
#include <string_view>

// A signature method of OAuth: its name as the request states it, and the signature of a base string under
// the signing key ("<consumer secret>&<token secret>", both encoded).
class OASignatureProviding : public Ref {
public:
    virtual std::string name() const = 0;
    virtual std::string signClearText(std::string_view text, std::string_view secret) const = 0;
};
