#pragma once

#include "platform/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

class PageViewSource;

// What a navigation or tab-bar controller tells its delegate as screens change. Every call is optional: the
// defaults do nothing, and a delegate without an answer to `tabBarControllerShouldSelectViewController`
// gives none. View controllers are named by their descriptions.
class PageViewControllerDelegate : public Ref {
public:
    virtual void navigationControllerDidShowViewController(PageViewSource& navigationController,
                                                           const std::string& viewController, bool animated);
    virtual void navigationControllerWillShowViewController(PageViewSource& navigationController,
                                                            const std::string& viewController, bool animated);
    virtual std::optional<bool> tabBarControllerShouldSelectViewController(PageViewSource& tabBarController,
                                                                           const std::string& viewController);
    virtual void tabBarControllerDidSelectViewController(PageViewSource& tabBarController,
                                                         const std::string& viewController);
    virtual void
    tabBarControllerWillBeginCustomizingViewControllers(PageViewSource& tabBarController,
                                                        const std::vector<std::string>& viewControllers);
    virtual void tabBarControllerWillEndCustomizingViewControllers(
        PageViewSource& tabBarController, const std::vector<std::string>& viewControllers, bool changed);
    virtual void tabBarControllerDidEndCustomizingViewControllers(
        PageViewSource& tabBarController, const std::vector<std::string>& viewControllers, bool changed);
};
