/*
 * Checks that a token can be read from a form-encoded service reply and kept in the user defaults.
 * Storing writes two entries, key and secret, and loading gives a token only when both are there.
 */
#include "sharing/oauth/OAToken.h"

#include "platform/core/Defaults.h"

#include <gtest/gtest.h>

namespace {

TEST(OATokenTest, ReadsAServiceReply) {
    const OAToken token =
        OAToken::withHTTPResponseBody("oauth_token=a%2Fb&x=1&oauth_token_secret=s&oauth_session_handle=h%20");
    EXPECT_EQ(token.key(), "a/b");
    EXPECT_EQ(token.secret(), "s");
    EXPECT_EQ(token.sessionHandle(), "h ");
    // The stray pieces, a name without a value and a lone equals sign, are passed over without
    // spoiling the secret.
    const OAToken partial = OAToken::withHTTPResponseBody("oauth_token_secret=s&junk&=&oauth_token");
    EXPECT_EQ(partial.key(), "") << "a missing name leaves the field empty";
    EXPECT_EQ(partial.secret(), "s");
    EXPECT_EQ(OAToken(), OAToken("", ""));
}

TEST(OATokenTest, KeepsItselfInTheDefaults) {
    platform::Defaults& defaults = platform::Defaults::standard();
    // The standard defaults are shared, so entries left by an earlier run are removed first.
    defaults.remove("OAUTH_app_svc_KEY");
    defaults.remove("OAUTH_app_svc_SECRET");
    EXPECT_FALSE(OAToken::withUserDefaults("svc", "app"));
    OAToken("k", "s").storeInUserDefaults("svc", "app");
    EXPECT_EQ(defaults.stringForKey("OAUTH_app_svc_KEY"), "k") << "prefix first, then the provider";
    EXPECT_EQ(OAToken::withUserDefaults("svc", "app"), OAToken("k", "s"));
    defaults.remove("OAUTH_app_svc_SECRET");
    EXPECT_FALSE(OAToken::withUserDefaults("svc", "app")) << "nothing without both";
    defaults.remove("OAUTH_app_svc_KEY");
}

} // namespace
