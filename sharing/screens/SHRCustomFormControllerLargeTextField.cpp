#include "sharing/screens/SHRCustomFormControllerLargeTextField.h"

SHRCustomFormControllerLargeTextField*
SHRCustomFormControllerLargeTextField::formWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate) {
    auto* form = newAutoreleased<SHRCustomFormControllerLargeTextField>();
    return form->initWithDelegate(delegate) ? form : nullptr;
}
