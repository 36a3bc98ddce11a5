/*
 * Checks the retained object arrays and the plain value arrays, both growable records worked on by
 * free functions. Most tests build an array from a string of letters, run operations on it and
 * turn the result back into text, so that order and capacity are compared in one string. For
 * object arrays that same step also compares retain counts and looks at the unused slots, which
 * makes a lost or doubled reference fail beside a wrong order. It relies on the fixture holding
 * one reference to each of its objects.
 */
#include "engine/core/base/VLArrayRecord.h"

#include "platform/core/RefPtr.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Objects named by one letter, each logging its destruction, so that release orders can be read.
class Named : public Ref {
public:
    Named(char name, std::string* deaths) : name(name), deaths(deaths) {}
    // Logs the letter at the moment the last reference goes. The fixture's objects are made with a
    // null log and leave no trace.
    ~Named() override {
        if (deaths)
            *deaths += name;
    }
    const char name;
    // Borrowed, so the string has to outlive each object that logs into it; tests declare it
    // before the array.
    std::string* deaths;
};

class VLArrayRecordTest : public ::testing::Test {
public:
    void SetUp() override {
        for (char c = 'a'; c <= 'e'; ++c)
            _objects.push_back(RefPtr<Named>::make(c, nullptr));
    }

    // Takes 'a' to 'e' only, since the letter's distance from 'a' is used directly as the index.
    Named* object(char name) { return _objects[std::size_t(name - 'a')].get(); }

    // Builds the array by resizing appends, so the capacity is only a start: "abc" in a capacity
    // of 2 ends with 4. A repeated letter stores the same object again and retains it once more.
    std::unique_ptr<vlArray> filled(std::uint32_t capacity, const std::string& names) {
        auto array = vlArrayNew(capacity);
        for (char c : names)
            vlArrayAppendObjectWithResize(array.get(), object(c));
        return array;
    }

    // The record as "abc/4" (objects in order, then the capacity), after checking what the record promises
    // about its storage: each stored object is held once per slot it occupies, beyond that the test's own
    // reference, and the slots past the count hold nothing.
    std::string storage(const vlArray& array) {
        std::string text;
        for (std::uint32_t i = 0; i < array.itemCount; ++i)
            text += static_cast<Named*>(array.items[i])->name;
        for (const RefPtr<Named>& o : _objects) {
            const auto held = unsigned(std::count(text.begin(), text.end(), o->name));
            // For "abab", a and b are each expected at 1 + 2 = 3, and the objects that are not in
            // the array at 1.
            EXPECT_EQ(o->retainCount(), 1 + held) << o->name << " in " << text;
        }
        for (std::uint32_t i = array.itemCount; i < array.itemCapacity; ++i)
            EXPECT_EQ(array.items[i], nullptr) << "slot " << i << " past the count of " << text;
        return text + "/" + std::to_string(array.itemCapacity);
    }

    std::vector<RefPtr<Named>> _objects;
};

TEST_F(VLArrayRecordTest, OperationsGiveTheDocumentedOrdersAndCapacities) {
    const struct {
        const char* what;
        std::uint32_t capacity;
        const char* start;
        // A plain function pointer, which a lambda converts to only when it captures nothing. The
        // fixture is therefore handed over as an argument for the operations that need its
        // objects.
        void (*operation)(vlArray*, VLArrayRecordTest&);
        const char* expected;
    } cases[] = {
        {"capacity 0 is 1", 0, "", [](vlArray*, VLArrayRecordTest&) {}, "/1"},
        {"a third append doubles 2 to 4", 2, "abc", [](vlArray*, VLArrayRecordTest&) {}, "abc/4"},
        {"fast removal of the first", 4, "abc",
         [](vlArray* a, VLArrayRecordTest&) { vlArrayFastRemoveObjectAtIndex(a, 0); }, "cb/4"},
        {"fast removal of the last", 4, "abc",
         [](vlArray* a, VLArrayRecordTest&) { vlArrayFastRemoveObjectAtIndex(a, 2); }, "ab/4"},
        {"ordered removal", 4, "abc",
         [](vlArray* a, VLArrayRecordTest&) { vlArrayRemoveObjectAtIndex(a, 0); }, "bc/4"},
        {"removal of the first occurrence", 4, "abab",
         [](vlArray* a, VLArrayRecordTest& t) { vlArrayRemoveObject(a, t.object('b')); }, "aab/4"},
        {"fast removal of the first occurrence", 4, "abab",
         [](vlArray* a, VLArrayRecordTest& t) { vlArrayFastRemoveObject(a, t.object('a')); }, "bba/4"},
        {"removal of an absent object", 4, "ab",
         [](vlArray* a, VLArrayRecordTest& t) {
             // Neither removal may touch the order, the count or the absent object's retain count,
             // which stays at the fixture's 1.
             vlArrayRemoveObject(a, t.object('e'));
             vlArrayFastRemoveObject(a, t.object('e'));
         },
         "ab/4"},
        {"insertion in the middle of a full array", 3, "abc",
         [](vlArray* a, VLArrayRecordTest& t) { vlArrayInsertObjectAtIndex(a, t.object('e'), 1); }, "aebc/6"},
        {"insertion at the end", 4, "ab",
         [](vlArray* a, VLArrayRecordTest& t) { vlArrayInsertObjectAtIndex(a, t.object('e'), 2); }, "abe/4"},
        {"swap", 4, "abc", [](vlArray* a, VLArrayRecordTest&) { vlArraySwapObjectsAtIndexes(a, 0, 2); },
         "cba/4"},
        {"an array appended to itself", 4, "abc",
         [](vlArray* a, VLArrayRecordTest&) { vlArrayAppendArrayWithResize(a, a); }, "abcabc/8"},
        {"an array removed from itself", 4, "abca",
         [](vlArray* a, VLArrayRecordTest&) { vlArrayRemoveArray(a, a); }, "/4"},
        {"room for five more", 2, "a",
         [](vlArray* a, VLArrayRecordTest&) { vlArrayEnsureExtraCapacity(a, 5); }, "a/8"},
        {"double", 3, "a", [](vlArray* a, VLArrayRecordTest&) { vlArrayDoubleCapacity(a); }, "a/6"},
        {"shrink of an empty array of 8", 8, "", [](vlArray* a, VLArrayRecordTest&) { vlArrayShrink(a); },
         "/1"},
        {"shrink to the count", 4, "abc", [](vlArray* a, VLArrayRecordTest&) { vlArrayShrink(a); }, "abc/3"},
        {"shrink of a full array", 2, "ab", [](vlArray* a, VLArrayRecordTest&) { vlArrayShrink(a); }, "ab/2"},
        {"remove all", 4, "abc", [](vlArray* a, VLArrayRecordTest&) { vlArrayRemoveAllObjects(a); }, "/4"},
        // Plain appends used to rely on the caller's room; here they grow instead of writing past the end.
        {"plain appends past the capacity", 1, "",
         [](vlArray* a, VLArrayRecordTest& t) {
             // The capacity doubles whenever it is full, 1 to 2 to 4 to 8, so five objects end in
             // 8.
             for (char c : std::string("abcde"))
                 vlArrayAppendObject(a, t.object(c));
         },
         "abcde/8"},
        // Indexes out of range and null objects change nothing.
        {"out of range and null", 4, "ab",
         [](vlArray* a, VLArrayRecordTest& t) {
             // The limit is the count of 2, not the capacity of 4: slot 2 exists but holds
             // nothing.
             vlArrayRemoveObjectAtIndex(a, 2);
             vlArrayFastRemoveObjectAtIndex(a, kVLArrayNotFound);
             vlArraySwapObjectsAtIndexes(a, 0, 5);
             // Insertion accepts an index equal to the count, as the case at the end of "ab"
             // shows, so 3 is the first index it refuses here.
             vlArrayInsertObjectAtIndex(a, t.object('e'), 3);
             vlArrayInsertObjectAtIndex(a, nullptr, 0);
             vlArrayAppendObject(a, nullptr);
         },
         "ab/4"},
    };
    // Each case gets a new array. Capacities follow from doubling: room for five more beside one
    // object needs 6, so 2 goes to 4 and then to 8, and "abc" appended to itself needs 6 and goes
    // from 4 to 8. Fast removal fills the gap with the last object, which is why "abab" without
    // its first a reads "bba".
    for (const auto& c : cases) {
        auto array = filled(c.capacity, c.start);
        c.operation(array.get(), *this);
        EXPECT_EQ(storage(*array), c.expected) << c.what;
        vlArrayFree(std::move(array));
        // An empty record expects each object back at the fixture's single reference, which shows
        // that freeing the array released all it held.
        storage(vlArray{});
    }
}

TEST_F(VLArrayRecordTest, LookUpsAndAppendsOfAnotherArray) {
    auto array = filled(2, "abc");
    EXPECT_EQ(vlArrayGetIndexOfObject(array.get(), object('c')), 2u);
    EXPECT_EQ(vlArrayGetIndexOfObject(array.get(), object('e')), kVLArrayNotFound);
    EXPECT_TRUE(vlArrayContainsObject(array.get(), object('a')));
    EXPECT_FALSE(vlArrayContainsObject(array.get(), object('d')));
    auto other = filled(1, "de");
    // Five objects no longer fit into 4, so the capacity becomes 8.
    vlArrayAppendArray(array.get(), other.get());
    // The array now contains d and e as well, so removing its objects empties the other one. This
    // has to come before the storage check, which would otherwise find a second array's references
    // on d and e.
    vlArrayRemoveArray(other.get(), array.get());
    EXPECT_EQ(other->itemCount, 0u);
    EXPECT_EQ(storage(*array), "abcde/8");
}

TEST_F(VLArrayRecordTest, FreeingReleasesFromTheLastToTheFirst) {
    std::string deaths;
    auto array = vlArrayNew(0);
    for (char c : std::string("xyz")) {
        // This reference ends with each round, leaving the array as the only owner. Freeing it is
        // then what destroys the objects, and the log shows the order.
        auto named = RefPtr<Named>::make(c, &deaths);
        vlArrayAppendObjectWithResize(array.get(), named.get());
    }
    vlArrayFree(std::move(array));
    EXPECT_EQ(deaths, "zyx");
    vlArrayFree(nullptr);

    // A record dropped without being freed still lets its objects go.
    deaths.clear();
    {
        auto dropped = vlArrayNew(2);
        // Declared after the array and so destroyed before it. The array's reference is the last
        // one, and q is logged only when the record itself goes.
        auto named = RefPtr<Named>::make('q', &deaths);
        vlArrayAppendObject(dropped.get(), named.get());
    }
    EXPECT_EQ(deaths, "q");
}

TEST_F(VLArrayRecordTest, MessagesGoToEachObjectInOrder) {
    auto array = filled(4, "abc");
    std::string seen;
    vlArrayMakeObjectsPerformSelector(array.get(), [&](Ref* o) { seen += static_cast<Named*>(o)->name; });
    // Passes the same extra object along with each element, giving "ae", "be" and "ce".
    vlArrayMakeObjectsPerformSelectorWithObject(
        array.get(),
        [&](Ref* o, Ref* with) {
            seen += std::string(1, static_cast<Named*>(o)->name) + static_cast<Named*>(with)->name;
        },
        object('e'));
    // The roles are reversed: d is the target each time and the elements are the arguments, giving
    // "da", "db" and "dc".
    vlArrayMakeObjectPerformSelectorWithArrayObjects(
        array.get(),
        [&](Ref* target, Ref* element) {
            seen += std::string(1, static_cast<Named*>(target)->name) + static_cast<Named*>(element)->name;
        },
        object('d'));
    EXPECT_EQ(seen, "abc"
                    "aebece"
                    "dadbdc");
}

TEST_F(VLArrayRecordTest, ValueArraysShiftAndGrow) {
    // A requested capacity of 0 becomes 1, so there is something to double.
    auto values = vlCArrayNew(0);
    EXPECT_EQ(values->itemCapacity, 1u);
    auto contents = [&] {
        std::string text;
        for (std::uint32_t i = 0; i < values->itemCount; ++i)
            text += char(reinterpret_cast<std::uintptr_t>(values->items[i]));
        return text + "/" + std::to_string(values->itemCapacity);
    };
    // Value arrays store bare pointers without retaining them, so a letter's code can stand in a
    // slot as a pointer. It is only converted back and must not be followed.
    auto value = [](char c) { return reinterpret_cast<void*>(std::uintptr_t(c)); };
    // b goes in first, a pushes it back, d lands at the end because 2 is the count, and c pushes d
    // back. Index 9 is past the count of 4, so z is dropped. Four values take the capacity from 1
    // to 4.
    vlCArrayInsertValueAtIndex(values.get(), value('b'), 0);
    vlCArrayInsertValueAtIndex(values.get(), value('a'), 0);
    vlCArrayInsertValueAtIndex(values.get(), value('d'), 2);
    vlCArrayInsertValueAtIndex(values.get(), value('c'), 2);
    vlCArrayInsertValueAtIndex(values.get(), value('z'), 9);
    EXPECT_EQ(contents(), "abcd/4");
    vlCArrayRemoveValueAtIndex(values.get(), 1);
    // Three values are left after the first removal, so index 3 is now out of range and changes
    // nothing.
    vlCArrayRemoveValueAtIndex(values.get(), 3);
    EXPECT_EQ(contents(), "acd/4");
    vlCArrayRemoveAllValues(values.get());
    EXPECT_EQ(contents(), "/4");
    // Ownership moves into the call, and contents() reads through this pointer, so it cannot be
    // used after this.
    vlCArrayFree(std::move(values));
    vlCArrayFree(nullptr);
}

TEST_F(VLArrayRecordTest, SlotSortsOrderLikeAStableSort) {
    // Letters with a rank; equal ranks must keep their order.
    auto rank = [](Ref* o) { return (static_cast<Named*>(o)->name - 'a') / 2; };
    // Answers -1, 0 or 1, not a plain difference: the insertion sort acts on exactly 1, so a 2 for
    // ranks two apart would leave the pair unsorted.
    auto ascending = [&](Ref* x, Ref* y) { return rank(x) < rank(y) ? -1 : (rank(x) > rank(y) ? 1 : 0); };
    // The ranks are 0 for a and b, 1 for c and d, 2 for e. "edcba" therefore becomes "badce", with
    // b still before a and d before c.
    for (const std::string start : {"", "a", "ba", "edcba", "eadbcabe", "ecaebdbdc"}) {
        std::string expected = start;
        std::stable_sort(expected.begin(), expected.end(),
                         [](char x, char y) { return (x - 'a') / 2 < (y - 'a') / 2; });
        for (auto sort : {&vlArrayInsertionSort, &vlArrayMergesortL}) {
            auto array = filled(1, start);
            sort(array.get(), ascending);
            // Only the order is compared, so the capacity is cut off below. The call still checks
            // the retain counts, so a sort may not leave an extra or a missing reference behind.
            const std::string text = storage(*array);
            EXPECT_EQ(text.substr(0, text.find('/')), expected) << start;
        }
    }
    // The insertion sort swaps only on an answer of exactly 1.
    auto array = filled(2, "ba");
    vlArrayInsertionSort(array.get(), [](Ref*, Ref*) { return 2; });
    EXPECT_EQ(storage(*array), "ba/2");
}

} // namespace
