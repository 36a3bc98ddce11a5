/*
 * Gives the delegate callbacks empty bodies, so that a subclass overrides just the ones it needs
 * and a controller can call any of them without asking first whether it is implemented.
 */
#include "analytics/telemetry/PageViewControllerDelegate.h"

void PageViewControllerDelegate::navigationControllerDidShowViewController(PageViewSource&,
                                                                           const std::string&, bool) {}
void PageViewControllerDelegate::navigationControllerWillShowViewController(PageViewSource&,
                                                                            const std::string&, bool) {}
std::optional<bool>
PageViewControllerDelegate::tabBarControllerShouldSelectViewController(PageViewSource&, const std::string&) {
    // An empty optional means that no answer was given. It differs from false, which is an answer,
    // so a caller must test for a value before reading it.
    return std::nullopt;
}
void PageViewControllerDelegate::tabBarControllerDidSelectViewController(PageViewSource&,
                                                                         const std::string&) {}
void PageViewControllerDelegate::tabBarControllerWillBeginCustomizingViewControllers(
    PageViewSource&, const std::vector<std::string>&) {}
void PageViewControllerDelegate::tabBarControllerWillEndCustomizingViewControllers(
    PageViewSource&, const std::vector<std::string>&, bool) {}
void PageViewControllerDelegate::tabBarControllerDidEndCustomizingViewControllers(
    PageViewSource&, const std::vector<std::string>&, bool) {}
