/*
 * Archives object graphs to bytes and reads them back, using small classes whose encodeWithCoder
 * and initWithCoder are registered by name in the CoderRegistry. The archiver calls the first to
 * store fields under string keys, and the unarchiver finds the class by its stored name and calls
 * the second to rebuild the object. The registry is shared by all the tests, so a test that
 * changes it relies on SetUp registering the common classes again. The rest covers cycles, content
 * that cannot be stored, damaged bytes and text that is not UTF-8.
 */
#include "platform/core/KeyedArchiver.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::PropertyValue;

// A record with every kind of field, and links to other records.
class Record : public Ref {
public:
    bool flag = false;
    std::int64_t count = 0;
    float time = 0;
    double precise = 0;
    std::string name;
    PropertyValue::Data blob;
    RefPtr<Record> next;
    PropertyValue extra; // nested arrays and dictionaries, possibly with records inside

    // The keys here must match those in initWithCoder letter for letter. A key that is missing or
    // holds another type is no error on reading but comes back as zero, empty or null, so a
    // mismatch would lose the field silently.
    void encodeWithCoder(KeyedArchiver& coder) const {
        coder.encodeBool("flag", flag);
        coder.encodeInt("count", count);
        coder.encodeFloat("time", time);
        coder.encodeDouble("precise", precise);
        coder.encodeString("name", name);
        coder.encodeData("blob", blob);
        // The link may be null, as it is for the last record of a chain, and then reads back as
        // null.
        coder.encodeObject("next", next.get());
        coder.encode("extra", extra);
    }
    static Record* initWithCoder(KeyedUnarchiver& coder) {
        Record* r = newAutoreleased<Record>();
        r->flag = coder.decodeBool("flag");
        r->count = coder.decodeInt("count");
        r->time = coder.decodeFloat("time");
        r->precise = coder.decodeDouble("precise");
        r->name = coder.decodeString("name");
        r->blob = coder.decodeData("blob");
        // Decoding a link can build the other record at once, while this one is still unfinished;
        // the cycle test depends on what happens then.
        r->next = coder.decodeObject<Record>("next");
        r->extra = coder.decode("extra");
        return r;
    }
};

// The engine's array: its elements under "nsarray".
class ObjectArray : public Ref {
public:
    std::vector<RefPtr<Ref>> items;
    void encodeWithCoder(KeyedArchiver& coder) const {
        PropertyValue::Array list;
        for (const auto& item : items)
            list.emplace_back(item);
        coder.encode("nsarray", std::move(list));
    }
    // Elements that do not come back as objects are skipped, so the array can be shorter than the
    // stored list and later elements move up.
    static RefPtr<ObjectArray> initWithCoder(KeyedUnarchiver& coder) {
        auto array = RefPtr<ObjectArray>::make();
        // The decoded value is kept in a local because the list pointer below points into it.
        const PropertyValue decoded = coder.decode("nsarray");
        if (const auto* list = decoded.array())
            for (const auto& item : *list)
                if (item.object())
                    array->items.emplace_back(item.object());
        return array;
    }
};

// It has no coder methods and is never registered, so an archive that reaches one has to fail.
class Unregistered : public Ref {};

// A record with a value under the empty key, and one under a reserved key.
class OddKeys : public Ref {
public:
    bool reserved = false;
    void encodeWithCoder(KeyedArchiver& coder) const {
        coder.encodeBool("", true);
        if (reserved)
            coder.encodeBool("$class", true);
    }
    // A null result means the value under the empty key was not read as true, so getting an object
    // back proves that the key was stored and found.
    static OddKeys* initWithCoder(KeyedUnarchiver& coder) {
        return coder.decodeBool("") ? newAutoreleased<OddKeys>() : nullptr;
    }
};

// Registers the classes before each test and compares the number of live Ref objects before and
// after it, so an object kept alive by a cycle or an extra reference fails the test that made it.
// The count is compared in TearDown, when _pool still exists, since a fixture's members are
// destroyed later.
class KeyedArchiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::CoderRegistry::add<Record>("Record");
        platform::CoderRegistry::add<ObjectArray>("VLArray");
        _live = Ref::liveObjectCount();
    }
    void TearDown() override { EXPECT_EQ(Ref::liveObjectCount(), _live) << "objects leaked"; }
    AutoreleasePool _pool;
    long _live = 0;
};

// A failure is reported here with its message, but the test goes on with empty bytes, so callers
// still check what they read back.
PropertyValue::Data archive(const PropertyValue& root) {
    std::string error;
    auto bytes = KeyedArchiver::archive(root, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(PropertyValue::Data());
}

TEST_F(KeyedArchiverTest, NestedRecordsAndValuesRoundTrip) {
    auto leaf = RefPtr<Record>::make();
    leaf->name = "leaf";
    auto root = RefPtr<Record>::make();
    root->flag = true;
    // The smallest 64-bit integer would not survive a detour through a double or a negation, and
    // -1e-300 would turn into zero as a float. 41.25 is exact in binary, so it can be compared
    // with plain equality.
    root->count = std::numeric_limits<std::int64_t>::min();
    root->time = 41.25f;
    root->precise = -1e-300;
    root->name = "Best lap 1 \xE2\x80\x94 Storm Peak";
    root->blob = {0, 1, 2, 255};
    root->next = leaf;
    // Dictionaries of dictionaries of records, as the best-times table keeps them.
    root->extra = PropertyValue::Dictionary{
        {"dicdic",
         PropertyValue::Dictionary{{"t4", PropertyValue::Dictionary{{"c1", PropertyValue(leaf.get())}}}}},
        {"list", PropertyValue::Array{1, "two", PropertyValue::Data{3}, PropertyValue(), 2.5}},
        {"$plain keys may start with a dollar", true}};

    RefPtr<Record> back = KeyedUnarchiver::unarchiveObject<Record>(archive(PropertyValue(root.get())));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->count, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(back->time, 41.25f);
    EXPECT_EQ(back->precise, -1e-300);
    EXPECT_EQ(back->name, root->name);
    EXPECT_EQ(back->blob, root->blob);
    ASSERT_TRUE(back->next);
    EXPECT_EQ(back->next->name, "leaf");
    // The leaf is reachable both through next and through the nested dictionaries. Comparing
    // addresses, not contents, shows that sharing is kept.
    Record* nestedLeaf = back->extra["dicdic"]["t4"]["c1"].objectAs<Record>();
    EXPECT_EQ(nestedLeaf, back->next.get()) << "one object referenced twice comes back as one object";
    EXPECT_EQ(back->extra["list"],
              (PropertyValue::Array{1, "two", PropertyValue::Data{3}, PropertyValue(), 2.5}));
    EXPECT_TRUE(back->extra["$plain keys may start with a dollar"].toBool());
}

// The empty key stores a value like any other key; a key of the archive's own, starting with '$', does not.
TEST_F(KeyedArchiverTest, TheEmptyKeyIsAKeyAndDollarKeysAreRefused) {
    platform::CoderRegistry::add<OddKeys>("OddKeys");
    auto plain = RefPtr<OddKeys>::make();
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject<OddKeys>(archive(PropertyValue(plain.get()))));
    auto reserved = RefPtr<OddKeys>::make();
    reserved->reserved = true;
    EXPECT_FALSE(KeyedArchiver::archive(PropertyValue(reserved.get())));
    // SetUp does not know this class, so the test takes it out of the shared registry itself.
    platform::CoderRegistry::remove("OddKeys");
}

TEST_F(KeyedArchiverTest, ArraysOfObjectsUnderNsarray) {
    auto array = RefPtr<ObjectArray>::make();
    for (int i = 0; i < 3; ++i) {
        auto r = RefPtr<Record>::make();
        // Each record carries its index, so finding 2 in the last place shows that the order is
        // kept.
        r->count = i;
        array->items.emplace_back(r);
    }
    auto back = KeyedUnarchiver::unarchiveObject<ObjectArray>(archive(PropertyValue(array.get())));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 3u);
    EXPECT_EQ(dynamic_cast<Record*>(back->items[2].get())->count, 2);
}

TEST_F(KeyedArchiverTest, CyclesAreStoredAndReadWithoutLooping) {
    auto a = RefPtr<Record>::make();
    auto b = RefPtr<Record>::make();
    a->next = b;
    b->next = a;
    const PropertyValue::Data bytes = archive(PropertyValue(a.get()));
    b->next.reset(); // break the cycle so the test's objects can die
    // Reading a builds b through next, and b then asks for a, whose initWithCoder has not returned
    // yet. That inner link is left null, so the graph comes back as a chain of two and the cycle
    // is not restored.
    auto back = KeyedUnarchiver::unarchiveObject<Record>(bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->next);
    EXPECT_FALSE(back->next->next) << "the reference back to an object still being built reads as nil";
}

TEST_F(KeyedArchiverTest, UnarchivableContentFailsInsteadOfLosingData) {
    auto record = RefPtr<Record>::make();
    record->next = RefPtr<Record>::make();
    // The object without a coder sits inside an array inside a field, so one bad value deep down
    // must fail the whole archive and not just vanish from it.
    record->extra = PropertyValue::Array{PropertyValue(RefPtr<Unregistered>::make())};
    std::string error;
    EXPECT_FALSE(KeyedArchiver::archive(PropertyValue(record.get()), &error));
    EXPECT_NE(error.find("no coder"), std::string::npos) << error;
    // These two bytes are an overlong form of the zero character, which UTF-8 forbids although its
    // bit pattern could be decoded.
    EXPECT_FALSE(KeyedArchiver::archive(PropertyValue(std::string("\xC0\x80")), &error)) << "not UTF-8";
}

TEST_F(KeyedArchiverTest, UnknownClassesMissingKeysAndWrongTypesReadAsNothing) {
    auto record = RefPtr<Record>::make();
    record->name = "x";
    record->next = RefPtr<Record>::make();
    // The bytes are made while the usual coder is registered; only the reading side changes below.
    PropertyValue::Data bytes = archive(PropertyValue(record.get()));

    // Readers that expect other things of the same archive.
    platform::CoderRegistry::add("Record", typeid(Record), {}, [](KeyedUnarchiver& coder) -> RefPtr<Ref> {
        // None of these mismatches stops the reading: each gives the empty value of the type asked
        // for, and the reader still returns its record.
        EXPECT_EQ(coder.decodeInt("name"), 0) << "a string read as a number";
        EXPECT_EQ(coder.decodeString("count"), "") << "a number read as a string";
        EXPECT_FALSE(coder.decodeObject("name")) << "a string read as an object";
        EXPECT_EQ(coder.decodeDouble("absent"), 0.0);
        EXPECT_FALSE(coder.containsKey("absent"));
        EXPECT_TRUE(coder.decodeData("absent").empty());
        EXPECT_FALSE(coder.decodeObject<ObjectArray>("next")) << "a record is not an array";
        return RefPtr<Record>::make();
    });
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObject<Record>(bytes));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObject<ObjectArray>(bytes)) << "root of another class";

    // The next test is not affected, because SetUp registers the class again.
    platform::CoderRegistry::remove("Record");
    EXPECT_TRUE(KeyedUnarchiver::unarchive(bytes).isNull()) << "an unknown class reads as nil";
}

TEST_F(KeyedArchiverTest, DamagedArchivesGiveNothing) {
    const PropertyValue::Data good = archive(PropertyValue::Dictionary{{"a", 1}});
    const auto plist = [](const PropertyValue& v) { return *v.toBinaryPlist(); };
    // The first three are not complete property lists: no bytes, a bare header and half of a good
    // archive. The last three are well-formed property lists without a usable object table: no
    // archive keys at all, no $objects, and a number in its place.
    const std::vector<PropertyValue::Data> damaged = {
        {},
        {'b', 'p', 'l', 'i', 's', 't', '0', '0'},
        PropertyValue::Data(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        plist(PropertyValue::Dictionary{{"a", 1}}), // a property list, not an archive
        plist(PropertyValue::Dictionary{{"$archiver", "Wakeloop"}, {"$top", 1}}),
        plist(PropertyValue::Dictionary{{"$archiver", "Wakeloop"}, {"$objects", 3}, {"$top", 1}}),
    };
    for (const auto& bytes : damaged) {
        std::string error;
        EXPECT_TRUE(KeyedUnarchiver::unarchive(bytes, &error).isNull());
        EXPECT_FALSE(error.empty());
    }
}

// An archive with Latin-1 text in a record and in a dictionary key reads with U+FFFD, logged with the name
// its reader gives it, and archives again: a record read once never stops the saves after it.
TEST_F(KeyedArchiverTest, TextThatIsNotUtf8ReadsAsReplacementAndArchivesAgain) {
    // The text is plain ASCII at first so that the archiver accepts it; its X is only a place to
    // patch in the bytes afterwards.
    auto record = RefPtr<Record>::make();
    record->name = "cafX";
    record->extra = PropertyValue::Dictionary{{"cafX", 1}};
    const PropertyValue::Data good = archive(PropertyValue(record.get()));
    std::string bytes(good.begin(), good.end());
    // One byte replaces one byte, so the lengths and offsets inside the archive stay valid. 0xE9
    // starts a three-byte sequence in UTF-8 and nothing fitting follows it. Each pass destroys the
    // match it found, so the loop ends however many copies of the text there are.
    for (std::size_t at; (at = bytes.find("cafX")) != std::string::npos;)
        bytes[at + 3] = '\xE9';
    const std::string mended = "caf\xEF\xBF\xBD";

    ::testing::internal::CaptureStderr();
    const PropertyValue root = KeyedUnarchiver::unarchive(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), nullptr,
        "the best times");
    // The capture is closed before the first ASSERT, which could otherwise leave the test with
    // stderr still redirected.
    const std::string log = ::testing::internal::GetCapturedStderr();
    const Record* back = root.objectAs<Record>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, mended);
    EXPECT_EQ(back->extra, (PropertyValue::Dictionary{{mended, 1}}));
    EXPECT_NE(log.find("the best times: "), std::string::npos) << log;
    EXPECT_NE(log.find("U+FFFD"), std::string::npos) << log;
    EXPECT_TRUE(KeyedArchiver::archive(root));
}

} // namespace
