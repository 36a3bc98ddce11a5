/*
 * Keeps a stack of pages and links each page to the controller while it is on the stack. That
 * parent link carries a page's title and button changes up to the controller.
 */
#include "sharing/core/SHRNavigationController.h"

namespace {

// A static inside a function is built on first use, so a maker can be installed even during static
// initialisation.
SHRNavigationController::Maker& maker() {
    static SHRNavigationController::Maker installed;
    return installed;
}

} // namespace

void SHRNavigationController::setMaker(Maker make) {
    maker() = std::move(make);
}

SHRNavigationController*
SHRNavigationController::navigationControllerWithRootViewController(SHRViewController* root) {
    // Calling an empty std::function throws, hence the test. A maker that returns null also falls
    // back to the bare controller.
    SHRNavigationController* made = maker() ? maker()() : nullptr;
    auto* controller = made ? made : newAutoreleased<SHRNavigationController>();
    if (root)
        controller->pushViewController(root);
    return controller;
}

void SHRNavigationController::pushViewController(SHRViewController* controller) {
    if (!controller)
        return;
    controller->setParentViewController(this);
    _viewControllers.emplace_back(controller);
}

RefPtr<SHRViewController> SHRNavigationController::popViewController() {
    if (_viewControllers.size() < 2)
        return nullptr;
    // The reference is moved out before the slot is removed, so the page outlives the pop.
    // Clearing its parent stops its later changes from reaching this controller.
    RefPtr<SHRViewController> top = std::move(_viewControllers.back());
    _viewControllers.pop_back();
    top->setParentViewController(nullptr);
    return top;
}
