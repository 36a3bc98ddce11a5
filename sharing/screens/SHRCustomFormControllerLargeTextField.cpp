#include "sharing/screens/SHRCustomFormControllerLargeTextField.h"

#include "engine/nodes/VLLabelTTF.h"
#include "sharing/screens/ShareTextView.h"

SHRCustomFormControllerLargeTextField*
SHRCustomFormControllerLargeTextField::formWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate) {
    auto* form = newAutoreleased<SHRCustomFormControllerLargeTextField>();
    return form->initWithDelegate(delegate) ? form : nullptr;
}

// Out of line so that the class's virtual table is made here once, where the editor's parts are complete
// types.
SHRCustomFormControllerLargeTextField::~SHRCustomFormControllerLargeTextField() = default;
