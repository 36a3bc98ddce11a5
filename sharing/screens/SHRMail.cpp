#include "sharing/screens/SHRMail.h"

std::string SHRMail::sharerTitle() const {
    return "Email";
}

std::string SHRMail::sharerId() const {
    return "SHRMail";
}
