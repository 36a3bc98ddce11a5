/*
 * Receives the delegate calls of navigation and tab-bar controllers, logs them and passes them on
 * to whatever `forwardedDelegate` returns, if anything. A shown view controller or a selected tab
 * also counts as a page view. Counting runs a process-wide function given to `setPageViewCounter`;
 * while none is set, calls are still logged and forwarded but nothing is counted.
 */
#include "analytics/telemetry/TelemetryPageViewInterposer.h"

#include "analytics/telemetry/PageViewSource.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include <mutex>

namespace {

// Guards the function below, since a `std::function` must not be copied while another thread
// assigns it. Both are made on first use, so they do not depend on the initialisation order of
// other static objects.
std::mutex& counterLock() {
    static std::mutex lock;
    return lock;
}

std::function<void()>& counter() {
    static std::function<void()> count;
    return count;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text = "(";
    // A length above 1 means that something follows the opening bracket, so a comma is due: "A"
    // and "B" give "(A, B)", and an empty list gives "()".
    for (const std::string& name : names)
        text += (text.size() > 1 ? ", " : "") + name;
    return text + ")";
}

} // namespace

// An empty function turns counting off.
void TelemetryPageViewInterposer::setPageViewCounter(std::function<void()> count) {
    std::lock_guard lock(counterLock());
    counter() = std::move(count);
}

void TelemetryPageViewInterposer::countPageView() {
    std::function<void()> count;
    {
        std::lock_guard lock(counterLock());
        // Copied under the lock and called after it is released, so the counter may itself call
        // `setPageViewCounter` without a deadlock. The copy also stays valid if another thread
        // replaces the counter meanwhile, which means that the old one may still run once after
        // the replacement.
        count = counter();
    }
    if (count)
        count();
}

void TelemetryPageViewInterposer::navigationControllerDidShowViewController(
    PageViewSource& navigationController, const std::string& viewController, bool animated) {
    // The delegate is called before the log line here, whereas the other methods log first.
    // Counting comes last, so a delegate that throws leaves the view uncounted.
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        delegate->navigationControllerDidShowViewController(navigationController, viewController, animated);
    TelemetryUtil::log("%sNavigation View [%s], incremented pageViewCount", logPrefix(),
                       navigationController.description().c_str());
    countPageView();
}

// Forwards without counting: the view is counted when it has been shown, and counting here as well
// would make two of one.
void TelemetryPageViewInterposer::navigationControllerWillShowViewController(
    PageViewSource& navigationController, const std::string& viewController, bool animated) {
    TelemetryUtil::log("%snavigation controller [%s], view controller [%s], animated [%d]", logPrefix(),
                       navigationController.description().c_str(), viewController.c_str(), animated ? 1 : 0);
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        delegate->navigationControllerWillShowViewController(navigationController, viewController, animated);
}

std::optional<bool>
TelemetryPageViewInterposer::tabBarControllerShouldSelectViewController(PageViewSource& tabBarController,
                                                                        const std::string& viewController) {
    TelemetryUtil::log("%stabbar controller [%s] view controller [%s]", logPrefix(),
                       tabBarController.description().c_str(), viewController.c_str());
    // Empty when there is no delegate or when the delegate gives no answer. Either way the result
    // is true and the selection goes ahead; a delegate's explicit false is a value and is returned
    // as false.
    std::optional<bool> answer;
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        answer = delegate->tabBarControllerShouldSelectViewController(tabBarController, viewController);
    return answer.value_or(true);
}

void TelemetryPageViewInterposer::tabBarControllerDidSelectViewController(PageViewSource& tabBarController,
                                                                          const std::string& viewController) {
    TelemetryUtil::log("%s tabBarController [%s], viewController [%s], incremented pageViewCount",
                       logPrefix(), tabBarController.description().c_str(), viewController.c_str());
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        delegate->tabBarControllerDidSelectViewController(tabBarController, viewController);
    // Each call counts one view, with no test of whether the tab was selected already.
    countPageView();
}

// Customising the tab bar shows no page, so this call and the two after it are passed on without
// being counted.
void TelemetryPageViewInterposer::tabBarControllerWillBeginCustomizingViewControllers(
    PageViewSource& tabBarController, const std::vector<std::string>& viewControllers) {
    TelemetryUtil::log("%stabBarController [%s], viewController [%s]", logPrefix(),
                       tabBarController.description().c_str(), joined(viewControllers).c_str());
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        delegate->tabBarControllerWillBeginCustomizingViewControllers(tabBarController, viewControllers);
}

void TelemetryPageViewInterposer::tabBarControllerWillEndCustomizingViewControllers(
    PageViewSource& tabBarController, const std::vector<std::string>& viewControllers, bool changed) {
    // The strings made by `description` and `joined` are temporaries that live until the whole
    // call has finished, so their `c_str()` pointers are valid while `log` runs.
    TelemetryUtil::log("%stabBarController [%s], viewController [%s], changed [%d]", logPrefix(),
                       tabBarController.description().c_str(), joined(viewControllers).c_str(),
                       changed ? 1 : 0);
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        delegate->tabBarControllerWillEndCustomizingViewControllers(tabBarController, viewControllers,
                                                                    changed);
}

void TelemetryPageViewInterposer::tabBarControllerDidEndCustomizingViewControllers(
    PageViewSource& tabBarController, const std::vector<std::string>& viewControllers, bool changed) {
    TelemetryUtil::log("%stabBarController [%s], viewControllers [%s], changed [%d]", logPrefix(),
                       tabBarController.description().c_str(), joined(viewControllers).c_str(),
                       changed ? 1 : 0);
    // `changed` goes on to the delegate as received; even when it is true, no page view is
    // counted.
    if (PageViewControllerDelegate* delegate = forwardedDelegate())
        delegate->tabBarControllerDidEndCustomizingViewControllers(tabBarController, viewControllers,
                                                                   changed);
}
