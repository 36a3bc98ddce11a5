/*
 * Sends real HTTP requests to a server on the loopback interface, then checks the XML reply parser
 * on literal texts. A request test scripts the server's reply, calls run(), and looks at the
 * finished request or at what the server recorded. The completion arrives through the main queue,
 * which nothing else empties here, so run() drains it while it waits. The parser tests need
 * neither server nor queue.
 */
#include "sharing/core/SHRRequest.h"

#include "MainQueueWait.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "sharing/core/SHRXMLResponseParser.h"

#include <gtest/gtest.h>

namespace {

using platform::LoopbackHttpServer;
using platform::PropertyValue;

// Views the text without copying it, so the text has to outlive the span and whatever keeps the
// span.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class SHRRequestTest : public ::testing::Test {
protected:
    // Starts the request and drains the main queue until it has finished.
    SHRRequest* run(std::optional<std::string> params, std::string method) {
        // Cleared first, or the wait below would end at once on the previous request's result.
        finished = nullptr;
        // The fixture's reference keeps the request usable after run() returns. The next run()
        // replaces it, so a pointer from an earlier call should not be used after that.
        request = RefPtr<SHRRequest>::make(
            server.url("/shorten"), std::move(params), [this](SHRRequest* r) { finished = r; },
            std::move(method), true);
        drainMainQueueUntil([this] { return finished != nullptr; });
        // Still null if the completion has not run, which is why callers test it first.
        return finished;
    }

    // Declared before the request and so destroyed after it: the server outlives the fixture's
    // hold on its client.
    LoopbackHttpServer server;
    RefPtr<SHRRequest> request;
    SHRRequest* finished = nullptr;
};

TEST_F(SHRRequestTest, SuccessIsA200OrA201) {
    // 204 is a success in HTTP, but here it counts as a failure like 401.
    const std::pair<int, bool> cases[] = {{200, true}, {201, true}, {204, false}, {401, false}};
    for (const auto& [status, success] : cases) {
        server.script({status, "short"});
        SHRRequest* done = run("longUrl=x", "POST");
        ASSERT_NE(done, nullptr) << status;
        EXPECT_EQ(done->statusCode(), status);
        EXPECT_EQ(done->success(), success) << status;
    }
    // The last case was the 401, so this body belongs to a failed request.
    EXPECT_EQ(finished->getResult(), "short") << "the body of a failure too";
    server.script(LoopbackHttpServer::Reply::hangUp());
    ASSERT_NE(run(std::nullopt, "GET"), nullptr) << "a failed transfer finishes too";
    EXPECT_FALSE(finished->success());
}

TEST_F(SHRRequestTest, ParametersAreTheBodyAndNoneMakeAGet) {
    server.script({200, "done"});
    ASSERT_NE(run("a=1&b=2", "POST"), nullptr);
    server.script({200, "done"});
    ASSERT_NE(run(std::nullopt, "POST"), nullptr);
    const std::vector<LoopbackHttpServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "a=1&b=2");
    EXPECT_EQ(seen[1].method, "GET") << "no parameters, whatever the method says";
    EXPECT_EQ(seen[1].body, "");
    EXPECT_EQ(finished->getResult(), "done");
    // Looks for a part of the text that stops before the port, which can differ from run to run.
    EXPECT_NE(finished->description().find("method: GET\nurl: http://127.0.0.1:"), std::string::npos);
}

TEST(SHRXMLResponseParserTest, OneElementsValueIsLookedUp) {
    EXPECT_EQ(SHRXMLResponseParser::getValueForElement("code", bytes("<hash><code>401</code></hash>")),
              PropertyValue("401"));
    // The parser gets a view of a string literal, which lives for the whole program, so parse()
    // can read it later.
    SHRXMLResponseParser parser(
        bytes("<hash><error>Bad  </error><errors><error>x</error></errors><request a=\"1\"/> "
              "<status>  over capacity </status></hash>"));
    ASSERT_TRUE(parser.parse());
    // The reply is flat: "status" is found directly, though in the text it sits inside "hash".
    const PropertyValue reply(parser.parsedResponse());
    EXPECT_EQ(reply["error"], PropertyValue(PropertyValue::Dictionary{})) << "its text is not stored";
    EXPECT_EQ(reply["request"], PropertyValue(PropertyValue::Dictionary{{"a", "1"}}));
    EXPECT_EQ(reply["status"], PropertyValue("over capacity")) << "trimmed of spaces";
    // The end tag of "status" does not clear the collected text, so the end of "hash" stores the
    // same words again.
    EXPECT_EQ(reply["hash"], PropertyValue("over capacity")) << "the text since the last start tag";
    EXPECT_EQ(SHRXMLResponseParser::getValueForElement("a", bytes("<r a=\"7\"/>")), PropertyValue("7"))
        << "attributes are searched too";
    EXPECT_TRUE(SHRXMLResponseParser::getValueForElement("none", bytes("<r/>")).isNull());
}

TEST(SHRXMLResponseParserTest, BadRepliesAnswerNothing) {
    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep += "<e>";
    deep += "<code>1</code>";
    // An unclosed root, an empty reply, bytes that are no UTF-8, and two document types with
    // entities. Were the inner entity expanded, the fourth would answer "401"; the fifth would
    // bring in a local file's content.
    const char* bad[] = {
        "<hash><code>401</code>",
        "",
        "\xFF\xFE<x/>",
        "<!DOCTYPE r [<!ENTITY a \"401\">]><r><code>&a;</code></r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><code>&x;</code></r>",
    };
    for (const char* reply : bad)
        EXPECT_TRUE(SHRXMLResponseParser::getValueForElement("code", bytes(reply)).isNull()) << reply;
    EXPECT_TRUE(SHRXMLResponseParser::getValueForElement("code", bytes(deep)).isNull()) << "too deep";
    // 63 wrappers and "code" itself make 64 levels, which are still read; the text above opens 66.
    std::string fine;
    for (int i = 0; i < 63; ++i)
        fine += "<e>";
    fine += "<code>1</code>";
    for (int i = 0; i < 63; ++i)
        fine += "</e>";
    EXPECT_EQ(SHRXMLResponseParser::getValueForElement("code", bytes(fine)), PropertyValue("1"));
}

} // namespace
