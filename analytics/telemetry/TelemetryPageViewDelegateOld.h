#pragma once

#include "analytics/telemetry/PageViewSource.h"
#include "analytics/telemetry/TelemetryPageViewInterposer.h"

#include "platform/core/RefPtr.h"

// The older page-view interposer: made the controller's delegate for the rest of the process, it keeps the
// controller's earlier delegate alive and passes every call on to it. Main thread only.
class TelemetryPageViewDelegateOld : public TelemetryPageViewInterposer {
public:
    // Any other kind of target gets nothing.
    static void createDelegateOnTarget(const RefPtr<PageViewSource>& target);
    static std::size_t registeredCount();

    explicit TelemetryPageViewDelegateOld(RefPtr<PageViewControllerDelegate> delegate)
        : _delegate(std::move(delegate)) {}

protected:
    PageViewControllerDelegate* forwardedDelegate() const override { return _delegate.get(); }
    const char* logPrefix() const override { return "TelemetryPageViewDelegateOld: "; }

private:
    RefPtr<PageViewControllerDelegate> _delegate;
};
