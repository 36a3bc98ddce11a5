#pragma once

#include "platform/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>

// The plain records under the engine's arrays, and the free functions that do their work: `vlArray` holds
// objects and owns one reference to each of its first `itemCount` slots; `vlCArray` holds plain values
// (pointers or integers) and owns nothing but its storage. VLArray is a thin object over a `vlArray`, and
// engine code may work on the record directly.
//
// Growth is by doubling, and the two fast removals fill the hole with the last element. Unlike the arrays
// these replace, nothing here trusts its caller with memory: an index out of range changes nothing (and
// reads as null or 0), the appends and inserts that used to rely on the caller having made room grow the
// storage when it is full instead of writing past it, and a null object is never stored.

struct vlArray {
    vlArray() = default;
    vlArray(const vlArray&) = delete;
    vlArray& operator=(const vlArray&) = delete;
    // Releases what is still held, so that a record dropped without vlArrayFree leaks nothing.
    ~vlArray();

    std::uint32_t itemCount = 0;
    // At least 1.
    std::uint32_t itemCapacity = 0;
    std::unique_ptr<Ref*[]> items;
};

struct vlCArray {
    std::uint32_t itemCount = 0;
    std::uint32_t itemCapacity = 0;
    std::unique_ptr<void*[]> items;
};

// The index reported for an object that is not in an array.
inline constexpr std::uint32_t kVLArrayNotFound = 0x7fffffff;

// Object slots. An object is retained when stored and released when dropped.

// Capacity `capacity`, or 1 for 0; the storage is zero-filled.
[[nodiscard]] std::unique_ptr<vlArray> vlArrayNew(std::uint32_t capacity);
// Releases the objects from the last to the first, then frees the storage and the record; null is ignored.
void vlArrayFree(std::unique_ptr<vlArray> array);
void vlArrayDoubleCapacity(vlArray* array);
// Doubles until there is room for `extra` more objects.
void vlArrayEnsureExtraCapacity(vlArray* array, std::uint32_t extra);
// Capacity down to the count (1 when empty); an empty array of capacity 1 is left alone.
void vlArrayShrink(vlArray* array);
// The first index holding this very object, or kVLArrayNotFound.
std::uint32_t vlArrayGetIndexOfObject(const vlArray* array, const Ref* object);
bool vlArrayContainsObject(const vlArray* array, const Ref* object);
void vlArrayAppendObject(vlArray* array, Ref* object);
void vlArrayAppendObjectWithResize(vlArray* array, Ref* object);
// Every object of `other`, in order; `other` may be `array` itself.
void vlArrayAppendArray(vlArray* array, const vlArray* other);
void vlArrayAppendArrayWithResize(vlArray* array, const vlArray* other);
// An index up to the count; beyond it nothing happens.
void vlArrayInsertObjectAtIndex(vlArray* array, Ref* object, std::uint32_t index);
void vlArraySwapObjectsAtIndexes(vlArray* array, std::uint32_t index1, std::uint32_t index2);
// Releases from the last slot down.
void vlArrayRemoveAllObjects(vlArray* array);
// Keeps the order of the rest.
void vlArrayRemoveObjectAtIndex(vlArray* array, std::uint32_t index);
// Moves the last object into the hole.
void vlArrayFastRemoveObjectAtIndex(vlArray* array, std::uint32_t index);
// The first occurrence; nothing when absent.
void vlArrayFastRemoveObject(vlArray* array, const Ref* object);
void vlArrayRemoveObject(vlArray* array, const Ref* object);
// One occurrence of each object of `other`, in its order; `other` may be `array` itself.
void vlArrayRemoveArray(vlArray* array, const vlArray* other);
void vlArrayMakeObjectsPerformSelector(const vlArray* array, const std::function<void(Ref*)>& selector);
void vlArrayMakeObjectsPerformSelectorWithObject(const vlArray* array,
                                                 const std::function<void(Ref*, Ref*)>& selector,
                                                 Ref* object);
// The selector goes to `target` once per element, with the element as its argument.
void vlArrayMakeObjectPerformSelectorWithArrayObjects(const vlArray* array,
                                                      const std::function<void(Ref*, Ref*)>& selector,
                                                      Ref* target);

// Value slots, stored as they are.

// Capacity `capacity`, or 1 for 0; the storage is not cleared.
[[nodiscard]] std::unique_ptr<vlCArray> vlCArrayNew(std::uint32_t capacity);
void vlCArrayFree(std::unique_ptr<vlCArray> array);
void vlCArrayRemoveAllValues(vlCArray* array);
// Shifts the slots from `index` up; an index beyond the count does nothing.
void vlCArrayInsertValueAtIndex(vlCArray* array, void* value, std::uint32_t index);
void vlCArrayRemoveValueAtIndex(vlCArray* array, std::uint32_t index);

// Sorts over the slots of a vlArray. The comparator answers for the objects of two slots.
using VLSlotComparator = std::function<int(Ref* first, Ref* second)>;
// For each slot from the second on, swaps it towards the front while comparator(previous, this) is exactly
// 1.
void vlArrayInsertionSort(vlArray* array, const VLSlotComparator& comparator);
// Bottom-up merge sort (runs of 1, 2, 4 ... merged through a scratch buffer of count / 2 + 1 slots); stable:
// the left object is taken unless comparator(left, right) is positive.
void vlArrayMergesortL(vlArray* array, const VLSlotComparator& comparator);
