#pragma once

#include "engine/core/base/VLArrayRecord.h"
#include "platform/core/RefPtr.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// The engine's ordered, retaining object array: it owns one reference to each element for as long as the
// element is in it. Its capacity is part of what callers see: it starts at the requested value (at least
// 1; 2 for a plain array), doubles whenever an append or insert needs room, and only shrinks on request.
//
// It is a thin object over a `vlArray` record (`data`), whose free functions do the work and may also be
// used on it directly. Unlike the arrays it replaces, indexes are checked: an index past the end reads as
// null and changes nothing, so a caller's off-by-one cannot corrupt memory.
class VLArray : public Ref {
public:
    // The index reported for an object that is not in the array.
    static constexpr std::size_t NotFound = 0x7fffffff;
    // The key under which an array is archived: an ordinary list of its objects.
    static constexpr const char* CodingKey = "nsarray";
    // The class name that archives store arrays under.
    static constexpr const char* CodingClassName = "VLArray";

    // -1, 0 or 1 as the first object orders before, with or after the second.
    using Comparator = std::function<int(Ref* first, Ref* second)>;
    using Objects = std::vector<RefPtr<Ref>>;

    explicit VLArray(std::size_t capacity = 2);
    explicit VLArray(const Objects& objects);
    ~VLArray() override;

    // Factories; the array is autoreleased.
    [[nodiscard]] static VLArray* array();
    [[nodiscard]] static VLArray* arrayWithCapacity(std::size_t capacity);
    [[nodiscard]] static VLArray* arrayWithArray(const VLArray* other);
    [[nodiscard]] static VLArray* arrayWithNSArray(const Objects& objects);

    // Keyed coding: the objects as a list under CodingKey. Each element must itself be archivable.
    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Autoreleased. Archives are untrusted: entries that are not objects are skipped.
    [[nodiscard]] static VLArray* initWithCoder(platform::KeyedUnarchiver& coder);
    // Makes arrays archivable; called once by start-up code (and by tests that archive arrays).
    static void registerForCoding();

    // A shallow copy: the new array holds the same objects.
    RefPtr<VLArray> copy() const;

    // The record itself, for the free functions.
    vlArray* data() const { return _data.get(); }

    std::size_t count() const { return _data->itemCount; }
    std::size_t capacity() const { return _data->itemCapacity; }
    std::size_t indexOfObject(const Ref* object) const;
    Ref* objectAtIndex(std::size_t index) const;
    bool containsObject(const Ref* object) const;
    Ref* lastObject() const;
    // Uses the C library's 31-bit random() so that a seeded run picks the same objects.
    Ref* randomObject() const;
    Objects getNSArray() const;
    // Equal when both have the same count and the objects at each index are equal; identity unless a test
    // of equality is given.
    bool isEqualToArray(const VLArray* other, const std::function<bool(Ref*, Ref*)>& equal = {}) const;

    void addObject(Ref* object);
    void addObjectsFromArray(const VLArray* other);
    void addObjectsFromNSArray(const Objects& objects);
    // An index up to count inserts; beyond it, nothing happens.
    void insertObject(Ref* object, std::size_t index);

    // Ordered removals keep the order of the rest; the fast ones move the last object into the hole.
    void removeObject(const Ref* object);
    void removeObjectAtIndex(std::size_t index);
    void fastRemoveObject(const Ref* object);
    void fastRemoveObjectAtIndex(std::size_t index);
    // One occurrence of each object of the other array, in its order.
    void removeObjectsInArray(const VLArray* other);
    void removeLastObject();
    void removeAllObjects();

    void exchangeObject(const Ref* object1, const Ref* object2);
    void exchangeObjectAtIndex(std::size_t index1, std::size_t index2);
    void replaceObjectAtIndex(std::size_t index, Ref* object);
    void reverseObjects();
    // Capacity down to the count (1 for an empty array).
    void reduceMemoryFootprint();

    void makeObjectsPerformSelector(const std::function<void(Ref*)>& selector) const;
    void makeObjectsPerformSelector(const std::function<void(Ref*, Ref*)>& selector, Ref* object) const;
    // The selector is sent to the target once per element, with the element as its argument.
    void makeObjectPerformSelectorWithArrayObjects(Ref* target,
                                                   const std::function<void(Ref*, Ref*)>& selector) const;

    // Moves each object towards the front while comparator(previous, object) is exactly 1.
    void insertionSort(const Comparator& comparator);
    // The same order through the record's slot sort.
    void insertionSortUsingCFuncComparator(const Comparator& comparator);
    // Unstable, like the C library's quicksort.
    void qsortUsingCFuncComparator(const Comparator& comparator);
    // Stable.
    void mergesortLUsingCFuncComparator(const Comparator& comparator);
    // A bottom-up merge sort whose merge takes the left object only when comparator(right, left) is 1: the
    // order the game's lists have always been sorted in, equal objects included.
    void sortUsingFunction(const Comparator& comparator);
    // sortUsingFunction with a function that sends the selector to the first object with the second as its
    // argument.
    void sortUsingSelector(const std::function<int(Ref* receiver, Ref* argument)>& selector);

    // The storage itself, without copying; changes while iterating are not detected.
    Ref* const* begin() const { return _data->items.get(); }
    Ref* const* end() const { return _data->items.get() + _data->itemCount; }

    std::string description() const override;

private:
    std::unique_ptr<vlArray> _data;
};
