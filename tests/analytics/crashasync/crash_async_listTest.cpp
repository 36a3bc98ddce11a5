#include "analytics/crashasync/crash_async_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> values(const crash_async_list<int>& list) {
    std::vector<int> result;
    list.beginReading();
    for (auto item = list.first(); item; item = list.next(item))
        result.push_back(item->value);
    list.endReading();
    return result;
}

} // namespace

TEST(crash_async_listTest, WritersKeepTheOrderAndAReaderKeepsItsNode) {
    crash_async_list<int> list;
    list.append(2);
    list.append(3);
    list.prepend(1);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values(list));

    // A reader standing on a node that is removed meanwhile still reads it and walks on into the list.
    list.beginReading();
    auto standing = list.next(list.first());
    EXPECT_TRUE(list.remove([](int value) { return value == 2; }));
    EXPECT_EQ(2, standing->value);
    ASSERT_NE(nullptr, list.next(standing));
    EXPECT_EQ(3, list.next(standing)->value);
    list.endReading();

    EXPECT_EQ((std::vector<int>{1, 3}), values(list));
    EXPECT_FALSE(list.remove([](int value) { return value == 2; }));
    // The removed node is reused: no allocation for the next append.
    list.append(4);
    EXPECT_EQ(standing, list.next(list.next(list.first())));
    EXPECT_EQ((std::vector<int>{1, 3, 4}), values(list));

    list.clear();
    EXPECT_EQ(0u, list.count());
    list.prepend(5);
    EXPECT_EQ((std::vector<int>{5}), values(list));
    EXPECT_EQ(0, list.readerCount());
}
