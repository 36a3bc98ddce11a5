/*
 * Supplies the title and id that share() writes to the log.
 */
#include "sharing/SHRTwitter.h"

std::string SHRTwitter::sharerTitle() const {
    return "Twitter";
}

std::string SHRTwitter::sharerId() const {
    return "SHRTwitter";
}
