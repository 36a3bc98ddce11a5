#pragma once

#include "sharing/screens/SHRSharer.h"

// Shares by mail.
class SHRMail : public SHRSharer {
public:
    std::string sharerTitle() const override;
    std::string sharerId() const override;
};
