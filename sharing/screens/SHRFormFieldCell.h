#pragma once

#include "platform/core/RefPtr.h"
#include "sharing/screens/ShareTable.h"

#include <optional>
#include <string>

class SHRFormController;
class SHRFormFieldSettings;
class ShareTextField;

// What draws one row of a form and keeps its value: made once for a row (`setupLayout`), set up each time
// the row is shown (`setupWithSettings`), and storing what the player sets into the field's settings
// (`userSetValue`). The kind follows the field's type; an unknown type has no cell.
class SHRFormFieldCell : public Ref {
public:
    // The cell of the field's type, laid out; null for a type outside 0 to 4.
    [[nodiscard]] static RefPtr<SHRFormFieldCell> cellForSettings(SHRFormFieldSettings* settings,
                                                                  SHRFormController* form);

    SHRFormFieldSettings* settings() const { return _settings.get(); }
    SHRFormController* delegate() const { return _delegate.get(); }
    virtual std::string reuseIdentifier() const = 0;

    virtual void setupLayout() {}
    virtual void setupWithSettings(SHRFormFieldSettings* settings);
    void userSetValue(const std::optional<std::string>& value);
    // The row the table draws for the field now.
    virtual ShareTableRow row() const = 0;
    // The row was chosen (a tap, or A).
    virtual void select() {}

protected:
    RefPtr<SHRFormFieldSettings> _settings;
    WeakRef<SHRFormController> _delegate;
};

// Text, user name and password fields: a one-line field in the row, the label as its placeholder.
class SHRFormFieldCellText : public SHRFormFieldCell {
public:
    std::string reuseIdentifier() const override { return "textCell"; }
    void setupLayout() override;
    void setupWithSettings(SHRFormFieldSettings* settings) override;
    ShareTableRow row() const override;
    // Takes the keyboard: typing goes to the field until Return or another row.
    void select() override;
    // Stores the typed text and gives the keyboard back.
    void endEditing();
    ShareTextField* textField() const { return _textField.get(); }

private:
    RefPtr<ShareTextField> _textField;
};

// A switch: "1" on, "0" off.
class SHRFormFieldCellSwitch : public SHRFormFieldCell {
public:
    std::string reuseIdentifier() const override { return "switchCell"; }
    ShareTableRow row() const override;
    void select() override;
    bool isOn() const;
};

// An option list: the chosen values as the detail text, the list one step further.
class SHRFormFieldCellOptionPicker : public SHRFormFieldCell {
public:
    std::string reuseIdentifier() const override { return "optionsCell"; }
    ShareTableRow row() const override;
    void select() override;
};
