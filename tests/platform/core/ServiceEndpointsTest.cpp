/*
 * Checks how a service's name becomes a base URL, from two sources: an environment variable and a
 * choice made with set(). The fixture empties both for each listed name before a test, so that
 * url() can answer only from what the test itself puts there. Where no usable URL is found, url()
 * gives nullopt; otherwise it gives the base, joined to the path if there is one. Both sources
 * belong to the whole process, so the teardown has to undo them for the tests that follow.
 */
#include "platform/core/ServiceEndpoints.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::ServiceEndpoints;

// Clears every service's variable and choice for the test, and gives back the environment's afterwards.
class ServiceEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& name : ServiceEndpoints::names()) {
            const std::string variable = ServiceEndpoints::variable(name);
            // Copied into a string before unsetenv, because the pointer from getenv need not stay
            // valid once the variable is removed.
            if (const char* value = std::getenv(variable.c_str()))
                _saved.emplace_back(variable, value);
            ::unsetenv(variable.c_str());
            ServiceEndpoints::set(name, std::nullopt);
        }
    }
    void TearDown() override {
        for (const std::string& name : ServiceEndpoints::names()) {
            ::unsetenv(ServiceEndpoints::variable(name).c_str());
            ServiceEndpoints::set(name, std::nullopt);
        }
        // Runs after the clearing above, so a variable that was unset before the test ends unset,
        // not empty.
        for (const auto& [variable, value] : _saved)
            ::setenv(variable.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> _saved;
};

TEST_F(ServiceEndpointsTest, NothingIsReachableUntilSomethingIsSet) {
    EXPECT_EQ(ServiceEndpoints::names(),
              (std::vector<std::string>{"analytics", "twitter", "imagehost", "shortener", "beta"}));
    for (const std::string& name : ServiceEndpoints::names()) {
        EXPECT_EQ(ServiceEndpoints::url(name), std::nullopt) << name;
        EXPECT_EQ(ServiceEndpoints::url(name, "/aas.do"), std::nullopt) << name;
    }
}

TEST_F(ServiceEndpointsTest, TheEnvironmentAndTestsSetBaseUrls) {
    EXPECT_EQ(ServiceEndpoints::variable(ServiceEndpoints::kImageHost), "WAKELOOP_IMAGEHOST_URL");
    ::setenv("WAKELOOP_ANALYTICS_URL", "http://127.0.0.1:8080/", 1);
    // The base loses its final slash, so the join puts exactly one slash before "aas.do" whether
    // or not the path brings its own.
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kAnalytics), "http://127.0.0.1:8080");
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kAnalytics, "/aas.do"), "http://127.0.0.1:8080/aas.do");
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kAnalytics, "aas.do"), "http://127.0.0.1:8080/aas.do");

    // The variable is still set here: a choice wins over it, and the base keeps its own path,
    // "/v1".
    ServiceEndpoints::set(ServiceEndpoints::kAnalytics, "https://analytics.example.net/v1");
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kAnalytics, "/aas.do"),
              "https://analytics.example.net/v1/aas.do");
    ServiceEndpoints::set(ServiceEndpoints::kAnalytics, std::nullopt);
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kAnalytics), "http://127.0.0.1:8080");
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kBeta), std::nullopt) << "one service set, not all";
}

TEST_F(ServiceEndpointsTest, AUrlTheTransportRuleRefusesCountsAsUnset) {
    // Credentials must not travel in the clear: plain http to another machine is no endpoint at all.
    ::setenv("WAKELOOP_TWITTER_URL", "http://api.twitter.example.com", 1);
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kTwitter), std::nullopt);
    // The variable was refused above; here a choice is, so neither source gets round the check.
    ServiceEndpoints::set(ServiceEndpoints::kShortener, "not a url");
    EXPECT_EQ(ServiceEndpoints::url(ServiceEndpoints::kShortener), std::nullopt);
}

} // namespace
