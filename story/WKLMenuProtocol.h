#pragma once

#include "ui/widgets/ControlProtocol.h"

// A screen that hosts conversations: the conversation hides nothing itself, but tells its host when to show
// its menu again (and to take the controller back) once it ends, or which menu to show after its event.
class WKLMenuProtocol : public ControlProtocol {
public:
    virtual void hideMenu() = 0;
    virtual void showMenu() = 0;
    virtual void closeAndGoToParent() = 0;
    // After the licences' introduction; a host without a licence menu shows its own.
    virtual void showMenuLicense() { showMenu(); }

protected:
    WKLMenuProtocol() = default;
    ~WKLMenuProtocol() = default;
};
