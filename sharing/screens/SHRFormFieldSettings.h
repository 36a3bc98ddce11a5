#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <optional>
#include <string>

class SHRFormOptionControllerOptionProvider;

// One field of a share form: its label (or a text field's placeholder), the key of its value, its type and
// its value. An option list keeps its choices in `optionPickerInfo`:
//
//     "title"          the list's title
//     "itemsList"      the display strings
//     "itemsValues"    the values saved in their place (the display strings when empty)
//     "curIndexes"     the chosen rows joined by ",", "-1" for none
//     "allowMultiple"  several rows may be chosen
//     "static"         the list is given; otherwise `optionProvider` fills it
class SHRFormFieldSettings : public Ref {
public:
    enum Type : std::int32_t { Text = 0, Username = 1, Password = 2, Switch = 3, Options = 4 };
    static constexpr const char* kNone = "-1";

    [[nodiscard]] static SHRFormFieldSettings* label(const std::string& label, const std::string& key,
                                                     std::int32_t type,
                                                     const std::optional<std::string>& start);
    [[nodiscard]] static SHRFormFieldSettings* label(const std::string& label, const std::string& key,
                                                     std::int32_t type,
                                                     const std::optional<std::string>& start,
                                                     platform::PropertyValue::Dictionary optionPickerInfo,
                                                     const std::string& optionDetailLabelDefault);

    const std::string& label() const { return _label; }
    const std::string& key() const { return _key; }
    std::int32_t type() const { return _type; }
    const std::optional<std::string>& start() const { return _start; }
    // The value as the player left it; none for a field without one.
    const std::optional<std::string>& displayValue() const { return _displayValue; }
    void setDisplayValue(std::optional<std::string> value) { _displayValue = std::move(value); }
    platform::PropertyValue::Dictionary& optionPickerInfo() { return _optionPickerInfo; }
    const platform::PropertyValue::Dictionary& optionPickerInfo() const { return _optionPickerInfo; }
    const std::string& optionDetailLabelDefault() const { return _optionDetailLabelDefault; }
    // The provider of a list that is not static; not owned beyond the field.
    SHRFormOptionControllerOptionProvider* optionProvider() const { return _optionProvider.get(); }
    void setOptionProvider(SHRFormOptionControllerOptionProvider* provider);

    // An option list's "curIndexes", "-1" when unset.
    std::string currentIndexes() const;
    void setCurrentIndexes(const std::string& indexes);
    std::vector<std::string> itemsList() const;

    // What the form sends: the display value, or for an option list the values of the chosen rows.
    std::optional<std::string> valueToSave() const;
    // The chosen rows' display strings, or saved values, joined by ","; "-1" when none is chosen (or none
    // of the indexes names a row).
    std::string optionPickerDisplayValueForIndexes(const std::string& indexes) const;
    std::string optionPickerSaveValueForIndexes(const std::string& indexes) const;

    ~SHRFormFieldSettings() override;

private:
    std::string valuesForIndexes(const std::string& indexes, bool saved) const;

    std::string _label;
    std::string _key;
    std::int32_t _type = Text;
    std::optional<std::string> _start;
    std::optional<std::string> _displayValue;
    platform::PropertyValue::Dictionary _optionPickerInfo;
    std::string _optionDetailLabelDefault;
    RefPtr<SHRFormOptionControllerOptionProvider> _optionProvider;
};

// Splits "2,0" into its indexes in order; parts that are no number are left out.
std::vector<long> SHRFormIndexes(const std::string& indexes);
