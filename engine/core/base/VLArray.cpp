#include "engine/core/base/VLArray.h"

#include "engine/core/base/VLDescription.h"
#include "platform/CoderRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyValue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

VLArray::VLArray(std::size_t capacity) : _capacity(std::max<std::size_t>(capacity, 1)) {
    _objects.reserve(_capacity);
}

VLArray::VLArray(const Objects& objects) : VLArray(objects.size()) {
    _objects = objects;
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
    items.reserve(_objects.size());
    for (const RefPtr<Ref>& object : _objects)
        items.emplace_back(object);
    coder.encode(CodingKey, platform::PropertyValue(std::move(items)));
}

VLArray* VLArray::initWithCoder(platform::KeyedUnarchiver& coder) {
    const platform::PropertyValue items = coder.decode(CodingKey);
    const platform::PropertyValue::Array* list = items.array();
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
    RefPtr<VLArray> array = RefPtr<VLArray>::make(count());
    array->_objects = _objects;
    return array;
}

std::size_t VLArray::indexOfObject(const Ref* object) const {
    for (std::size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i].get() == object)
            return i;
    return NotFound;
}

Ref* VLArray::objectAtIndex(std::size_t index) const {
    return index < _objects.size() ? _objects[index].get() : nullptr;
}

bool VLArray::containsObject(const Ref* object) const {
    return indexOfObject(object) != NotFound;
}

Ref* VLArray::lastObject() const {
    return _objects.empty() ? nullptr : _objects.back().get();
}

Ref* VLArray::randomObject() const {
    if (_objects.empty())
        return nullptr;
    const double fraction = static_cast<double>(::random()) / 2147483648.0;
    const auto index = static_cast<std::size_t>(static_cast<double>(_objects.size()) * fraction);
    return _objects[std::min(index, _objects.size() - 1)].get();
}

bool VLArray::isEqualToArray(const VLArray* other, const std::function<bool(Ref*, Ref*)>& equal) const {
    // The counts must agree: comparing only the receiver's indexes would read past a shorter array and call
    // an empty array equal to any other.
    if (!other || other->count() != count())
        return false;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        Ref* mine = _objects[i].get();
        Ref* theirs = other->_objects[i].get();
        if (equal ? !equal(mine, theirs) : mine != theirs)
            return false;
    }
    return true;
}

void VLArray::ensureExtraCapacity(std::size_t extra) {
    const std::size_t needed = _objects.size() + extra;
    if (needed <= _capacity)
        return;
    while (_capacity < needed)
        _capacity *= 2;
    _objects.reserve(_capacity);
}

void VLArray::addObject(Ref* object) {
    ensureExtraCapacity(1);
    _objects.emplace_back(object);
}

void VLArray::addObjectsFromArray(const VLArray* other) {
    if (!other)
        return;
    const std::size_t n = other->count();
    ensureExtraCapacity(n);
    // By index and up to the count taken before, so that an array can append itself.
    for (std::size_t i = 0; i < n; ++i)
        _objects.push_back(other->_objects[i]);
}

void VLArray::addObjectsFromNSArray(const Objects& objects) {
    ensureExtraCapacity(objects.size());
    for (const RefPtr<Ref>& object : objects)
        _objects.push_back(object);
}

void VLArray::insertObject(Ref* object, std::size_t index) {
    if (index > _objects.size())
        return;
    ensureExtraCapacity(1);
    _objects.insert(_objects.begin() + static_cast<std::ptrdiff_t>(index), RefPtr<Ref>(object));
}

void VLArray::removeObject(const Ref* object) {
    removeObjectAtIndex(indexOfObject(object));
}

void VLArray::removeObjectAtIndex(std::size_t index) {
    if (index >= _objects.size())
        return;
    // Out of the array before the release, so that a dying object never sees itself still listed.
    RefPtr<Ref> removed = std::move(_objects[index]);
    _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(index));
}

void VLArray::fastRemoveObject(const Ref* object) {
    fastRemoveObjectAtIndex(indexOfObject(object));
}

void VLArray::fastRemoveObjectAtIndex(std::size_t index) {
    if (index >= _objects.size())
        return;
    RefPtr<Ref> removed = std::move(_objects[index]);
    if (index != _objects.size() - 1)
        _objects[index] = std::move(_objects.back());
    _objects.pop_back();
}

void VLArray::removeObjectsInArray(const VLArray* other) {
    if (!other)
        return;
    // A copy of the list, since the other array may be this one.
    const Objects toRemove = other->_objects;
    for (const RefPtr<Ref>& object : toRemove)
        removeObject(object.get());
}

void VLArray::removeLastObject() {
    if (!_objects.empty())
        removeObjectAtIndex(_objects.size() - 1);
}

void VLArray::removeAllObjects() {
    // From the last to the first, the order in which the objects were always released.
    Objects removed = std::move(_objects);
    _objects.clear();
    _objects.reserve(_capacity);
    while (!removed.empty())
        removed.pop_back();
}

void VLArray::exchangeObject(const Ref* object1, const Ref* object2) {
    const std::size_t index1 = indexOfObject(object1);
    const std::size_t index2 = indexOfObject(object2);
    if (index1 != NotFound && index2 != NotFound)
        exchangeObjectAtIndex(index1, index2);
}

void VLArray::exchangeObjectAtIndex(std::size_t index1, std::size_t index2) {
    if (index1 < _objects.size() && index2 < _objects.size())
        std::swap(_objects[index1], _objects[index2]);
}

void VLArray::replaceObjectAtIndex(std::size_t index, Ref* object) {
    if (index >= _objects.size())
        return;
    insertObject(object, index);
    removeObjectAtIndex(index + 1);
}

void VLArray::reverseObjects() {
    std::reverse(_objects.begin(), _objects.end());
}

void VLArray::reduceMemoryFootprint() {
    const std::size_t target = std::max<std::size_t>(_objects.size(), 1);
    if (_capacity <= target)
        return;
    _capacity = target;
    Objects shrunk;
    shrunk.reserve(_capacity);
    for (RefPtr<Ref>& object : _objects)
        shrunk.push_back(std::move(object));
    _objects = std::move(shrunk);
}

void VLArray::makeObjectsPerformSelector(const std::function<void(Ref*)>& selector) const {
    for (const RefPtr<Ref>& object : _objects)
        selector(object.get());
}

void VLArray::makeObjectsPerformSelector(const std::function<void(Ref*, Ref*)>& selector, Ref* object) const {
    for (const RefPtr<Ref>& element : _objects)
        selector(element.get(), object);
}

void VLArray::makeObjectPerformSelectorWithArrayObjects(
    Ref* target, const std::function<void(Ref*, Ref*)>& selector) const {
    for (const RefPtr<Ref>& element : _objects)
        selector(target, element.get());
}

void VLArray::insertionSort(const Comparator& comparator) {
    for (std::size_t i = 1; i < _objects.size(); ++i)
        for (std::size_t j = i; j > 0 && comparator(_objects[j - 1].get(), _objects[j].get()) == 1; --j)
            std::swap(_objects[j - 1], _objects[j]);
}

void VLArray::qsortUsingCFuncComparator(const Comparator& comparator) {
    std::sort(_objects.begin(), _objects.end(),
              [&](const RefPtr<Ref>& a, const RefPtr<Ref>& b) { return comparator(a.get(), b.get()) < 0; });
}

void VLArray::mergesortLUsingCFuncComparator(const Comparator& comparator) {
    std::stable_sort(_objects.begin(), _objects.end(), [&](const RefPtr<Ref>& a, const RefPtr<Ref>& b) {
        return comparator(a.get(), b.get()) < 0;
    });
}

void VLArray::sortUsingFunction(const Comparator& comparator) {
    const std::size_t n = _objects.size();
    Objects scratch;
    scratch.reserve(n / 2 + 1);
    for (std::size_t width = 1; width < n; width *= 2) {
        // Pairs of runs are taken from the end of the array towards its start.
        for (std::size_t end = n; end > width; end = end > 2 * width ? end - 2 * width : 0) {
            const std::size_t middle = end - width;
            const std::size_t start = middle > width ? middle - width : 0;
            scratch.clear();
            for (std::size_t i = start; i < middle; ++i)
                scratch.push_back(std::move(_objects[i]));
            std::size_t left = 0, right = middle, out = start;
            while (left < scratch.size() && right < end) {
                if (comparator(_objects[right].get(), scratch[left].get()) == 1)
                    _objects[out++] = std::move(scratch[left++]);
                else
                    _objects[out++] = std::move(_objects[right++]);
            }
            while (left < scratch.size())
                _objects[out++] = std::move(scratch[left++]);
        }
    }
}

std::string VLArray::description() const {
    std::string text = vlDescribe(this) + " = ( ";
    for (const RefPtr<Ref>& object : _objects)
        text += vlDescribe(object.get()) + ", ";
    return text + ")";
}
