/*
 * Wraps the current delegate of a navigation or tab-bar controller in an interposer and installs
 * that in its place. The registry keeps each interposer alive, and nothing here removes one, so
 * the count only grows.
 */
#include "analytics/telemetry/TelemetryPageViewDelegateOld.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include <vector>

namespace {

std::vector<RefPtr<TelemetryPageViewDelegateOld>>& interposerRegistry() {
    static std::vector<RefPtr<TelemetryPageViewDelegateOld>> interposers;
    return interposers;
}

} // namespace

void TelemetryPageViewDelegateOld::createDelegateOnTarget(const RefPtr<PageViewSource>& target) {
    if (!target || (target->kind() != PageViewSource::Kind::NavigationController &&
                    target->kind() != PageViewSource::Kind::TabBarController))
        return;
    // The earlier delegate is taken before `setDelegate` replaces it. It may be null, and the log
    // line allows for that.
    auto interposer =
        RefPtr<TelemetryPageViewDelegateOld>::make(RefPtr<PageViewControllerDelegate>(target->delegate()));
    target->setDelegate(interposer.get());
    interposerRegistry().push_back(interposer);
    TelemetryUtil::log("TelemetryPageViewDelegateOld: delegate[%s] created",
                       interposer->_delegate ? interposer->_delegate->description().c_str() : "(null)");
}

std::size_t TelemetryPageViewDelegateOld::registeredCount() {
    return interposerRegistry().size();
}
