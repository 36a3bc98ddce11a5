/*
 * Keeps an ordered list of points whose index checks make stray reads and edits harmless to the
 * vector. Both reverse and copy return a separate list, while reverseInline reorders this one.
 */
#include "engine/actions/VLPointArray.h"

#include <algorithm>

VLPointArray* VLPointArray::arrayWithCapacity(std::size_t capacity) {
    return newAutoreleased<VLPointArray>(capacity);
}

void VLPointArray::insertControlPoint(CGPoint point, std::size_t index) {
    // An index equal to the count appends.
    if (index <= _controlPoints.size())
        _controlPoints.insert(_controlPoints.begin() + static_cast<long>(index), point);
}

CGPoint VLPointArray::getControlPointAtIndex(long index) const {
    if (_controlPoints.empty())
        return {};
    // The empty check must come first, or the upper bound would be -1, below the lower one. With
    // three points, index -1 reads point 0 and index 7 reads point 2.
    const long last = static_cast<long>(_controlPoints.size()) - 1;
    return _controlPoints[static_cast<std::size_t>(std::clamp(index, 0L, last))];
}

void VLPointArray::replaceControlPoint(CGPoint point, std::size_t index) {
    if (index < _controlPoints.size())
        _controlPoints[index] = point;
}

void VLPointArray::removeControlPointAtIndex(std::size_t index) {
    if (index < _controlPoints.size())
        _controlPoints.erase(_controlPoints.begin() + static_cast<long>(index));
}

VLPointArray* VLPointArray::reverse() const {
    auto* reversed = newAutoreleased<VLPointArray>(_controlPoints.size());
    reversed->_controlPoints.assign(_controlPoints.rbegin(), _controlPoints.rend());
    return reversed;
}

void VLPointArray::reverseInline() {
    std::reverse(_controlPoints.begin(), _controlPoints.end());
}

RefPtr<VLPointArray> VLPointArray::copy() const {
    // The 10 is only a first reservation; the assignment grows the list as needed.
    auto copy = RefPtr<VLPointArray>::make(10);
    copy->_controlPoints = _controlPoints;
    return copy;
}
