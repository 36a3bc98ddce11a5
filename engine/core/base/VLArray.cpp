/*
 * Implements the retaining array over one owned vlArray record, passing basic edits and lookups to
 * the record's free functions and doing archiving, random picks and the merge sort itself.
 * Callers' size_t indexes are checked against count() or narrowed by slot() before they reach
 * 32-bit record calls. A null array argument adds or removes nothing and compares as unequal. An
 * archive holds the elements alone, so capacity is not restored from it.
 */
#include "engine/core/base/VLArray.h"

#include "engine/core/base/VLDescription.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/PropertyValue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace {

// Indexes beyond 32 bits are out of range of every array, and stay so.
std::uint32_t slot(std::size_t index) {
    // A plain cast would wrap: 4294967297 would become 1 and reach a real element.
    return index > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(index);
}

std::uint32_t capacityFor(std::size_t capacity) {
    // Sizes fail instead of being clamped, since a smaller capacity than asked for could not hold
    // the elements.
    if (capacity > UINT32_MAX)
        throw std::bad_alloc();
    return static_cast<std::uint32_t>(capacity);
}

} // namespace

VLArray::VLArray(std::size_t capacity) : _data(vlArrayNew(capacityFor(capacity))) {}

VLArray::VLArray(const Objects& objects) : VLArray(objects.size()) {
    // The delegated constructor has finished by now, so the record exists, and the destructor
    // still runs if adding throws.
    addObjectsFromNSArray(objects);
}

VLArray::~VLArray() {
    vlArrayFree(std::move(_data));
}

VLArray* VLArray::array() {
    return newAutoreleased<VLArray>();
}

VLArray* VLArray::arrayWithCapacity(std::size_t capacity) {
    return newAutoreleased<VLArray>(capacity);
}

VLArray* VLArray::arrayWithArray(const VLArray* other) {
    VLArray* array = newAutoreleased<VLArray>(other ? other->count() : 0);
    array->addObjectsFromArray(other);
    return array;
}

VLArray* VLArray::arrayWithNSArray(const Objects& objects) {
    return newAutoreleased<VLArray>(objects);
}

void VLArray::encodeWithCoder(platform::KeyedArchiver& coder) const {
    platform::PropertyValue::Array items;
    items.reserve(count());
    for (Ref* object : *this)
        items.emplace_back(RefPtr<Ref>(object));
    coder.encode(CodingKey, platform::PropertyValue(std::move(items)));
}

VLArray* VLArray::initWithCoder(platform::KeyedUnarchiver& coder) {
    const platform::PropertyValue items = coder.decode(CodingKey);
    const platform::PropertyValue::Array* list = items.array();
    // A decoded value that is not a list gives an empty array rather than null.
    VLArray* array = arrayWithCapacity(list ? list->size() : 0);
    if (list)
        for (const platform::PropertyValue& item : *list)
            if (Ref* object = item.object())
                array->addObject(object);
    return array;
}

void VLArray::registerForCoding() {
    platform::CoderRegistry::add<VLArray>(CodingClassName);
}

RefPtr<VLArray> VLArray::copy() const {
    // Sized to the count, so spare capacity in the source is not carried over.
    RefPtr<VLArray> array = RefPtr<VLArray>::make(count());
    array->addObjectsFromArray(this);
    return array;
}

std::size_t VLArray::indexOfObject(const Ref* object) const {
    return vlArrayGetIndexOfObject(_data.get(), object);
}

Ref* VLArray::objectAtIndex(std::size_t index) const {
    return index < count() ? _data->items[index] : nullptr;
}

bool VLArray::containsObject(const Ref* object) const {
    return vlArrayContainsObject(_data.get(), object);
}

Ref* VLArray::lastObject() const {
    return count() == 0 ? nullptr : _data->items[count() - 1];
}

Ref* VLArray::randomObject() const {
    if (count() == 0)
        return nullptr;
    // random() stays below 2^31, so the fraction is in [0, 1); with 3 elements, 0.5 gives 1.5,
    // which truncates to index 1.
    const double fraction = static_cast<double>(::random()) / 2147483648.0;
    const auto index = static_cast<std::size_t>(static_cast<double>(count()) * fraction);
    return _data->items[std::min(index, count() - 1)];
}

VLArray::Objects VLArray::getNSArray() const {
    return Objects(begin(), end());
}

bool VLArray::isEqualToArray(const VLArray* other, const std::function<bool(Ref*, Ref*)>& equal) const {
    // The counts must agree: comparing only the receiver's indexes would read past a shorter array and call
    // an empty array equal to any other.
    if (!other || other->count() != count())
        return false;
    for (std::size_t i = 0; i < count(); ++i) {
        Ref* mine = _data->items[i];
        Ref* theirs = other->_data->items[i];
        if (equal ? !equal(mine, theirs) : mine != theirs)
            return false;
    }
    return true;
}

void VLArray::addObject(Ref* object) {
    vlArrayAppendObjectWithResize(_data.get(), object);
}

void VLArray::addObjectsFromArray(const VLArray* other) {
    if (other)
        vlArrayAppendArrayWithResize(_data.get(), other->_data.get());
}

void VLArray::addObjectsFromNSArray(const Objects& objects) {
    // Room for the batch is reserved once, ahead of the appends, which unlike addObject's call are
    // not the resizing kind.
    vlArrayEnsureExtraCapacity(_data.get(), capacityFor(objects.size()));
    for (const RefPtr<Ref>& object : objects)
        vlArrayAppendObject(_data.get(), object.get());
}

void VLArray::insertObject(Ref* object, std::size_t index) {
    vlArrayInsertObjectAtIndex(_data.get(), object, slot(index));
}

void VLArray::removeObject(const Ref* object) {
    vlArrayRemoveObject(_data.get(), object);
}

void VLArray::removeObjectAtIndex(std::size_t index) {
    vlArrayRemoveObjectAtIndex(_data.get(), slot(index));
}

void VLArray::fastRemoveObject(const Ref* object) {
    vlArrayFastRemoveObject(_data.get(), object);
}

void VLArray::fastRemoveObjectAtIndex(std::size_t index) {
    vlArrayFastRemoveObjectAtIndex(_data.get(), slot(index));
}

void VLArray::removeObjectsInArray(const VLArray* other) {
    if (other)
        vlArrayRemoveArray(_data.get(), other->_data.get());
}

void VLArray::removeLastObject() {
    // Without this check, count() - 1 would wrap around on an empty array.
    if (count() > 0)
        removeObjectAtIndex(count() - 1);
}

void VLArray::removeAllObjects() {
    vlArrayRemoveAllObjects(_data.get());
}

void VLArray::exchangeObject(const Ref* object1, const Ref* object2) {
    const std::size_t index1 = indexOfObject(object1);
    const std::size_t index2 = indexOfObject(object2);
    if (index1 != NotFound && index2 != NotFound)
        exchangeObjectAtIndex(index1, index2);
}

void VLArray::exchangeObjectAtIndex(std::size_t index1, std::size_t index2) {
    vlArraySwapObjectsAtIndexes(_data.get(), slot(index1), slot(index2));
}

void VLArray::replaceObjectAtIndex(std::size_t index, Ref* object) {
    if (index >= count() || !object)
        return;
    // Inserting before removing keeps an object alive when it replaces itself. In [A, B, C],
    // putting X at 1 gives [A, X, B, C], and dropping index 2 leaves [A, X, C].
    insertObject(object, index);
    removeObjectAtIndex(index + 1);
}

void VLArray::reverseObjects() {
    if (count() < 2)
        return;
    // With five elements this swaps 0 with 4 and 1 with 3; the middle one stays.
    for (std::uint32_t i = 0, n = _data->itemCount; i < n / 2; ++i)
        vlArraySwapObjectsAtIndexes(_data.get(), i, n - 1 - i);
}

void VLArray::reduceMemoryFootprint() {
    vlArrayShrink(_data.get());
}

void VLArray::makeObjectsPerformSelector(const std::function<void(Ref*)>& selector) const {
    vlArrayMakeObjectsPerformSelector(_data.get(), selector);
}

void VLArray::makeObjectsPerformSelector(const std::function<void(Ref*, Ref*)>& selector, Ref* object) const {
    vlArrayMakeObjectsPerformSelectorWithObject(_data.get(), selector, object);
}

void VLArray::makeObjectPerformSelectorWithArrayObjects(
    Ref* target, const std::function<void(Ref*, Ref*)>& selector) const {
    vlArrayMakeObjectPerformSelectorWithArrayObjects(_data.get(), selector, target);
}

void VLArray::insertionSort(const Comparator& comparator) {
    vlArrayInsertionSort(_data.get(), comparator);
}

void VLArray::insertionSortUsingCFuncComparator(const Comparator& comparator) {
    vlArrayInsertionSort(_data.get(), comparator);
}

void VLArray::qsortUsingCFuncComparator(const Comparator& comparator) {
    // std::sort needs a strict ordering, so the comparator must not return a negative value for
    // equal objects. Only the pointers move; reference counts do not change.
    std::sort(_data->items.get(), _data->items.get() + count(),
              [&](Ref* a, Ref* b) { return comparator(a, b) < 0; });
}

void VLArray::mergesortLUsingCFuncComparator(const Comparator& comparator) {
    vlArrayMergesortL(_data.get(), comparator);
}

void VLArray::sortUsingFunction(const Comparator& comparator) {
    // Every object stays alive for the duration, whatever the function does to the array.
    const Objects kept = getNSArray();
    const std::size_t n = count();
    Ref** items = _data->items.get();
    std::vector<Ref*> scratch;
    // A left run is never longer than half the array, so scratch does not reallocate.
    scratch.reserve(n / 2 + 1);
    // Runs double in width and are counted from the end, so a short run sits at the front. Five
    // elements merge as [3,4) with [4,5) and [1,2) with [2,3), then [1,3) with [3,5), then [0,1)
    // with [1,5).
    for (std::size_t width = 1; width < n; width *= 2) {
        // Pairs of runs are taken from the end of the array towards its start.
        for (std::size_t end = n; end > width; end = end > 2 * width ? end - 2 * width : 0) {
            const std::size_t middle = end - width;
            const std::size_t start = middle > width ? middle - width : 0;
            // Only the left run is copied. The gap between out and right equals the number of
            // objects left in scratch, so a write never lands on an unread right-hand object.
            scratch.assign(items + start, items + middle);
            std::size_t left = 0, right = middle, out = start;
            while (left < scratch.size() && right < end) {
                // A result of 0 takes the right-hand object, so merging two equal neighbours A, B
                // gives B, A; a result of 2 counts like 0 or -1.
                if (comparator(items[right], scratch[left]) == 1)
                    items[out++] = scratch[left++];
                else
                    items[out++] = items[right++];
            }
            // Leftover right-hand objects already stand in their final slots, so only scratch
            // needs emptying.
            while (left < scratch.size())
                items[out++] = scratch[left++];
        }
    }
}

void VLArray::sortUsingSelector(const std::function<int(Ref* receiver, Ref* argument)>& selector) {
    // The receiver is the object from the right-hand run, the argument the one from the left.
    sortUsingFunction(selector);
}

std::string VLArray::description() const {
    std::string text = vlDescribe(this) + " = ( ";
    for (Ref* object : *this)
        text += vlDescription(object) + ", ";
    // Each element leaves a comma behind it, so two read as "( a, b, )" and none as "( )".
    return text + ")";
}
