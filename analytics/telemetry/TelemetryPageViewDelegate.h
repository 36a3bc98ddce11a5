#pragma once

#include "analytics/telemetry/PageViewSource.h"
#include "analytics/telemetry/TelemetryPageViewInterposer.h"

#include "platform/core/RefPtr.h"

// Stands between a navigation or tab-bar controller and its delegate to count page views, from
// `createDelegateOnTarget` until `destroyDelegateOnTarget`, which gives the controller its delegate back. A
// delegate the application sets meanwhile is remembered and still called. Main thread only.
class TelemetryPageViewDelegate : public TelemetryPageViewInterposer {
public:
    // Any other kind of target gets nothing.
    static void createDelegateOnTarget(const RefPtr<PageViewSource>& target);
    static void destroyDelegateOnTarget(const RefPtr<PageViewSource>& target);
    // The interposers alive.
    static std::size_t registeredCount();

    explicit TelemetryPageViewDelegate(RefPtr<PageViewSource> target);
    ~TelemetryPageViewDelegate() override;

    PageViewControllerDelegate* rememberedDelegate() const { return _delegate.get(); }

protected:
    PageViewControllerDelegate* forwardedDelegate() const override { return _delegate.get(); }
    const char* logPrefix() const override { return "TelemetryPageViewDelegate: "; }

private:
    void initWithTarget();
    void delegateChanged(PageViewControllerDelegate* delegate);

    RefPtr<PageViewSource> _target;
    WeakRef<PageViewControllerDelegate> _delegate;
};
