#include "engine/core/base/VLArray.h"

#include "engine/core/base/VLDescription.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class Item : public Ref {
public:
    explicit Item(int value = 0) : value(value) {}
    void encodeWithCoder(platform::KeyedArchiver& coder) const { coder.encodeInt("v", value); }
    static Item* initWithCoder(platform::KeyedUnarchiver& coder) {
        return newAutoreleased<Item>(coder.decodeInt32("v"));
    }
    int value;
};

class VLArrayTest : public ::testing::Test {
protected:
    void SetUp() override { _liveAtStart = Ref::liveObjectCount(); }
    void TearDown() override {
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
    }

    // Items a, b, c ... owned by the test.
    std::vector<RefPtr<Item>> items(int n) {
        std::vector<RefPtr<Item>> made;
        for (int i = 0; i < n; ++i)
            made.push_back(RefPtr<Item>::make(i));
        return made;
    }

    static std::string values(const VLArray& array) {
        std::string text;
        for (Ref* object : array)
            text += std::to_string(static_cast<Item*>(object)->value);
        return text;
    }

    AutoreleasePool _pool;
    long _liveAtStart = 0;
};

TEST_F(VLArrayTest, CapacityStartsAtLeastOneAndDoublesWhenFull) {
    struct Case {
        std::size_t initial;
        int appended;
        std::size_t capacity;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{2, 2, 2}, Case{2, 3, 4}, Case{1, 5, 8}, Case{10, 11, 20}}) {
        auto array = RefPtr<VLArray>::make(c.initial);
        auto made = items(c.appended);
        for (const auto& item : made)
            array->addObject(item.get());
        EXPECT_EQ(array->capacity(), c.capacity) << "initial " << c.initial << ", " << c.appended << " added";
    }
    EXPECT_EQ(VLArray::array()->capacity(), 2u);
}

TEST_F(VLArrayTest, ReduceMemoryFootprintShrinksToTheCountButNeverBelowOne) {
    auto array = RefPtr<VLArray>::make(8);
    array->reduceMemoryFootprint();
    EXPECT_EQ(array->capacity(), 1u);
    auto made = items(3);
    for (const auto& item : made)
        array->addObject(item.get());
    EXPECT_EQ(array->capacity(), 4u);
    array->reduceMemoryFootprint();
    EXPECT_EQ(array->capacity(), 3u);
    EXPECT_EQ(values(*array), "012");
}

TEST_F(VLArrayTest, RemovalsAndRearrangementsGiveTheDocumentedOrders) {
    auto made = items(5);
    auto fill = [&](int n) {
        auto array = RefPtr<VLArray>::make();
        for (int i = 0; i < n; ++i)
            array->addObject(made[i].get());
        return array;
    };
    auto a = fill(3);
    a->fastRemoveObjectAtIndex(0);
    EXPECT_EQ(values(*a), "21") << "the last object fills the hole";

    auto b = fill(3);
    b->removeObjectAtIndex(0);
    EXPECT_EQ(values(*b), "12");

    auto c = fill(5);
    c->reverseObjects();
    EXPECT_EQ(values(*c), "43210") << "the middle one stays";

    auto d = fill(4);
    d->exchangeObject(made[0].get(), made[3].get());
    d->insertObject(made[4].get(), 2);
    EXPECT_EQ(values(*d), "31420");
    d->removeObjectsInArray(d.get());
    EXPECT_EQ(d->count(), 0u) << "an array can remove its own objects";
}

TEST_F(VLArrayTest, ReplaceKeepsTheCountAndReleasesTheReplacedObjectOnce) {
    auto array = RefPtr<VLArray>::make();
    auto made = items(3);
    array->addObject(made[0].get());
    array->addObject(made[1].get());
    EXPECT_EQ(made[1]->retainCount(), 2u);
    array->replaceObjectAtIndex(1, made[2].get());
    EXPECT_EQ(array->count(), 2u);
    EXPECT_EQ(made[1]->retainCount(), 1u);
    EXPECT_EQ(made[2]->retainCount(), 2u);
    EXPECT_EQ(values(*array), "02");
}

TEST_F(VLArrayTest, AbsentObjectsAndEmptyArraysAnswerNotFoundAndNull) {
    auto array = RefPtr<VLArray>::make();
    auto made = items(1);
    EXPECT_EQ(array->indexOfObject(made[0].get()), 0x7fffffffu);
    EXPECT_EQ(array->lastObject(), nullptr);
    EXPECT_EQ(array->randomObject(), nullptr);
}

TEST_F(VLArrayTest, IndexesPastTheEndChangeNothing) {
    auto array = RefPtr<VLArray>::make();
    auto made = items(2);
    array->addObject(made[0].get());
    EXPECT_EQ(array->objectAtIndex(1), nullptr);
    array->removeObjectAtIndex(1);
    array->fastRemoveObjectAtIndex(7);
    array->insertObject(made[1].get(), 2);
    array->replaceObjectAtIndex(1, made[1].get());
    array->exchangeObjectAtIndex(0, 3);
    array->removeAllObjects();
    array->removeLastObject();
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(made[1]->retainCount(), 1u);
}

TEST_F(VLArrayTest, EqualArraysNeedTheSameCount) {
    auto made = items(2);
    auto empty = RefPtr<VLArray>::make();
    auto one = RefPtr<VLArray>::make();
    auto two = RefPtr<VLArray>::make();
    one->addObject(made[0].get());
    two->addObject(made[0].get());
    two->addObject(made[1].get());
    EXPECT_FALSE(empty->isEqualToArray(one.get())) << "an empty array is not equal to a non-empty one";
    EXPECT_FALSE(one->isEqualToArray(two.get())) << "a shorter array is not equal to a longer one";
    EXPECT_FALSE(two->isEqualToArray(one.get())) << "and comparing the other way reads nothing past the end";
    EXPECT_TRUE(two->isEqualToArray(two->copy().get()));
    auto byValue = [](Ref* x, Ref* y) {
        return static_cast<Item*>(x)->value == static_cast<Item*>(y)->value;
    };
    auto other = RefPtr<Item>::make(0);
    auto sameValue = RefPtr<VLArray>::make();
    sameValue->addObject(other.get());
    EXPECT_FALSE(one->isEqualToArray(sameValue.get()));
    EXPECT_TRUE(one->isEqualToArray(sameValue.get(), byValue));
}

TEST_F(VLArrayTest, SortsOrderByTheComparator) {
    std::vector<RefPtr<Item>> made;
    for (int value : {5, 3, 9, 1, 7, 3, 8})
        made.push_back(RefPtr<Item>::make(value));
    auto ascending = [](Ref* x, Ref* y) {
        const int a = static_cast<Item*>(x)->value, b = static_cast<Item*>(y)->value;
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    using Sort = void (VLArray::*)(const VLArray::Comparator&);
    for (Sort sort : {&VLArray::insertionSort, &VLArray::insertionSortUsingCFuncComparator,
                      &VLArray::qsortUsingCFuncComparator, &VLArray::mergesortLUsingCFuncComparator,
                      &VLArray::sortUsingFunction, &VLArray::sortUsingSelector}) {
        auto array = RefPtr<VLArray>::make();
        for (const auto& item : made)
            array->addObject(item.get());
        ((*array).*sort)(ascending);
        EXPECT_EQ(values(*array), "1335789");
    }
}

TEST_F(VLArrayTest, CopiesAreShallowAndRetainTheSameObjects) {
    auto made = items(2);
    auto array = RefPtr<VLArray>::make();
    array->addObject(made[0].get());
    array->addObject(made[1].get());
    RefPtr<VLArray> copy = array->copy();
    EXPECT_EQ(copy->objectAtIndex(1), made[1].get());
    EXPECT_EQ(made[1]->retainCount(), 3u);
    VLArray* fromList = VLArray::arrayWithNSArray(array->getNSArray());
    EXPECT_TRUE(fromList->isEqualToArray(array.get()));
}

TEST_F(VLArrayTest, DescriptionShowsEachElementsOwnDescription) {
    class Named : public Ref {
    public:
        std::string description() const override { return "<named>"; }
    };
    auto array = RefPtr<VLArray>::make();
    const auto named = RefPtr<Named>::make();
    const auto plain = RefPtr<Item>::make();
    array->addObject(named.get());
    array->addObject(plain.get());
    EXPECT_EQ(array->description(),
              vlDescribe(array.get()) + " = ( <named>, " + vlDescribe(plain.get()) + ", )");
}

TEST_F(VLArrayTest, ArchivesRoundTripWithSharedObjectsKept) {
    VLArray::registerForCoding();
    platform::CoderRegistry::add<Item>("VLArrayTest.Item");
    auto made = items(2);
    auto array = RefPtr<VLArray>::make();
    array->addObject(made[1].get());
    array->addObject(made[0].get());
    array->addObject(made[1].get());
    {
        const std::optional<platform::PropertyValue::Data> bytes =
            platform::KeyedArchiver::archive(array.get());
        ASSERT_TRUE(bytes);
        RefPtr<VLArray> back = platform::KeyedUnarchiver::unarchiveObject<VLArray>(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(values(*back), "101");
        EXPECT_EQ(back->objectAtIndex(0), back->objectAtIndex(2)) << "one object referenced twice stays one";
        EXPECT_NE(back->objectAtIndex(0), made[1].get());

        const auto empty = platform::KeyedArchiver::archive(RefPtr<VLArray>::make().get());
        ASSERT_TRUE(empty);
        RefPtr<VLArray> emptyBack = platform::KeyedUnarchiver::unarchiveObject<VLArray>(*empty);
        ASSERT_TRUE(emptyBack);
        EXPECT_EQ(emptyBack->count(), 0u);
    }
    platform::CoderRegistry::remove("VLArrayTest.Item");
    platform::CoderRegistry::remove(VLArray::CodingClassName);
}

} // namespace
