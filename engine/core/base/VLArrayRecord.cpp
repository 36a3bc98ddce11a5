/*
 * Keeps counted lists of retained objects, and of plain pointers, in storage that doubles when it
 * runs out. Appending or inserting an object makes room first, then retains and stores it; removal
 * takes the pointer out of its slot and lowers the count before the release. Removal by object is
 * a search followed by removal by index, where the not-found value fails the range check. Growing
 * and shrinking replace the storage, so a slot pointer taken earlier is stale afterwards. Nothing
 * here locks, so threads sharing a record must take turns.
 */
#include "engine/core/base/VLArrayRecord.h"

#include "platform/core/RefPtr.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// New storage of `capacity` slots holding the first `count` slots of the old one.
template <class Slot>
void reallocate(std::unique_ptr<Slot[]>& items, std::uint32_t count, std::uint32_t capacity) {
    // The new storage is allocated before the old is touched, so a failed allocation leaves the
    // old slots intact. Only pointers move, so no reference count changes; `capacity` must be at
    // least `count`.
    auto grown = std::make_unique<Slot[]>(capacity);
    if (items)
        std::copy(items.get(), items.get() + count, grown.get());
    items = std::move(grown);
}

std::uint32_t doubled(std::uint32_t capacity) {
    // From 2^31 up, doubling would wrap to 0 in 32 bits.
    if (capacity > UINT32_MAX / 2)
        throw std::bad_alloc();
    return capacity * 2;
}

void ensureRoom(vlArray* array, std::uint32_t extra) {
    // Checked here because the sum of count and extra would otherwise wrap to a small number and
    // appear to fit.
    if (extra > UINT32_MAX - array->itemCount)
        throw std::bad_alloc();
    vlArrayEnsureExtraCapacity(array, extra);
}

} // namespace

vlArray::~vlArray() {
    while (itemCount > 0)
        items[--itemCount]->release();
}

std::unique_ptr<vlArray> vlArrayNew(std::uint32_t capacity) {
    auto array = std::make_unique<vlArray>();
    array->itemCapacity = std::max<std::uint32_t>(capacity, 1);
    array->items = std::make_unique<Ref*[]>(array->itemCapacity);
    return array;
}

// The record is taken by value, so it and its storage go when the function returns; by then the
// count is 0 and the destructor has nothing left to release.
void vlArrayFree(std::unique_ptr<vlArray> array) {
    if (array)
        vlArrayRemoveAllObjects(array.get());
}

void vlArrayDoubleCapacity(vlArray* array) {
    // A default-made record has capacity 0, which doubling alone would never raise; counted as 1,
    // it grows to 2.
    const std::uint32_t capacity = doubled(std::max<std::uint32_t>(array->itemCapacity, 1));
    reallocate(array->items, array->itemCount, capacity);
    array->itemCapacity = capacity;
}

void vlArrayEnsureExtraCapacity(vlArray* array, std::uint32_t extra) {
    // With 3 objects in 4 slots and 6 more to come, 9 are needed: the capacity goes to 8, then 16.
    while (array->itemCapacity < array->itemCount + extra)
        vlArrayDoubleCapacity(array);
}

void vlArrayShrink(vlArray* array) {
    if (array->itemCapacity <= array->itemCount || (array->itemCount == 0 && array->itemCapacity == 1))
        return;
    array->itemCapacity = std::max<std::uint32_t>(array->itemCount, 1);
    reallocate(array->items, array->itemCount, array->itemCapacity);
}

std::uint32_t vlArrayGetIndexOfObject(const vlArray* array, const Ref* object) {
    for (std::uint32_t i = 0; i < array->itemCount; ++i)
        if (array->items[i] == object)
            return i;
    return kVLArrayNotFound;
}

bool vlArrayContainsObject(const vlArray* array, const Ref* object) {
    return vlArrayGetIndexOfObject(array, object) != kVLArrayNotFound;
}

void vlArrayAppendObject(vlArray* array, Ref* object) {
    if (!object)
        return;
    // Growing when full costs one comparison; writing past the storage would cost far more.
    ensureRoom(array, 1);
    object->retain();
    array->items[array->itemCount++] = object;
}

void vlArrayAppendObjectWithResize(vlArray* array, Ref* object) {
    vlArrayEnsureExtraCapacity(array, 1);
    vlArrayAppendObject(array, object);
}

void vlArrayAppendArray(vlArray* array, const vlArray* other) {
    // The count is taken first, so that an array can append itself.
    const std::uint32_t count = other->itemCount;
    // Making all the room at once means the loop never reallocates, and a failure to grow comes
    // before anything is appended.
    ensureRoom(array, count);
    for (std::uint32_t i = 0; i < count; ++i)
        vlArrayAppendObject(array, other->items[i]);
}

void vlArrayAppendArrayWithResize(vlArray* array, const vlArray* other) {
    ensureRoom(array, other->itemCount);
    vlArrayAppendArray(array, other);
}

void vlArrayInsertObjectAtIndex(vlArray* array, Ref* object, std::uint32_t index) {
    if (!object || index > array->itemCount)
        return;
    ensureRoom(array, 1);
    // Taken after making room, since growth replaces the storage.
    Ref** items = array->items.get();
    // The ranges overlap, so the copy runs from the back: inserting at 1 in [A, B, C] moves C to
    // slot 3, then B to slot 2.
    std::move_backward(items + index, items + array->itemCount, items + array->itemCount + 1);
    object->retain();
    items[index] = object;
    ++array->itemCount;
}

void vlArraySwapObjectsAtIndexes(vlArray* array, std::uint32_t index1, std::uint32_t index2) {
    if (index1 < array->itemCount && index2 < array->itemCount)
        std::swap(array->items[index1], array->items[index2]);
}

void vlArrayRemoveAllObjects(vlArray* array) {
    // Each object leaves the array before its release, so that a dying object never sees itself listed.
    while (array->itemCount > 0) {
        Ref* object = array->items[--array->itemCount];
        array->items[array->itemCount] = nullptr;
        object->release();
    }
}

void vlArrayRemoveObjectAtIndex(vlArray* array, std::uint32_t index) {
    if (index >= array->itemCount)
        return;
    Ref** items = array->items.get();
    Ref* removed = items[index];
    // Closes the gap from the front: removing index 0 of [A, B, C] leaves [B, C], and the old last
    // slot is then cleared.
    std::move(items + index + 1, items + array->itemCount, items + index);
    items[--array->itemCount] = nullptr;
    // Released last, when the array is consistent again, because the release may destroy the
    // object and run other code.
    removed->release();
}

void vlArrayFastRemoveObjectAtIndex(vlArray* array, std::uint32_t index) {
    if (index >= array->itemCount)
        return;
    Ref* removed = array->items[index];
    const std::uint32_t last = --array->itemCount;
    // Removing index 1 of [A, B, C, D] gives [A, D, C]. When the index is the last one, this
    // copies the slot to itself and the next line clears it.
    array->items[index] = array->items[last];
    array->items[last] = nullptr;
    removed->release();
}

void vlArrayFastRemoveObject(vlArray* array, const Ref* object) {
    vlArrayFastRemoveObjectAtIndex(array, vlArrayGetIndexOfObject(array, object));
}

void vlArrayRemoveObject(vlArray* array, const Ref* object) {
    vlArrayRemoveObjectAtIndex(array, vlArrayGetIndexOfObject(array, object));
}

void vlArrayRemoveArray(vlArray* array, const vlArray* other) {
    // A retained copy of the list: `other` may be this array, whose slots move as objects leave.
    std::vector<RefPtr<Ref>> toRemove(other->items.get(), other->items.get() + other->itemCount);
    for (const RefPtr<Ref>& object : toRemove)
        vlArrayRemoveObject(array, object.get());
}

void vlArrayMakeObjectsPerformSelector(const vlArray* array, const std::function<void(Ref*)>& selector) {
    // The count and the slots are read anew on each pass, so objects the selector appends are
    // visited in the same walk.
    for (std::uint32_t i = 0; i < array->itemCount; ++i)
        selector(array->items[i]);
}

void vlArrayMakeObjectsPerformSelectorWithObject(const vlArray* array,
                                                 const std::function<void(Ref*, Ref*)>& selector,
                                                 Ref* object) {
    for (std::uint32_t i = 0; i < array->itemCount; ++i)
        selector(array->items[i], object);
}

void vlArrayMakeObjectPerformSelectorWithArrayObjects(const vlArray* array,
                                                      const std::function<void(Ref*, Ref*)>& selector,
                                                      Ref* target) {
    for (std::uint32_t i = 0; i < array->itemCount; ++i)
        selector(target, array->items[i]);
}

std::unique_ptr<vlCArray> vlCArrayNew(std::uint32_t capacity) {
    auto array = std::make_unique<vlCArray>();
    // At least one slot, because the insert grows by doubling and 0 doubled stays 0.
    array->itemCapacity = std::max<std::uint32_t>(capacity, 1);
    // The slots start with indeterminate values, so only those below the count may be read.
    array->items = std::make_unique_for_overwrite<void*[]>(array->itemCapacity);
    return array;
}

void vlCArrayFree(std::unique_ptr<vlCArray> array) {
    if (array)
        array->itemCount = 0;
}

void vlCArrayRemoveAllValues(vlCArray* array) {
    array->itemCount = 0;
}

void vlCArrayInsertValueAtIndex(vlCArray* array, void* value, std::uint32_t index) {
    if (index > array->itemCount)
        return;
    if (array->itemCount == array->itemCapacity) {
        const std::uint32_t capacity = doubled(array->itemCapacity);
        reallocate(array->items, array->itemCount, capacity);
        array->itemCapacity = capacity;
    }
    void** items = array->items.get();
    std::move_backward(items + index, items + array->itemCount, items + array->itemCount + 1);
    items[index] = value;
    ++array->itemCount;
}

void vlCArrayRemoveValueAtIndex(vlCArray* array, std::uint32_t index) {
    if (index >= array->itemCount)
        return;
    void** items = array->items.get();
    std::move(items + index + 1, items + array->itemCount, items + index);
    --array->itemCount;
}

void vlArrayInsertionSort(vlArray* array, const VLSlotComparator& comparator) {
    Ref** items = array->items.get();
    // The slots before `i` are already in order, and the inner loop sinks the new one into them. A
    // comparator result of 2 counts as in order here, unlike in the merge sort.
    for (std::uint32_t i = 1; i < array->itemCount; ++i)
        for (std::uint32_t j = i; j > 0 && comparator(items[j - 1], items[j]) == 1; --j)
            std::swap(items[j - 1], items[j]);
}

void vlArrayMergesortL(vlArray* array, const VLSlotComparator& comparator) {
    const std::uint32_t n = array->itemCount;
    Ref** items = array->items.get();
    std::vector<Ref*> scratch;
    scratch.reserve(n / 2 + 1);
    for (std::uint32_t width = 1; width < n; width *= 2) {
        // A run with no right neighbour is left for a later pass: with 5 objects, the fifth stays
        // alone at widths 1 and 2 and is merged at width 4.
        for (std::uint32_t start = 0; start + width < n; start += 2 * width) {
            const std::uint32_t middle = start + width, end = std::min(n, start + 2 * width);
            // Only the left run is copied out. The write position can't pass `right`, since it
            // trails it by the number of left objects still waiting, so no unread right object is
            // overwritten.
            scratch.assign(items + start, items + middle);
            std::uint32_t left = 0, right = middle, out = start;
            while (left < scratch.size() && right < end)
                items[out++] = comparator(scratch[left], items[right]) > 0 ? items[right++] : scratch[left++];
            // If the right run ends first, the waiting left objects fill the tail; if the left
            // ends first, the remaining right objects are already in place.
            while (left < scratch.size())
                items[out++] = scratch[left++];
        }
        // Doubling this width would wrap to 0, and the outer loop would never end.
        if (width > UINT32_MAX / 2)
            break;
    }
}
