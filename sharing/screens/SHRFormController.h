#pragma once

#include "platform/core/RefPtr.h"
#include "sharing/core/SHRViewController.h"
#include "sharing/screens/SHRFormOptionController.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SHRFormFieldCell;
class SHRFormFieldSettings;
class ShareTable;
class ShareTextField;

// A form of labelled fields in groups, for logging in and for what a share sends: Cancel on the left, the
// given confirming button on the right. The sharer that built it is told through three calls, each with
// the form: `validate` when the right button is pressed (it answers by `saveForm`, or leaves the form up),
// `save` when saved, and `cancel` when cancelled; exactly one of validate or cancel per form.
class SHRFormController : public SHRViewController, public SHRFormOptionControllerClient {
public:
    using Selector = std::function<void(SHRFormController* form)>;
    struct Section {
        std::vector<RefPtr<SHRFormFieldSettings>> rows;
        std::optional<std::string> header;
        std::optional<std::string> footer;
    };

    // Makes an instance of a subclass an application registered under a class name.
    using SubclassMaker = std::function<RefPtr<SHRFormController>()>;

    // `style` is the table's (the screens draw every table grouped).
    [[nodiscard]] static SHRFormController* initWithStyle(int style, const std::string& title,
                                                          const std::string& rightButtonTitle);
    // The same form made of the class the configuration names ("SHRFormControllerSubclass"), as the sharers
    // make theirs; the kit's own class when the name is its own or nothing was registered under it.
    [[nodiscard]] static SHRFormController* formOfConfiguredClass(int style, const std::string& title,
                                                                  const std::string& rightButtonTitle);
    static void registerSubclass(const std::string& className, SubclassMaker maker);
    static void unregisterSubclasses();

    std::string className() const override { return "SHRFormController"; }

    void addSection(const std::vector<SHRFormFieldSettings*>& rows, const std::optional<std::string>& header,
                    const std::optional<std::string>& footer);
    const std::vector<Section>& sections() const { return _sections; }

    // The delegate's three operations; the delegate is not kept alive by them (capture it weakly).
    void setValidateSelector(Selector selector) { _validateSelector = std::move(selector); }
    void setSaveSelector(Selector selector) { _saveSelector = std::move(selector); }
    void setCancelSelector(Selector selector) { _cancelSelector = std::move(selector); }

    bool autoSelect() const { return _autoSelect; }
    void setAutoSelect(bool autoSelect) { _autoSelect = autoSelect; }

    // Ends editing of the active field as Return would, then asks the delegate to validate.
    void validateForm();
    // The delegate saves, then the form closes.
    void saveForm();
    // The form closes, then the delegate hears of it.
    void cancel();
    void close();

    // Key -> value of every field of section 0 (or `section`) that has a value.
    std::map<std::string, std::string> formValues() const;
    std::map<std::string, std::string> formValuesForSection(std::size_t section) const;
    SHRFormFieldSettings* rowSettingsForIndexPath(std::size_t section, std::size_t row) const;
    // The cell drawing a field; null for a field without one (an unknown type).
    SHRFormFieldCell* cellForIndexPath(std::size_t section, std::size_t row) const;
    // Chooses a row as a tap would: a text field takes the keyboard, a switch flips, a list opens.
    void selectRow(std::size_t section, std::size_t row);

    ShareTextField* activeField() const { return _activeField.get(); }
    void setActiveTextField(ShareTextField* field);

    void SHRFormOptionControllerDidFinish(SHRFormOptionController* controller) override;

    // Draws the rows again from the cells.
    void reloadData();
    ShareTable* table() const { return _table.get(); }

    bool controlEvent(bool pressed, int button) override;
    // Typing goes to the active field; Return ends its editing; the wheel scrolls.
    bool handleEvent(const SDL_Event& event) override;
    bool hasTextFocus() const override;
    void onEnter() override;

private:
    [[nodiscard]] bool setUpForm(const std::string& title, const std::string& rightButtonTitle);
    void endEditing();
    struct Cells {
        std::vector<RefPtr<SHRFormFieldCell>> cells;
    };

    std::vector<Section> _sections;
    std::vector<Cells> _cells;
    Selector _validateSelector;
    Selector _saveSelector;
    Selector _cancelSelector;
    bool _autoSelect = false;
    bool _autoSelected = false;
    RefPtr<ShareTextField> _activeField;
    RefPtr<ShareTable> _table;
};
