/*
 * Turns the settings of a form field into a row that can be drawn and chosen. A factory picks the
 * cell by the field's type, and the cell then reads the field's display value to build its row and
 * writes the player's changes back to it. Text is written back when editing ends and a switch at
 * the moment it is chosen, while an option list leaves storing to the screen it opens.
 */
#include "sharing/screens/SHRFormFieldCell.h"

#include "platform/core/Log.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/screens/SHRFormController.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/ShareTextField.h"

RefPtr<SHRFormFieldCell> SHRFormFieldCell::cellForSettings(SHRFormFieldSettings* settings,
                                                           SHRFormController* form) {
    if (!settings)
        return nullptr;
    RefPtr<SHRFormFieldCell> cell;
    switch (settings->type()) {
    case SHRFormFieldSettings::Text:
    case SHRFormFieldSettings::Username:
    case SHRFormFieldSettings::Password:
        cell = RefPtr<SHRFormFieldCellText>::make();
        break;
    case SHRFormFieldSettings::Switch:
        cell = RefPtr<SHRFormFieldCellSwitch>::make();
        break;
    case SHRFormFieldSettings::Options:
        cell = RefPtr<SHRFormFieldCellOptionPicker>::make();
        break;
    default:
        platform::Log::warning("SHRFormController: field \"%s\" has type %d, which no row draws",
                               settings->key().c_str(), static_cast<int>(settings->type()));
        return nullptr;
    }
    // The order matters: setupLayout makes the text field that setupWithSettings fills, and a text
    // cell without one skips the filling.
    cell->_delegate = form;
    cell->setupLayout();
    cell->setupWithSettings(settings);
    return cell;
}

void SHRFormFieldCell::setupWithSettings(SHRFormFieldSettings* settings) {
    _settings = settings;
}

void SHRFormFieldCell::userSetValue(const std::optional<std::string>& value) {
    if (_settings)
        _settings->setDisplayValue(value);
}

// ---- Text

void SHRFormFieldCellText::setupLayout() {
    _textField = ShareTextField::fieldWithWidth(240, 13);
}

void SHRFormFieldCellText::setupWithSettings(SHRFormFieldSettings* settings) {
    SHRFormFieldCell::setupWithSettings(settings);
    if (!_textField || !settings)
        return;
    // Overwrites what the field holds with the stored value, so typing that endEditing has not
    // stored yet is lost if the cell is set up again.
    _textField->setText(settings->displayValue().value_or(""));
    _textField->setPlaceholder(settings->label());
    _textField->setSecureTextEntry(settings->type() == SHRFormFieldSettings::Password);
}

ShareTableRow SHRFormFieldCellText::row() const {
    ShareTableRow row;
    row.field = _textField;
    return row;
}

void SHRFormFieldCellText::select() {
    if (!_textField)
        return;
    // The form learns which field is active before that field takes the focus.
    if (SHRFormController* form = _delegate.get())
        form->setActiveTextField(_textField.get());
    _textField->setFocused(true);
}

void SHRFormFieldCellText::endEditing() {
    if (!_textField)
        return;
    // An emptied field stores an empty string, which differs from a field that has no value at
    // all.
    userSetValue(_textField->text());
    _textField->setFocused(false);
}

// ---- Switch

bool SHRFormFieldCellSwitch::isOn() const {
    // A missing value compares unequal to "1", so a field never set reads as off and its first tap
    // stores "1".
    return _settings && _settings->displayValue() == "1";
}

ShareTableRow SHRFormFieldCellSwitch::row() const {
    ShareTableRow row;
    row.text = _settings ? _settings->label() : std::string();
    row.accessory = ShareTableRow::Accessory::Switch;
    row.on = isOn();
    return row;
}

void SHRFormFieldCellSwitch::select() {
    userSetValue(isOn() ? "0" : "1");
}

// ---- Option list

ShareTableRow SHRFormFieldCellOptionPicker::row() const {
    ShareTableRow row;
    if (!_settings)
        return row;
    row.text = _settings->label();
    // The default detail text stands in while no choice is stored; SHRFormOptionController::done
    // clears the display value when nothing is chosen.
    row.detail = _settings->displayValue().value_or(_settings->optionDetailLabelDefault());
    row.accessory = ShareTableRow::Accessory::Disclosure;
    return row;
}

void SHRFormFieldCellOptionPicker::select() {
    SHRFormController* form = _delegate.get();
    SHRNavigationController* navigation = form ? form->navigationController() : nullptr;
    if (!navigation)
        return;
    // The form is passed as the client too, so it is the one told when the list is finished.
    navigation->pushViewController(SHRFormOptionController::initWithOptionsInfo(_settings.get(), form));
}
