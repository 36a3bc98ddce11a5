/*
 * Builds a form of field rows on a table and takes it from selection and typing to validation,
 * saving or cancelling. addSection keeps the field settings in _sections and their cells in
 * _cells, and reloadData turns the cells into the rows the table draws. The table and the bar
 * buttons call back into selectRow, cancel and validateForm. Each of these ends a text edit where
 * needed before going on, so that typed text is stored first. Validating neither saves nor closes
 * the form: that waits for a call to saveForm.
 */
#include "sharing/screens/SHRFormController.h"

#include "engine/nodes/VLLayerColor.h"
#include "platform/core/Log.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/screens/SHRFormFieldCell.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"
#include "sharing/screens/ShareTable.h"
#include "sharing/screens/ShareTextField.h"

namespace {

// Built on the first call, so a registration made during another file's static initialisation
// finds the map ready.
std::map<std::string, SHRFormController::SubclassMaker>& formSubclassMakers() {
    static std::map<std::string, SHRFormController::SubclassMaker> makers;
    return makers;
}

} // namespace

void SHRFormController::registerSubclass(const std::string& className, SubclassMaker maker) {
    formSubclassMakers()[className] = std::move(maker);
}

void SHRFormController::unregisterSubclasses() {
    formSubclassMakers().clear();
}

// The style is accepted but has no effect. The answer is null when the form's table cannot be
// made.
SHRFormController* SHRFormController::initWithStyle(int, const std::string& title,
                                                    const std::string& rightButtonTitle) {
    auto* form = newAutoreleased<SHRFormController>();
    return form->setUpForm(title, rightButtonTitle) ? form : nullptr;
}

SHRFormController* SHRFormController::formOfConfiguredClass(int style, const std::string& title,
                                                            const std::string& rightButtonTitle) {
    const std::string name = SHRConfiguration::setting("SHRFormControllerSubclass").toString();
    if (name.empty() || name == "SHRFormController")
        return initWithStyle(style, title, rightButtonTitle);
    const auto found = formSubclassMakers().find(name);
    // A maker may also answer null, which leads to the same fallback as a name nobody registered.
    RefPtr<SHRFormController> form = found != formSubclassMakers().end() ? found->second() : nullptr;
    if (!form) {
        platform::Log::warning("sharing: no form class %s; the kit's own form is used", name.c_str());
        return initWithStyle(style, title, rightButtonTitle);
    }
    // The factory's answer, autoreleased like the kit's own.
    form->retain();
    // The local RefPtr drops its reference on return. The extra retain, balanced by this
    // autorelease, keeps the form alive until the caller can take its own.
    form->autorelease();
    return form->setUpForm(title, rightButtonTitle) ? form.get() : nullptr;
}

bool SHRFormController::setUpForm(const std::string& title, const std::string& rightButtonTitle) {
    SHRFormController* form = this;
    form->setTitle(title);
    const CGSize size = sharePageSize();
    form->setContentSize(size);
    // The configured background colour, when one is set, in place of the screens' own.
    vlColor4B background = ShareStyle::background();
    if (const std::optional<vlColor4B> configured =
            ShareStyle::colorFromString(SHRConfiguration::setting("formBackgroundColor").toString()))
        background = *configured;
    form->addChild(VLLayerColor::layerWithColor(background, size.width, size.height), -1);
    form->_table = ShareTable::tableWithSize(size);
    // A form without a table is refused here, which is why reloadData, controlEvent and
    // handleEvent use _table without a check.
    if (!form->_table)
        return false;
    form->addChild(form->_table.get());
    // The form holds the table and the table holds its handler, so a strong reference in the
    // handler would be a cycle that keeps both alive.
    const WeakRef<SHRFormController> self(form);
    form->_table->setSelectHandler([self](ShareTable::IndexPath path) {
        if (SHRFormController* owner = self.get())
            owner->selectRow(path.section, path.row);
    });
    form->setLeftBarButton(SHRBarButton{SHRLocalizedText("Cancel"), [self] {
                                            if (SHRFormController* owner = self.get())
                                                owner->cancel();
                                        }});
    form->setRightBarButton(SHRBarButton{rightButtonTitle,
                                         [self] {
                                             if (SHRFormController* owner = self.get())
                                                 owner->validateForm();
                                         },
                                         true, true});
    return true;
}

void SHRFormController::addSection(const std::vector<SHRFormFieldSettings*>& rows,
                                   const std::optional<std::string>& header,
                                   const std::optional<std::string>& footer) {
    Section section{{}, header, footer};
    Cells cells;
    for (SHRFormFieldSettings* settings : rows) {
        if (!settings)
            continue;
        // A null setting is left out of both lists, but a setting without a cell keeps its place
        // in both. Index i therefore means the same field in each, and formValuesForSection still
        // asks such a field for its value although no row is drawn for it.
        section.rows.emplace_back(settings);
        cells.cells.push_back(SHRFormFieldCell::cellForSettings(settings, this));
    }
    // Both lists must have grown before the redraw, since reloadData counts through _sections and
    // uses the same index in _cells.
    _sections.push_back(std::move(section));
    _cells.push_back(std::move(cells));
    reloadData();
}

void SHRFormController::reloadData() {
    // The configured colour of the rows' labels, when one is set, in place of the screens' own ink.
    const std::optional<vlColor4B> fontColor =
        ShareStyle::colorFromString(SHRConfiguration::setting("formFontColor").toString());
    std::vector<ShareTableSection> drawn;
    for (std::size_t s = 0; s < _sections.size(); ++s) {
        ShareTableSection section;
        section.header = _sections[s].header.value_or("");
        section.footer = _sections[s].footer.value_or("");
        // A field without a cell has no row.
        for (const RefPtr<SHRFormFieldCell>& cell : _cells[s].cells)
            if (cell) {
                section.rows.push_back(cell->row());
                // The colour goes on the copy in the table's section, not on the cell, so it is
                // applied again at each reload. Its alpha is not used.
                if (fontColor)
                    section.rows.back().textColor = vlColor3B{fontColor->r, fontColor->g, fontColor->b};
            }
        drawn.push_back(std::move(section));
    }
    _table->setSections(std::move(drawn));
}

SHRFormFieldSettings* SHRFormController::rowSettingsForIndexPath(std::size_t section, std::size_t row) const {
    SHRFormFieldCell* cell = cellForIndexPath(section, row);
    return cell ? cell->settings() : nullptr;
}

SHRFormFieldCell* SHRFormController::cellForIndexPath(std::size_t section, std::size_t row) const {
    if (section >= _cells.size())
        return nullptr;
    // `row` counts drawn rows, so cells without an object are passed over. With cells A, null, B,
    // row 1 is B: A raises `shown` to 1, the null stops at the first half of the test, and B then
    // matches.
    std::size_t shown = 0;
    for (const RefPtr<SHRFormFieldCell>& cell : _cells[section].cells)
        if (cell && shown++ == row)
            return cell.get();
    return nullptr;
}

// Choosing the text row that is already being edited matches neither branch below, so its edit
// goes on. Another row ends the edit before its own cell reacts.
void SHRFormController::selectRow(std::size_t section, std::size_t row) {
    const RefPtr<SHRFormController> self(this);
    SHRFormFieldCell* cell = cellForIndexPath(section, row);
    if (!cell)
        return;
    // Leaving a text row stores what was typed there.
    if (_activeField && !dynamic_cast<SHRFormFieldCellText*>(cell))
        endEditing();
    else if (auto* text = dynamic_cast<SHRFormFieldCellText*>(cell);
             text && text->textField() != _activeField)
        endEditing();
    _table->focusRow(ShareTable::IndexPath{section, row});
    cell->select();
    // Selecting may have changed what the cell shows, and the table draws only what it was last
    // given.
    reloadData();
}

void SHRFormController::setActiveTextField(ShareTextField* field) {
    _activeField = field;
}

void SHRFormController::endEditing() {
    if (!_activeField)
        return;
    // The form remembers just the field, while storing the text is up to the cell, so the cell
    // that owns the active field is looked up here.
    for (const Cells& cells : _cells)
        for (const RefPtr<SHRFormFieldCell>& cell : cells.cells)
            if (auto* text = dynamic_cast<SHRFormFieldCellText*>(cell.get());
                text && text->textField() == _activeField)
                text->endEditing();
    // Cleared after the loop, which compares each cell's field with it.
    _activeField = nullptr;
}

void SHRFormController::validateForm() {
    const RefPtr<SHRFormController> self(this);
    endEditing();
    reloadData();
    // The selector is copied first, so a callback that replaces the form's selector does not
    // destroy the function it is running in.
    if (const Selector validate = _validateSelector)
        validate(this);
}

void SHRFormController::saveForm() {
    const RefPtr<SHRFormController> self(this);
    if (const Selector save = _saveSelector)
        save(this);
    // Closing comes after the callback, so the form is still up while the delegate reads its
    // values.
    close();
}

void SHRFormController::cancel() {
    // Closing may drop the last other reference to the form, and the callback after it still
    // receives the form.
    const RefPtr<SHRFormController> self(this);
    endEditing();
    close();
    if (const Selector cancelled = _cancelSelector)
        cancelled(this);
}

void SHRFormController::close() {
    SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
}

std::map<std::string, std::string> SHRFormController::formValues() const {
    return formValuesForSection(0);
}

std::map<std::string, std::string> SHRFormController::formValuesForSection(std::size_t section) const {
    std::map<std::string, std::string> values;
    if (section >= _sections.size())
        return values;
    // A field with nothing to save is absent from the map, not present as an empty string. If two
    // fields share a key, the later one wins.
    for (const RefPtr<SHRFormFieldSettings>& settings : _sections[section].rows)
        if (const std::optional<std::string> value = settings->valueToSave())
            values[settings->key()] = *value;
    return values;
}

void SHRFormController::SHRFormOptionControllerDidFinish(SHRFormOptionController* controller) {
    const RefPtr<SHRFormController> self(this);
    reloadData();
    SHRNavigationController* navigation = navigationController();
    // Popped only while it is on top, so a second call from the same list cannot take another
    // screen down.
    if (navigation && navigation->topViewController() == controller)
        navigation->popViewController();
}

bool SHRFormController::hasTextFocus() const {
    return _activeField && _activeField->hasFocus();
}

bool SHRFormController::controlEvent(bool pressed, int button) {
    return _table->controlEvent(pressed, button);
}

bool SHRFormController::handleEvent(const SDL_Event& event) {
    const RefPtr<SHRFormController> self(this);
    if (_activeField && _activeField->hasFocus()) {
        if (event.type == SDL_KEYDOWN) {
            const SDL_Keycode key = event.key.keysym.sym;
            // Return (or Escape) is the keyboard's Done; up and down leave the field for the next row.
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
                endEditing();
                reloadData();
                return true;
            }
            if (key == SDLK_UP || key == SDLK_DOWN || key == SDLK_TAB) {
                endEditing();
                reloadData();
                // The edit has ended by now, so the table gets the key as a press of its up or
                // down button. Tab counts as down.
                _table->controlEvent(true, key == SDLK_UP ? ShareStyle::kUp : ShareStyle::kDown);
                return true;
            }
        }
        // The field comes after the keys handled above, so it is not given the key-down of Return,
        // Escape, Up, Down or Tab.
        if (_activeField->handleEvent(event))
            return true;
        // While typing, no key reaches the cabinet reader; the rest is the form's.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT)
            return true;
    }
    // Also reached while typing, by events that are not keys or text and that the field did not
    // take, such as the mouse wheel.
    return _table->handleEvent(event);
}

void SHRFormController::onEnter() {
    SHRViewController::onEnter();
    // A form can enter more than once, and the flag keeps the first row from being chosen again on
    // a later entry. While there is no first row the flag stays unset, so the next entry tries
    // again.
    if (_autoSelect && !_autoSelected && cellForIndexPath(0, 0)) {
        _autoSelected = true;
        selectRow(0, 0);
    }
}
