/*
 * Holds the state of a form field and translates an option list's chosen rows into text. The
 * choice is kept as a string of row indexes in the picker's dictionary, and the strings to show or
 * save are looked up from it on demand. The display value is stored separately, so changing the
 * indexes does not change what the field shows until someone sets that as well.
 */
#include "sharing/screens/SHRFormFieldSettings.h"

#include "sharing/screens/SHRFormOptionController.h"

#include <charconv>

std::vector<long> SHRFormIndexes(const std::string& indexes) {
    std::vector<long> out;
    std::size_t start = 0;
    while (start <= indexes.size()) {
        // Without a further comma the part runs to the end of the string. For "2,0" the first pass
        // reads 2 and moves start to 2; the second reads 0 and moves it to 4, past the size of 3,
        // which ends the loop.
        const std::size_t end = std::min(indexes.find(',', start), indexes.size());
        long value = 0;
        const char* first = indexes.data() + start;
        const char* last = indexes.data() + end;
        // from_chars does not skip leading spaces itself, so without this "2, 0" would lose its
        // second index.
        while (first < last && *first == ' ')
            ++first;
        const auto [stop, error] = std::from_chars(first, last, value);
        if (error == std::errc() && first != last)
            out.push_back(value);
        start = end + 1;
    }
    return out;
}

SHRFormFieldSettings* SHRFormFieldSettings::label(const std::string& label, const std::string& key,
                                                  std::int32_t type,
                                                  const std::optional<std::string>& start) {
    return SHRFormFieldSettings::label(label, key, type, start, {}, "");
}

SHRFormFieldSettings* SHRFormFieldSettings::label(const std::string& label, const std::string& key,
                                                  std::int32_t type, const std::optional<std::string>& start,
                                                  platform::PropertyValue::Dictionary optionPickerInfo,
                                                  const std::string& optionDetailLabelDefault) {
    auto* settings = newAutoreleased<SHRFormFieldSettings>();
    settings->_label = label;
    settings->_key = key;
    settings->_type = type;
    settings->_start = start;
    // The display value begins as a copy of the start value; later edits change the copy and leave
    // start as it was.
    settings->_displayValue = start;
    settings->_optionPickerInfo = std::move(optionPickerInfo);
    settings->_optionDetailLabelDefault = optionDetailLabelDefault;
    return settings;
}

SHRFormFieldSettings::~SHRFormFieldSettings() = default;

void SHRFormFieldSettings::setOptionProvider(SHRFormOptionControllerOptionProvider* provider) {
    _optionProvider = provider;
}

std::string SHRFormFieldSettings::currentIndexes() const {
    const auto found = _optionPickerInfo.find("curIndexes");
    if (found == _optionPickerInfo.end())
        return kNone;
    const std::string indexes = found->second.toString();
    // An empty entry counts as no choice, just like a missing one, so callers need to test for
    // kNone alone.
    return indexes.empty() ? kNone : indexes;
}

void SHRFormFieldSettings::setCurrentIndexes(const std::string& indexes) {
    _optionPickerInfo["curIndexes"] = platform::PropertyValue(indexes);
}

std::vector<std::string> SHRFormFieldSettings::itemsList() const {
    std::vector<std::string> items;
    const auto found = _optionPickerInfo.find("itemsList");
    if (found != _optionPickerInfo.end())
        if (const platform::PropertyValue::Array* list = found->second.array())
            for (const platform::PropertyValue& item : *list)
                items.push_back(item.toString());
    return items;
}

std::optional<std::string> SHRFormFieldSettings::valueToSave() const {
    // An option list is saved from its indexes, not from its display value. With nothing chosen it
    // therefore yields the string "-1", where other types can yield no value.
    if (_type == Options)
        return optionPickerSaveValueForIndexes(currentIndexes());
    return _displayValue;
}

std::string SHRFormFieldSettings::optionPickerDisplayValueForIndexes(const std::string& indexes) const {
    return valuesForIndexes(indexes, false);
}

std::string SHRFormFieldSettings::optionPickerSaveValueForIndexes(const std::string& indexes) const {
    return valuesForIndexes(indexes, true);
}

// Values come out in the order of the indexes, not of the list: with the items Red, Green and
// Blue, "2,0" gives "Blue,Red".
std::string SHRFormFieldSettings::valuesForIndexes(const std::string& indexes, bool saved) const {
    if (indexes == kNone)
        return kNone;
    const auto read = [this](const char* key) {
        std::vector<std::string> values;
        const auto found = _optionPickerInfo.find(key);
        if (found != _optionPickerInfo.end())
            if (const platform::PropertyValue::Array* list = found->second.array())
                for (const platform::PropertyValue& value : *list)
                    values.push_back(value.toString());
        return values;
    };
    std::vector<std::string> source = saved ? read("itemsValues") : std::vector<std::string>{};
    // The fallback covers the list as a whole: once "itemsValues" has any entry, the display
    // strings are not used to fill in for missing ones.
    if (source.empty())
        source = read("itemsList");
    std::string joined;
    for (const long index : SHRFormIndexes(indexes)) {
        // An index past the list (a list that shrank) names nothing.
        if (index < 0 || static_cast<std::size_t>(index) >= source.size())
            continue;
        if (!joined.empty())
            joined += ',';
        joined += source[static_cast<std::size_t>(index)];
    }
    // Indexes that all fell outside the list end up the same as no choice.
    return joined.empty() ? kNone : joined;
}
