/*
 * Covers the shop's product data on two levels. Catalogue dictionaries are parsed directly, where
 * a single bad entry must refuse the whole catalogue with a telling reason. Product requests then
 * read a catalogue from a path and answer through handlers, but only once the main queue is
 * drained. The request tests share a fixture that starts a request, drains the queue and reports
 * which handler ran.
 */
#include "platform/core/ProductCatalogue.h"
#include "TempDir.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ProductsRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using platform::ProductCatalogue;
using platform::PropertyValue;

// The price is a PropertyValue rather than a number so that a case can pass a wrong type, such as
// the text "0.99".
PropertyValue::Dictionary product(const char* id, const char* title, PropertyValue price) {
    return {{"productIdentifier", id},
            {"localizedTitle", title},
            {"localizedDescription", "a box"},
            {"price", std::move(price)}};
}

PropertyValue::Dictionary catalogue(PropertyValue::Array products) {
    return {{"locale", "en_US"}, {"products", std::move(products)}};
}

TEST(ProductCatalogueTest, TheBundleSellsTheFourConsumables) {
    std::string error;
    const auto products = ProductCatalogue::load(ProductCatalogue::defaultPath(), &error);
    ASSERT_TRUE(products) << error;
    std::vector<std::string> ids;
    for (const auto& p : *products) {
        ids.push_back(p->productIdentifier());
        EXPECT_FALSE(p->localizedTitle().empty());
        EXPECT_GT(p->price(), 0);
        EXPECT_EQ(p->priceLocale(), "en_US");
    }
    EXPECT_EQ(ids,
              (std::vector<std::string>{"LargeToolbox", "LargeTreasure", "SmallToolBox", "SmallTreasure"}));
}

TEST(ProductCatalogueTest, MalformedCataloguesAreRefusedWhole) {
    PropertyValue::Dictionary noLocale = catalogue({product("A", "a", 1.0)});
    noLocale.erase("locale");
    PropertyValue::Dictionary ownLocale = catalogue({product("A", "a", 1.0)});
    // The price locale is optional, as the other products here do without it, but one of the wrong
    // type, here the integer 5, must still refuse the catalogue.
    ownLocale["products"] = PropertyValue::Array{[] {
        auto p = product("A", "a", 1.0);
        p["priceLocale"] = 5;
        return p;
    }()};
    // Each case pairs a catalogue with a fragment its error must contain. The empty dictionary
    // lacks both keys and must be reported for its locale, so the locale is judged before the
    // products.
    const std::pair<PropertyValue::Dictionary, const char*> cases[] = {
        {{}, "locale"},
        {noLocale, "locale"},
        {{{"locale", "en_US"}, {"products", "many"}}, "products"},
        {catalogue({"not a product"}), "not a dictionary"},
        {catalogue({product("", "a", 1.0)}), "productIdentifier"},
        {catalogue({product("A", "a", "0.99")}), "price"},
        {catalogue({product("A", "a", -1.0)}), "no price"},
        {catalogue({product("A", "a", std::nan(""))}), "no price"},
        {catalogue({product("A", "a", 1.0), product("A", "b", 2)}), "twice"},
        {ownLocale, "priceLocale"},
    };
    for (const auto& [content, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ProductCatalogue::parse(content, &error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    EXPECT_TRUE(ProductCatalogue::parse(catalogue({}), nullptr)) << "an empty shop is still a catalogue";
}

class ProductsRequestTest : public ::testing::Test {
protected:
    // The variable belongs to the whole process, so an offline setting left behind would make
    // later requests in the same run fail.
    void TearDown() override { unsetenv("WAKELOOP_STORE"); }

    // Starts a request for the identifiers and answers it; "response" or "failure" and what came.
    std::string ask(std::set<std::string> ids, const std::string& path,
                    platform::ProductsResponse* out = nullptr) {
        // The handlers hold references to this local and to the caller's out, so the drain below
        // has to deliver the answer before the function returns.
        std::string journal;
        auto request = RefPtr<platform::ProductsRequest>::make(std::move(ids), path);
        request->setResponseHandler([&](platform::ProductsRequest&, const platform::ProductsResponse& r) {
            journal = "response";
            if (out)
                *out = r;
        });
        request->setFailureHandler(
            [&](platform::ProductsRequest&, const std::string&) { journal = "failure"; });
        request->start();
        EXPECT_EQ(journal, "") << "the answer comes on the main queue";
        platform::DispatchQueue::main().drain();
        // Still empty if neither handler ran, which matches neither expected word and so fails the
        // caller's check.
        return journal;
    }
    TempDir dir;
};

TEST_F(ProductsRequestTest, AnswersWithTheProductsAskedForInCatalogueOrder) {
    platform::ProductsResponse response;
    EXPECT_EQ(ask({"SmallTreasure", "LargeToolbox", "Nonsense"}, ProductCatalogue::defaultPath(), &response),
              "response");
    ASSERT_EQ(response.products.size(), 2u);
    EXPECT_EQ(response.products[0]->productIdentifier(), "LargeToolbox");
    EXPECT_EQ(response.products[1]->productIdentifier(), "SmallTreasure");
    // An unknown identifier does not fail the request: the known products are delivered and the
    // unknown one is listed beside them.
    EXPECT_EQ(response.invalidProductIdentifiers, std::vector<std::string>{"Nonsense"});
}

TEST_F(ProductsRequestTest, OfflineMissingOrMalformedCataloguesFail) {
    const std::string garbage = dir.path("garbage.plist");
    ASSERT_TRUE(platform::AtomicFile::write(garbage, std::string("<plist><dict><key>x")));
    EXPECT_EQ(ask({"SmallTreasure"}, dir.path("missing.plist")), "failure");
    EXPECT_EQ(ask({"SmallTreasure"}, garbage), "failure");
    // The path below is the bundled catalogue that loads elsewhere in these tests, so the failure
    // can only come from this setting.
    setenv("WAKELOOP_STORE", "offline", 1);
    EXPECT_EQ(ask({"SmallTreasure"}, ProductCatalogue::defaultPath()), "failure");
}

TEST_F(ProductsRequestTest, ACancelledRequestNeverAnswers) {
    bool answered = false;
    auto request = RefPtr<platform::ProductsRequest>::make(std::set<std::string>{"SmallTreasure"});
    request->setResponseHandler([&](auto&, auto&) { answered = true; });
    request->start();
    // By now the answer is already queued, so cancelling has to silence it at delivery, not merely
    // prevent it from being queued.
    request->cancel();
    request.reset(); // the queued answer keeps the request alive
    platform::DispatchQueue::main().drain();
    EXPECT_FALSE(answered);
}

} // namespace
