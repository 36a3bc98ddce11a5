#pragma once

#include "analytics/telemetry/PageViewControllerDelegate.h"

#include <functional>

// What both page-view interposers do with a controller's delegate calls: log them, pass each on unchanged to
// the controller's own delegate, and count a page view when a screen was shown or a tab selected.
class TelemetryPageViewInterposer : public PageViewControllerDelegate {
public:
    // What a page view does: the facade sets the session's count here; none counts nothing.
    static void setPageViewCounter(std::function<void()> counter);
    static void countPageView();

    void navigationControllerDidShowViewController(PageViewSource& navigationController,
                                                   const std::string& viewController, bool animated) override;
    void navigationControllerWillShowViewController(PageViewSource& navigationController,
                                                    const std::string& viewController,
                                                    bool animated) override;
    // The forwarded delegate's answer; YES without one.
    std::optional<bool>
    tabBarControllerShouldSelectViewController(PageViewSource& tabBarController,
                                               const std::string& viewController) override;
    void tabBarControllerDidSelectViewController(PageViewSource& tabBarController,
                                                 const std::string& viewController) override;
    void tabBarControllerWillBeginCustomizingViewControllers(
        PageViewSource& tabBarController, const std::vector<std::string>& viewControllers) override;
    void tabBarControllerWillEndCustomizingViewControllers(PageViewSource& tabBarController,
                                                           const std::vector<std::string>& viewControllers,
                                                           bool changed) override;
    void tabBarControllerDidEndCustomizingViewControllers(PageViewSource& tabBarController,
                                                          const std::vector<std::string>& viewControllers,
                                                          bool changed) override;

protected:
    // The delegate the calls go on to, or null.
    virtual PageViewControllerDelegate* forwardedDelegate() const = 0;
    // "TelemetryPageViewDelegate: " or the old variant's prefix.
    virtual const char* logPrefix() const = 0;
};
