/*
 * Checks how a request turns its URL, parameters and OAuth values into a signature base string, a
 * signature and an Authorization header. Most tests build a request with a fixed nonce and
 * timestamp, set its method and parameters, read the base string, then call prepare() and read the
 * signature and header. The base string can be read before prepare(), while the signature and
 * header are read only after it. Expected strings are written out in full where encoding and order
 * matter.
 */
#include "sharing/oauth/OAMutableURLRequest.h"

#include "sharing/oauth/OAPlaintextSignatureProvider.h"
#include "sharing/oauth/OAURLEncoding.h"

#include <gtest/gtest.h>

namespace {

std::string text(const OAMutableURLRequest::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The nonce "N" and timestamp "1" are fixed so that base strings and signatures come out the same
// on each run. The realm is empty, and the null signature provider leaves the request with
// HMAC-SHA1.
RefPtr<OAMutableURLRequest> request(std::string url, std::optional<OAToken> token = std::nullopt) {
    return RefPtr<OAMutableURLRequest>::make(std::move(url), OAConsumer("ck", "cs"), std::move(token),
                                             std::string(), nullptr, "N", "1");
}

TEST(OAURLEncodingTest, KeepsOnlyTheUnreservedCharacters) {
    // Encoding works on bytes, so the two-byte character in the second case becomes two escapes.
    // Both directions are checked with the same pairs.
    const std::pair<const char*, const char*> cases[] = {
        {"a b&c=d~", "a%20b%26c%3Dd~"},
        {"\xC3\xBC", "%C3%BC"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(URLEncodedString(plain), encoded);
        EXPECT_EQ(URLDecodedString(encoded), plain);
    }
    // The cut is at the first question mark; a later one belongs to the query.
    EXPECT_EQ(URLStringWithoutQuery("http://h/p?a=1?b"), "http://h/p");
}

// OAuth Core 1.0, appendix A.5.1 and A.5.2: the photo request, its base string and signature.
TEST(OAMutableURLRequestTest, SignsThePhotoRequestOfTheOAuthCoreExample) {
    auto photos = RefPtr<OAMutableURLRequest>::make(
        "http://photos.example.net/photos?file=vacation.jpg&size=original",
        OAConsumer("dpf43f3p2l4k3l03", "kd24iq12o263ja94"), OAToken("nnpp935s01sl7vtp", "pfsferu6ol9j7j98"),
        std::string(), nullptr, "kllo9940pd9333jh", "1191242096");
    // The three parts, method, URL without its query, and sorted parameters, are joined by plain
    // ampersands. The separators inside the parameter part are encoded, = as %3D and & as %26. The
    // query's file and size are sorted in among the OAuth names.
    EXPECT_EQ(
        photos->signatureBaseString(),
        "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%"
        "3Ddpf43f3p2l4k3"
        "l03%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D11912"
        "42096%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    photos->prepare();
    // The signature is kept here as raw base64. In the header below it is percent-encoded, so +
    // becomes %2B, / becomes %2F and = becomes %3D.
    EXPECT_EQ(photos->signature(), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    EXPECT_EQ(
        photos->valueForHTTPHeaderField("authorization"),
        "OAuth realm=\"\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_token=\"nnpp935s01sl7vtp\", "
        "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", "
        "oauth_timestamp=\"1191242096\", oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\"");
}

// RFC 5849 section 3.4.1.1: a POST with a query and a form body, escapes, "+" and a name without a value.
// The example leaves out the optional oauth_version, which these requests always carry.
TEST(OAMutableURLRequestTest, BuildsTheBaseStringOfTheRfcExample) {
    // Query values are decoded before they are encoded for signing. The value of b5 decodes to
    // =%3D, is encoded to %3D%253D, and is encoded once more with the whole parameter part to
    // %253D%25253D.
    auto example = RefPtr<OAMutableURLRequest>::make(
        "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
        OAConsumer("9djdj82h48djs9d2", "j49sk3j29djd"), OAToken("kkk9d7dh3k39sjv7", "dh893hdasih9"),
        "Example", nullptr, "7d8f3e4a", "137131201");
    example->setHTTPMethod("POST");
    // With this content type the body's pairs are signed along with the query's. There + stands
    // for a space, so 2+q appears as 2%2520q, and c2 without a value is signed as c2 with an empty
    // one.
    example->setHTTPHeaderField("Content-Type", "application/x-www-form-urlencoded");
    const std::string body = "c2&a3=2+q";
    example->setHTTPBody({body.begin(), body.end()});
    EXPECT_EQ(
        example->signatureBaseString(),
        "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%"
        "26c%"
        "2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_"
        "method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk9d7dh3k39sjv7%26oauth_version%"
        "3D1.0");
    example->prepare();
    EXPECT_EQ(example->valueForHTTPHeaderField("Authorization")->substr(0, 21), "OAuth realm=\"Example\"");
}

TEST(OAMutableURLRequestTest, SortsPairsByNameThenValue) {
    auto sorted = request("http://h/p");
    // Names are compared before values, not as joined text: as strings "a0=1" would come before
    // "a=1", since '0' is less than '='. The digit also sorts before the underscore, which puts a0
    // ahead of a_b.
    sorted->setParameters({{"a_b", "1"}, {"a0", "1"}, {"a", "2"}, {"a", "1"}});
    EXPECT_EQ(sorted->URL(), "http://h/p?a_b=1&a0=1&a=2&a=1") << "sent in the order given";
    const std::string base = sorted->signatureBaseString();
    EXPECT_NE(base.find("&a%3D1%26a%3D2%26a0%3D1%26a_b%3D1%26oauth_consumer_key"), std::string::npos) << base;
}

TEST(OAMutableURLRequestTest, AnEmptyTokenSignsWithoutOne) {
    auto plain =
        RefPtr<OAMutableURLRequest>::make("http://h/p", OAConsumer("ck", "c s"), std::nullopt, std::string(),
                                          RefPtr<OAPlaintextSignatureProvider>::make(), "N", "1");
    plain->prepare();
    EXPECT_EQ(plain->signatureBaseString().find("oauth_token"), std::string::npos);
    EXPECT_EQ(plain->valueForHTTPHeaderField("Authorization")->find("oauth_token"), std::string::npos);
    // The plaintext signature is the encoded consumer secret, an ampersand and the token secret.
    // With no token the last part is empty, so "c s" gives c%20s&.
    EXPECT_EQ(plain->signature(), "c%20s&") << "the key of a plain token ends in '&'";
    EXPECT_NE(plain->valueForHTTPHeaderField("Authorization")->find("oauth_signature_method=\"PLAINTEXT\""),
              std::string::npos);
}

TEST(OAMutableURLRequestTest, PrepareSignsOnce) {
    auto once = request("http://h/p", OAToken("tk", "ts"));
    once->prepare();
    const std::string signature = once->signature();
    const std::string header = *once->valueForHTTPHeaderField("Authorization");
    // On a GET this changes the URL and so the base string. A second signing would give another
    // signature, which makes the comparison below meaningful.
    once->setParameters({{"late", "1"}});
    once->prepare();
    EXPECT_EQ(once->signature(), signature);
    int headers = 0;
    for (const auto& [name, value] : once->allHTTPHeaderFields())
        headers += name == "Authorization";
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(*once->valueForHTTPHeaderField("Authorization"), header);
}

TEST(OAMutableURLRequestTest, ExtraOAuthParametersAreSignedAndSortedIntoTheHeader) {
    auto login = request("http://h/oauth/access_token");
    login->setHTTPMethod("POST");
    // The verifier is set before the callback, yet the header must list the callback first, so the
    // order of the calls does not show in it.
    login->setOAuthParameterName("oauth_verifier", "v 1");
    login->setOAuthParameterName("oauth_callback", "http://127.0.0.1:5/cb");
    // The callback is encoded twice in the base string: a colon becomes %3A, then %253A. In the
    // header it is encoded once.
    EXPECT_NE(login->signatureBaseString().find("oauth_callback%3Dhttp%253A%252F%252F127.0.0.1%253A5%252Fcb"),
              std::string::npos);
    login->prepare();
    const std::string header = *login->valueForHTTPHeaderField("Authorization");
    EXPECT_EQ(header.substr(header.find("oauth_version")),
              "oauth_version=\"1.0\", oauth_callback=\"http%3A%2F%2F127.0.0.1%3A5%2Fcb\", "
              "oauth_verifier=\"v%201\"");
}

TEST(OAMutableURLRequestTest, ParametersAreTheQueryOrTheFormBody) {
    auto get = request("http://h/p?old=1");
    // The new parameters replace the old query rather than adding to it, so old=1 is gone from the
    // URL.
    get->setParameters({{"q", "a b"}, {"r", "\xC3\xBC"}});
    EXPECT_EQ(get->URL(), "http://h/p?q=a%20b&r=%C3%BC");
    EXPECT_EQ(get->parameters(), (std::vector<OARequestParameter>{{"q", "a b"}, {"r", "\xC3\xBC"}}));

    auto post = request("http://h/p");
    // With POST set beforehand, the same setParameters call fills a form body and its headers
    // instead of the query.
    post->setHTTPMethod("POST");
    post->setParameters({{"status", "1+1=2 & more"}});
    EXPECT_EQ(text(post->HTTPBody()), "status=1%2B1%3D2%20%26%20more");
    EXPECT_EQ(post->valueForHTTPHeaderField("content-type"), "application/x-www-form-urlencoded");
    // The length counts the encoded body: 7 bytes for "status=" and 22 for the escaped value.
    EXPECT_EQ(post->valueForHTTPHeaderField("Content-Length"), "29");
    EXPECT_EQ(post->parameters(), (std::vector<OARequestParameter>{{"status", "1+1=2 & more"}}));
    EXPECT_NE(post->signatureBaseString().find("status%3D1%252B1%253D2%2520%2526%2520more"),
              std::string::npos);
    const platform::HttpClient::Headers sent = post->httpRequest().headers;
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const auto& h) {
        return h.first == "Content-Length";
    })) << "the transport counts the body";
}

TEST(OAMutableURLRequestTest, AMultipartPostSignsOnlyTheOAuthParameters) {
    auto upload = request("http://h/upload", OAToken("tk", "ts"));
    upload->setHTTPMethod("POST");
    upload->setParameters({{"message", "hi there"}, {"a&b", "x"}});
    // The first byte can never occur in UTF-8, so the body comparison also shows that file bytes
    // pass through unchanged.
    const std::string data = "\xFF\xD8jpeg";
    // The parameters set earlier become the first parts of the body and the file the last. Part
    // names are percent-encoded, as a%26b shows, while values such as "hi there" stay raw.
    upload->attachFileWithParameterName("media", "upload.jpg", "image/jpeg", {data.begin(), data.end()});
    // Inside the body two more dashes precede the boundary, and the closing one has two after it
    // as well, with no line end.
    const std::string boundary = std::string(35, '-') + "0xCoCoaouTHeBouNDaRy";
    EXPECT_EQ(upload->valueForHTTPHeaderField("Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(
        text(upload->HTTPBody()),
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nhi there\r\n--" +
            boundary + "\r\nContent-Disposition: form-data; name=\"a%26b\"\r\n\r\nx\r\n--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"media\"; filename=\"upload.jpg\"\r\nContent-Type: "
            "image/jpeg\r\n\r\n" +
            data + "\r\n--" + boundary + "--");
    EXPECT_EQ(upload->valueForHTTPHeaderField("Content-Length"), std::to_string(upload->HTTPBody().size()));
    EXPECT_EQ(
        upload->signatureBaseString(),
        "POST&http%3A%2F%2Fh%2Fupload&oauth_consumer_key%3Dck%26oauth_nonce%3DN%26oauth_signature_method%3D"
        "HMAC-SHA1%26oauth_timestamp%3D1%26oauth_token%3Dtk%26oauth_version%3D1.0");
}

TEST(OAMutableURLRequestTest, ANewRequestHasAFreshNonceAndTheCurrentSecond) {
    auto first = RefPtr<OAMutableURLRequest>::make("https://h/p", OAConsumer("ck", "cs"));
    auto second = RefPtr<OAMutableURLRequest>::make("https://h/p", OAConsumer("ck", "cs"));
    EXPECT_EQ(first->nonce().size(), 36u);
    EXPECT_NE(first->nonce(), second->nonce());
    // The clock is read again after the request was made, so a few seconds of difference are
    // allowed.
    EXPECT_NEAR(std::stod(first->timestamp()), static_cast<double>(std::time(nullptr)), 5);
    EXPECT_EQ(first->signatureProvider()->name(), "HMAC-SHA1");
    EXPECT_EQ(first->timeoutInterval(), 10);
}

} // namespace
