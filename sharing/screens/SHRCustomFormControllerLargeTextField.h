#pragma once

#include "sharing/screens/SHRFormControllerLargeTextField.h"

// The post editor the kit's sharers open. It adds nothing to the large-text form: a game that wants its
// own editor changes this class, and every sharer that asks for a post's text gets it.
class SHRCustomFormControllerLargeTextField : public SHRFormControllerLargeTextField {
public:
    [[nodiscard]] static SHRCustomFormControllerLargeTextField*
    formWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate);

    ~SHRCustomFormControllerLargeTextField() override;

    std::string className() const override { return "SHRCustomFormControllerLargeTextField"; }
};
