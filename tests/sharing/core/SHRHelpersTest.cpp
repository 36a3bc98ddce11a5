/*
 * Checks the small helpers of the sharing core against literal expected values: keychain
 * passwords, HTML entities, localized and URL-escaped text, an MD5 digest and null replacement.
 * The two keychain tests work on stored entries and delete what they saved at their end, so
 * nothing stays for a later test. The entity tests loop over pairs of input and expected output,
 * which makes a new case one more row.
 */
#include "sharing/core/SHRHelpers.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Keychain.h"
#include "sharing/core/SHRHtmlEntities.h"
#include "sharing/core/ZRKeychain.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using platform::PropertyValue;

TEST(ZRKeychainTest, PasswordsNeedEveryArgument) {
    SHRError error;
    EXPECT_TRUE(ZRKeychain::setPassword("tok", "SHR_AUTH_SHRTwitter", "accessKey", &error));
    EXPECT_FALSE(ZRKeychain::setPassword(std::nullopt, "SHR_AUTH_SHRTwitter", "accessKey", &error));
    EXPECT_EQ(error.code, ZRKeychain::kMissingArgument);
    EXPECT_FALSE(ZRKeychain::setPassword("x", "", "accessKey", &error));
    // Written as a number, so the value a caller sees is fixed here and not just the constant's
    // name.
    EXPECT_EQ(error.code, -1001);
    EXPECT_FALSE(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "", &error));
    EXPECT_EQ(error.code, -1001);
    EXPECT_EQ(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "accessKey"), "tok") << "nothing changed";
    EXPECT_FALSE(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "other", &error));
    EXPECT_EQ(error.code, static_cast<int>(platform::Keychain::Status::ItemNotFound));

    const auto accounts = ZRKeychain::accountsForService("SHR_AUTH_SHRTwitter");
    ASSERT_TRUE(accounts);
    // One entry, because the refused calls above stored nothing.
    ASSERT_EQ(accounts->size(), 1u);
    EXPECT_EQ(PropertyValue((*accounts)[0])[ZRKeychain::kAccountAttribute], PropertyValue("accessKey"));
    EXPECT_TRUE(ZRKeychain::allAccounts());
    EXPECT_TRUE(ZRKeychain::deletePasswordForService("SHR_AUTH_SHRTwitter", "accessKey"));
    // With its last account deleted, the service gives an ItemNotFound error and not an empty
    // list.
    EXPECT_FALSE(ZRKeychain::accountsForService("SHR_AUTH_SHRTwitter", &error));
    EXPECT_EQ(error.code, static_cast<int>(platform::Keychain::Status::ItemNotFound));
}

// A change that cannot be written keeps the password that was there, where removing it first and adding
// the new one would have lost it.
TEST(ZRKeychainTest, AFailedWriteKeepsTheOldPassword) {
    ASSERT_TRUE(ZRKeychain::setPassword("old", "SHR_AUTH_SHRTwitter", "accessSecret"));
    const std::string path = platform::Keychain::shared().path();
    const std::string saved = path + ".saved";
    // The keychain's file is moved aside and a folder with a child takes its path, so the next
    // write has to fail.
    std::filesystem::rename(path, saved);
    std::filesystem::create_directories(path + "/inside"); // no write can replace a full folder
    SHRError error;
    EXPECT_FALSE(ZRKeychain::setPassword("new", "SHR_AUTH_SHRTwitter", "accessSecret", &error));
    EXPECT_EQ(error.code, static_cast<int>(platform::Keychain::Status::IOError));
    // Read while a folder still stands at the path, so "old" cannot have come from a file there.
    EXPECT_EQ(ZRKeychain::passwordForService("SHR_AUTH_SHRTwitter", "accessSecret"), "old");
    // The folder has to go first, as a file cannot be renamed over a folder; with the file back,
    // the delete below can be written.
    std::filesystem::remove_all(path);
    std::filesystem::rename(saved, path);
    EXPECT_TRUE(ZRKeychain::deletePasswordForService("SHR_AUTH_SHRTwitter", "accessSecret"));
}

TEST(SHRHtmlEntitiesTest, ReferencesAreReplacedOnlyWhenWhole) {
    // Replaced text is not scanned again, so "&amp;lt;" stops at "&lt;". Numbers count from 1 to
    // 65534 without surrogates: 65534 becomes U+FFFE, while 0, 65535, 0xD800 and 1234567 stay as
    // typed. In "&a&lt;" the broken "&a" stays and the whole reference after it is still replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"&lt;a&gt; &#65; &#x42;", "<a> A B"},
        {"&#0;", "&#0;"},
        {"&bogus;", "&bogus;"},
        {"plain text", "plain text"},
        {"&amp;lt;", "&lt;"},
        {"&eacute;t&eacute; &euro;&apos;", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC'"},
        {"&#65534; &#65535; &#xD800; &#X41;", "\xEF\xBF\xBE &#65535; &#xD800; A"},
        {"&#12a; &#x; &; &a&lt;", "&#12a; &#x; &; &a<"},
        {"&thetasym;&#1234567;", "\xCF\x91&#1234567;"},
        {"fish & chips;", "fish & chips;"},
    };
    for (const auto& [html, text] : cases)
        EXPECT_EQ(html_stringByUnescapingFromHTML(html), text) << html;
}

// A megabyte of "&" without a ";" (as any text handed over can be) is read once, not once for each "&";
// what it unescapes to is as for a short text.
TEST(SHRHtmlEntitiesTest, ALargeTextOfAmpersandsUnescapesAsAShortOne) {
    // n is 1,048,576. In the second case the last "&" joins "lt;" to make one "<", which leaves n
    // - 1 ampersands before it.
    const std::size_t n = std::size_t{1} << 20;
    const std::string amps(n, '&');
    std::string lts;
    // "&lt;" has four bytes, so n / 4 of them again make n bytes.
    for (std::size_t i = 0; i < n / 4; ++i)
        lts += "&lt;";
    const std::pair<std::string, std::string> cases[] = {
        {amps, amps},
        {amps + "lt;", std::string(n - 1, '&') + "<"},
        {"&" + std::string(n, 'x') + ";", "&" + std::string(n, 'x') + ";"},
        {amps + std::string(n, ';'), amps + std::string(n, ';')},
        {lts, std::string(n / 4, '<')},
    };
    for (const auto& [html, text] : cases) {
        const std::string out = html_stringByUnescapingFromHTML(html);
        EXPECT_EQ(out.size(), text.size());
        // Compared inside EXPECT_TRUE, so that a failure prints the first 16 bytes and the size,
        // not two texts of a megabyte.
        EXPECT_TRUE(out == text) << html.substr(0, 16) << "... of " << html.size() << " bytes";
    }
}

TEST(SHRHtmlEntitiesTest, EscapingUsesTheTablesEntities) {
    // Here the e with acute stays as UTF-8 while the euro sign becomes an entity; the ASCII
    // variant below replaces both.
    EXPECT_EQ(html_stringByEscapingForHTML("<a href='x'>\xC3\xA9 & \xE2\x82\xAC</a>"),
              "&lt;a href=&apos;x&apos;&gt;\xC3\xA9 &amp; &euro;&lt;/a&gt;");
    // Characters without a named entity become decimal code points: E4 B8 AD is U+4E2D, 20013, and
    // the four-byte F0 9F 9A A4 is U+1F6A4, one reference of 128676 and not two surrogates. The
    // stray FF is no UTF-8 and turns into U+FFFD, 65533.
    EXPECT_EQ(html_stringByEscapingForAsciiHTML("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x9A\xA4\xFF"),
              "&eacute;&euro;&#20013;&#128676;&#65533;");
    EXPECT_EQ(html_stringByEscapingForAsciiHTML(""), "");
    EXPECT_TRUE(
        std::is_sorted(kSHRAsciiHtmlEscapeMap.begin(), kSHRAsciiHtmlEscapeMap.end(),
                       [](const SHRHtmlEntity& a, const SHRHtmlEntity& b) { return a.unit < b.unit; }));
}

TEST(SHRHelpersTest, TextAndDataRoutines) {
    EXPECT_EQ(SHRLocalizedText("Share"), "Share") << "English is the key";
    EXPECT_EQ(SHRLocalizedFormat("Sent from %@ (%@%%)", {"Wakeloop", "100"}), "Sent from Wakeloop (100%)");
    // Reserved characters are escaped too, so the result fits as one query value but no longer
    // works as an address.
    EXPECT_EQ(SHREscapedURLString("https://x.org/a b?c=d~"), "https%3A%2F%2Fx.org%2Fa%20b%3Fc%3Dd~");
    EXPECT_EQ(SHREscapedURLString(""), "");
    const std::string abc = "abc";
    EXPECT_EQ(md5(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size())),
              "900150983cd24fb0d6963f7d28e17f72");
    PropertyValue::Dictionary d{{"a", nullptr},
                                {"inner", PropertyValue::Dictionary{{"b", nullptr}}},
                                {"list", PropertyValue::Array{nullptr}}};
    // Changes the dictionary in place and goes down into inner dictionaries, so both "a" and "b"
    // turn into empty texts.
    convertNSNullsToEmptyStrings(d);
    EXPECT_EQ(d["a"], PropertyValue(""));
    EXPECT_EQ(PropertyValue(d)["inner"]["b"], PropertyValue(""));
    EXPECT_TRUE(PropertyValue(d)["list"][0].isNull()) << "arrays are left as they are";
}

} // namespace
