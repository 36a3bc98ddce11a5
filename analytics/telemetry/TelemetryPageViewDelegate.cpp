/*
 * Puts an interposer in front of a controller's delegate and takes it out again. The registry's
 * strong references keep the interposers alive, while each remembers the application's delegate
 * only weakly. An observer on the controller reports delegates set later, so that the interposer
 * can remember the new one and put itself back in front.
 */
#include "analytics/telemetry/TelemetryPageViewDelegate.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<RefPtr<TelemetryPageViewDelegate>>& registry() {
    static std::vector<RefPtr<TelemetryPageViewDelegate>> interposers;
    return interposers;
}

bool tracked(PageViewSource::Kind kind) {
    return kind == PageViewSource::Kind::NavigationController ||
           kind == PageViewSource::Kind::TabBarController;
}

std::string describe(const PageViewControllerDelegate* delegate) {
    return delegate ? delegate->description() : "(null)";
}

} // namespace

void TelemetryPageViewDelegate::createDelegateOnTarget(const RefPtr<PageViewSource>& target) {
    if (!target || !tracked(target->kind()))
        return;
    auto interposer = RefPtr<TelemetryPageViewDelegate>::make(target);
    interposer->initWithTarget();
    registry().push_back(std::move(interposer));
}

void TelemetryPageViewDelegate::destroyDelegateOnTarget(const RefPtr<PageViewSource>& target) {
    if (!target)
        return;
    auto& interposers = registry();
    const auto entry = std::find_if(interposers.begin(), interposers.end(),
                                    [&](const auto& interposer) { return interposer->_target == target; });
    if (entry == interposers.end())
        return;
    // Keeps the interposer alive past the erase, which may drop the last other reference; its
    // remembered delegate is still needed below.
    RefPtr<TelemetryPageViewDelegate> interposer = *entry;
    interposers.erase(entry);
    TelemetryUtil::log("TelemetryPageViewDelegate: delegate[%s] destroyed",
                       describe(interposer->_delegate.get()).c_str());
    // The observer's callback holds a bare `this`, so it is removed before the interposer can go
    // at the end of this function.
    target->observeDelegate({});
    target->setDelegate(interposer->_delegate.get());
}

std::size_t TelemetryPageViewDelegate::registeredCount() {
    return registry().size();
}

TelemetryPageViewDelegate::TelemetryPageViewDelegate(RefPtr<PageViewSource> target)
    : _target(std::move(target)) {}

TelemetryPageViewDelegate::~TelemetryPageViewDelegate() = default;

void TelemetryPageViewDelegate::initWithTarget() {
    // Read first, because the next line replaces it on the controller.
    _delegate = _target->delegate();
    _target->setDelegate(this);
    // The observer goes with the interposer: destroying it stops the calls first.
    _target->observeDelegate([this](PageViewControllerDelegate* delegate) { delegateChanged(delegate); });
    TelemetryUtil::log("TelemetryPageViewDelegate: delegate[%s] created", describe(_delegate.get()).c_str());
}

// When the application replaces delegate A by B, B is remembered and the interposer installed
// again. If that installation is itself reported, it arrives with `this` and is ignored, which
// stops an endless round.
void TelemetryPageViewDelegate::delegateChanged(PageViewControllerDelegate* delegate) {
    if (delegate == this || delegate == _delegate.get())
        return;
    _delegate = delegate;
    _target->setDelegate(this);
}
