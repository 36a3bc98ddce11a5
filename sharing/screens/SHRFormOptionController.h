#pragma once

#include "platform/core/RefPtr.h"
#include "sharing/core/SHRError.h"
#include "sharing/core/SHRViewController.h"

#include <string>
#include <vector>

class SHRFormFieldSettings;
class SHRFormOptionController;
class ShareTable;

// Fills a list that is not static: asked to start, it answers later through the controller's
// `optionsEnumerated` or `optionsEnumerationFailedWithError`; asked to cancel, it stops.
class SHRFormOptionControllerOptionProvider : public Ref {
public:
    virtual void SHRFormOptionControllerEnumerateOptions(SHRFormOptionController* controller) = 0;
    virtual void SHRFormOptionControllerCancelEnumerateOptions(SHRFormOptionController* controller) = 0;
};

// Told when the list is done with (chosen, or cancelled with the value unchanged).
class SHRFormOptionControllerClient {
public:
    virtual void SHRFormOptionControllerDidFinish(SHRFormOptionController* controller) = 0;

protected:
    ~SHRFormOptionControllerClient() = default;
};

// The list an option field opens: one row per item, check marks on the chosen ones. A single choice
// closes the list at once; a multiple list toggles rows and closes with Done. A list that is not static
// asks its provider for the items first, under the activity box's "Loading...".
class SHRFormOptionController : public SHRViewController {
public:
    [[nodiscard]] static SHRFormOptionController* initWithOptionsInfo(SHRFormFieldSettings* settings,
                                                                      SHRFormOptionControllerClient* client);

    std::string className() const override { return "SHRFormOptionController"; }
    SHRFormFieldSettings* settings() const { return _settings.get(); }
    SHRFormOptionControllerOptionProvider* provider() const { return _provider.get(); }
    bool didLoad() const { return _didLoad; }

    void optionsEnumerated(const std::vector<std::string>& options);
    void optionsEnumerationFailedWithError(const SHRError& error);
    void updateFromOptions();
    // Chooses (or, in a multiple list, toggles) the row.
    void selectRow(std::size_t row);
    void cancel();
    void done();

    ShareTable* table() const { return _table.get(); }
    bool controlEvent(bool pressed, int button) override;
    bool handleEvent(const SDL_Event& event) override;

private:
    void reloadData();
    void finish();
    void addDoneButton();
    // The kit's activity box hidden, when there is one.
    static void hideIndicator();

    RefPtr<SHRFormFieldSettings> _settings;
    // Not owned: the client is read only while its Ref lives.
    SHRFormOptionControllerClient* _client = nullptr;
    WeakRef<Ref> _clientAlive;
    RefPtr<SHRFormOptionControllerOptionProvider> _provider;
    bool _didLoad = false;
    bool _finished = false;
    RefPtr<ShareTable> _table;
};
