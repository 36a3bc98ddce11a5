/*
 * Shows the choices of an option field as a table with check marks and records what the player
 * picks in the field's settings. A static list is shown straight away; otherwise the field's
 * provider is asked for the options and later answers through optionsEnumerated or
 * optionsEnumerationFailedWithError. Taps change the stored indexes, and done turns them into the
 * field's display value. Both done and cancel end in finish, which tells the client a single time.
 */
#include "sharing/screens/SHRFormOptionController.h"

#include "engine/nodes/VLLayerColor.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRFormFieldSettings.h"
#include "sharing/screens/ShareAlert.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"
#include "sharing/screens/ShareTable.h"

#include <algorithm>

namespace {

// A missing key counts as false, so a list is provided and single-choice unless its dictionary
// says otherwise.
bool flag(const platform::PropertyValue::Dictionary& info, const char* key) {
    const auto found = info.find(key);
    return found != info.end() && found->second.toBool();
}

} // namespace

SHRFormOptionController* SHRFormOptionController::initWithOptionsInfo(SHRFormFieldSettings* settings,
                                                                      SHRFormOptionControllerClient* client) {
    if (!settings)
        return nullptr;
    auto* controller = newAutoreleased<SHRFormOptionController>();
    controller->_settings = settings;
    controller->_client = client;
    // The client is kept as a plain pointer, and this second reference to the same object shows
    // whether it still exists. A client that is not a Ref gives null here, and finish then calls
    // nobody.
    controller->_clientAlive = dynamic_cast<Ref*>(client);
    const auto title = settings->optionPickerInfo().find("title");
    controller->setTitle(title != settings->optionPickerInfo().end() ? title->second.toString()
                                                                     : settings->label());
    const CGSize size = sharePageSize();
    controller->setContentSize(size);
    controller->addChild(VLLayerColor::layerWithColor(ShareStyle::background(), size.width, size.height), -1);
    controller->_table = ShareTable::tableWithSize(size);
    if (!controller->_table)
        return nullptr;
    controller->addChild(controller->_table.get());
    // The table and the button belong to the controller, so their handlers refer to it weakly to
    // avoid a cycle.
    const WeakRef<SHRFormOptionController> self(controller);
    controller->_table->setSelectHandler([self](ShareTable::IndexPath path) {
        if (SHRFormOptionController* list = self.get())
            list->selectRow(path.row);
    });
    controller->setLeftBarButton(SHRBarButton{SHRLocalizedText("Cancel"), [self] {
                                                  if (SHRFormOptionController* list = self.get())
                                                      list->cancel();
                                              }});
    controller->updateFromOptions();
    // A given list of several choices needs its Done as much as a provided one: without it the choices
    // could only be left by Cancel, and the field would go on showing its old value.
    if (flag(settings->optionPickerInfo(), "static"))
        controller->addDoneButton();
    return controller;
}

void SHRFormOptionController::updateFromOptions() {
    const platform::PropertyValue::Dictionary& info = _settings->optionPickerInfo();
    // Asks the provider only if no request is running and no answer has come yet.
    // optionsEnumerated sets _didLoad before it calls back in here, so that second pass takes the
    // other branch, hides the indicator and does not ask again.
    if (!flag(info, "static") && !_provider && !_didLoad && _settings->optionProvider()) {
        if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
            indicator->displayActivity(SHRLocalizedText("Loading..."));
        _provider = _settings->optionProvider();
        // Kept through the call: a provider may answer at once.
        const RefPtr<SHRFormOptionControllerOptionProvider> provider = _provider;
        provider->SHRFormOptionControllerEnumerateOptions(this);
    } else if (!flag(info, "static")) {
        hideIndicator();
    }
    // Runs during the wait too, so options left in the settings by an earlier visit are shown
    // until the new ones arrive.
    reloadData();
}

void SHRFormOptionController::optionsEnumerated(const std::vector<std::string>& options) {
    _didLoad = true;
    // With the request over, a later cancel has no provider to call off.
    _provider = nullptr;
    platform::PropertyValue::Array list;
    for (const std::string& option : options)
        list.emplace_back(option);
    _settings->optionPickerInfo()["itemsList"] = platform::PropertyValue(std::move(list));
    // A stored choice the new list no longer has is no choice.
    const std::string indexes = _settings->currentIndexes();
    if (indexes != SHRFormFieldSettings::kNone)
        for (const long index : SHRFormIndexes(indexes))
            if (index < 0 || static_cast<std::size_t>(index) >= options.size()) {
                // One index out of range drops the whole choice: "0,5" against three options
                // becomes "-1", not "0".
                _settings->setCurrentIndexes(SHRFormFieldSettings::kNone);
                break;
            }
    updateFromOptions();
    addDoneButton();
}

void SHRFormOptionController::addDoneButton() {
    // A single-choice list closes on the tap itself and gets no Done button.
    if (!flag(_settings->optionPickerInfo(), "allowMultiple"))
        return;
    const WeakRef<SHRFormOptionController> self(this);
    setRightBarButton(SHRBarButton{SHRLocalizedText("Done"),
                                   [self] {
                                       if (SHRFormOptionController* list = self.get())
                                           list->done();
                                   },
                                   true, true});
}

void SHRFormOptionController::optionsEnumerationFailedWithError(const SHRError&) {
    // Cleared before the alert, whose button leads to cancel; the provider is then not asked to
    // stop a request that has already failed.
    _provider = nullptr;
    hideIndicator();
    const auto title = _settings->optionPickerInfo().find("title");
    const std::string listTitle =
        title != _settings->optionPickerInfo().end() ? title->second.toString() : "";
    const WeakRef<SHRFormOptionController> self(this);
    ShareAlert::alertWithTitle(
        SHRLocalizedText("No Options"),
        SHRLocalizedFormat("%@ %@", {SHRLocalizedText("Could not find any"), listTitle}),
        SHRLocalizedText("Cancel"), {},
        [self](int) {
            if (SHRFormOptionController* list = self.get())
                list->cancel();
        })
        ->show();
}

void SHRFormOptionController::reloadData() {
    const std::vector<std::string> items = _settings->itemsList();
    // With nothing chosen this holds just -1, which matches no row, so no check mark is drawn.
    const std::vector<long> chosen = SHRFormIndexes(_settings->currentIndexes());
    ShareTableSection section;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ShareTableRow row;
        row.text = items[i];
        row.accessory = ShareTableRow::Accessory::Check;
        row.on = std::find(chosen.begin(), chosen.end(), static_cast<long>(i)) != chosen.end();
        section.rows.push_back(std::move(row));
    }
    _table->setSections({std::move(section)});
}

void SHRFormOptionController::selectRow(std::size_t row) {
    // The list can be replaced when the provider answers, so the row is checked against the items
    // as they are now.
    if (row >= _settings->itemsList().size())
        return;
    const std::string index = std::to_string(row);
    // A single choice replaces the former one and closes the list at once.
    if (!flag(_settings->optionPickerInfo(), "allowMultiple")) {
        _settings->setCurrentIndexes(index);
        done();
        return;
    }
    const std::string current = _settings->currentIndexes();
    if (current == SHRFormFieldSettings::kNone) {
        _settings->setCurrentIndexes(index);
    } else {
        std::vector<long> chosen = SHRFormIndexes(current);
        // Tapping a chosen row takes it out and keeps the order of the rest: "2,0,1" with row 0
        // tapped becomes "2,1". Taking out the last one stores "-1" rather than an empty string.
        if (std::erase(chosen, static_cast<long>(row)) > 0) {
            std::string rest;
            for (const long kept : chosen) {
                if (!rest.empty())
                    rest += ',';
                rest += std::to_string(kept);
            }
            _settings->setCurrentIndexes(rest.empty() ? SHRFormFieldSettings::kNone : rest);
        } else {
            // New choices go at the end, so the indexes, and the values later joined from them,
            // follow the order of the taps.
            _settings->setCurrentIndexes(current + "," + index);
        }
    }
    // The check marks are computed from the stored indexes, so the rows are rebuilt after each
    // change.
    reloadData();
}

void SHRFormOptionController::done() {
    const std::string indexes = _settings->currentIndexes();
    // No choice is stored as no value instead of "-1", which lets the field's row fall back to its
    // default detail text.
    _settings->setDisplayValue(
        indexes == SHRFormFieldSettings::kNone
            ? std::nullopt
            : std::optional<std::string>(_settings->optionPickerDisplayValueForIndexes(indexes)));
    finish();
}

void SHRFormOptionController::hideIndicator() {
    if (SHRActivityIndicator* indicator = SHRActivityIndicator::currentIndicator())
        indicator->hide();
}

void SHRFormOptionController::cancel() {
    hideIndicator();
    // The provider is moved out of the member before it is called, so a call back into this
    // controller finds no request running, while the local reference keeps the provider alive
    // until it returns.
    if (const RefPtr<SHRFormOptionControllerOptionProvider> provider = std::move(_provider)) {
        _provider = nullptr;
        provider->SHRFormOptionControllerCancelEnumerateOptions(this);
    }
    finish();
}

void SHRFormOptionController::finish() {
    // Guards against a second ending, such as the alert's button after the list was already
    // cancelled, so the client is not told twice.
    if (_finished)
        return;
    _finished = true;
    // The client may drop the controller while handling the call, and this reference keeps it
    // valid until the call returns.
    const RefPtr<SHRFormOptionController> self(this);
    if (_clientAlive.get() && _client)
        _client->SHRFormOptionControllerDidFinish(this);
}

// Input goes straight to the table, which exists in any controller handed out, since
// initWithOptionsInfo returns null without one.
bool SHRFormOptionController::controlEvent(bool pressed, int button) {
    return _table->controlEvent(pressed, button);
}

bool SHRFormOptionController::handleEvent(const SDL_Event& event) {
    return _table->handleEvent(event);
}
