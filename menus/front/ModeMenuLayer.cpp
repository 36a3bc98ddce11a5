/*
 * Menus without bundle lists open at once, ignoring bundle and delay.
 */
#include "menus/front/ModeMenuLayer.h"

void ModeMenuLayer::closeAndGoToBundle(LicenseBundle* /*bundle*/, float /*delay*/) {
    showMenu();
}

void ModeMenuLayer::closeAndGoToBundle(EventBundle* /*bundle*/, float /*delay*/) {
    showMenu();
}
