/*
 * Holds a screen's title and bar buttons and reports each change to its parent, which can then
 * update its bar. Without a parent, changes are only stored.
 */
#include "sharing/core/SHRViewController.h"

void SHRViewController::setTitle(std::string title) {
    _title = std::move(title);
    itemsChanged();
}

void SHRViewController::setLeftBarButton(std::optional<SHRBarButton> button) {
    _leftBarButton = std::move(button);
    itemsChanged();
}

void SHRViewController::setRightBarButton(std::optional<SHRBarButton> button) {
    _rightBarButton = std::move(button);
    itemsChanged();
}

void SHRViewController::setRightBarButtonEnabled(bool enabled) {
    // Setting the same state again is not reported, which spares the parent a needless update.
    if (!_rightBarButton || _rightBarButton->enabled == enabled)
        return;
    _rightBarButton->enabled = enabled;
    itemsChanged();
}

void SHRViewController::itemsChanged() {
    if (SHRViewController* parent = _parent.get())
        parent->pageItemsChanged(this);
}

SHRNavigationController* SHRViewController::navigationController() {
    // The search climbs parent by parent until a navigation controller answers with itself; a
    // screen outside one gets null.
    SHRViewController* parent = _parent.get();
    return parent ? parent->navigationController() : nullptr;
}
