#include "sharing/screens/SHRMail.h"

#include "SharerTestSupport.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/SystemLauncher.h"
#include "sharing/screens/ShareAlert.h"

#include <map>

namespace {

using platform::NotificationCenter;
using platform::SystemLauncher;

class ShowingHost : public SHRScreenHost {
public:
    bool presentViewController(SHRViewController* screen, bool) override {
        shown.emplace_back(screen);
        screen->setPresented(true);
        return true;
    }
    void dismissViewController(SHRViewController* screen, bool, std::function<void()> completion) override {
        screen->setPresented(false);
        if (completion)
            completion();
    }
    std::vector<RefPtr<SHRViewController>> shown;
};

std::vector<std::uint8_t> base64Decoded(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(alphabet, c);
        if (c == '\0' || !at)
            continue;
        bits = bits << 6 | static_cast<std::uint32_t>(at - alphabet);
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

// A part of a parsed message: its headers and its body as written.
struct Part {
    std::map<std::string, std::string> headers;
    std::string body;
};

// Splits the .eml text into its top headers and parts (enough of MIME to read back what we write).
std::pair<std::map<std::string, std::string>, std::vector<Part>> parse(const std::string& text) {
    const auto headersOf = [](const std::string& block) {
        std::map<std::string, std::string> headers;
        std::string name;
        std::size_t at = 0;
        while (at < block.size()) {
            std::size_t end = block.find("\r\n", at);
            if (end == std::string::npos)
                end = block.size();
            const std::string line = block.substr(at, end - at);
            if (!line.empty() && line[0] == ' ')
                headers[name] += line;
            else if (const std::size_t colon = line.find(": "); colon != std::string::npos)
                headers[name = line.substr(0, colon)] = line.substr(colon + 2);
            at = end + 2;
        }
        return headers;
    };
    const std::size_t split = text.find("\r\n\r\n");
    auto top = headersOf(text.substr(0, split));
    const std::string type = top["Content-Type"];
    const std::string boundary =
        "--" + type.substr(type.find("boundary=\"") + 10, type.rfind('"') - type.find("boundary=\"") - 10);
    std::vector<Part> parts;
    std::size_t at = text.find(boundary + "\r\n");
    while (at != std::string::npos) {
        const std::size_t start = at + boundary.size() + 2;
        const std::size_t next = text.find("\r\n" + boundary, start);
        if (next == std::string::npos)
            break;
        const std::string whole = text.substr(start, next - start);
        const std::size_t blank = whole.find("\r\n\r\n");
        parts.push_back({headersOf(whole.substr(0, blank)), whole.substr(blank + 4)});
        at = text.compare(next + 2 + boundary.size(), 2, "--") == 0 ? std::string::npos : next + 2;
    }
    return {top, parts};
}

// The width and height of a baseline JPEG, from its frame header.
std::pair<int, int> jpegSize(const std::vector<std::uint8_t>& jpeg) {
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        if (jpeg[i] != 0xff)
            return {0, 0};
        const int marker = jpeg[i + 1];
        const int length = jpeg[i + 2] << 8 | jpeg[i + 3];
        if (marker == 0xc0 || marker == 0xc2)
            return {jpeg[i + 7] << 8 | jpeg[i + 8], jpeg[i + 5] << 8 | jpeg[i + 6]};
        i += 2 + static_cast<std::size_t>(length);
    }
    return {0, 0};
}

class SHRMailTest : public SharerTest {
protected:
    void SetUp() override {
        SharerTest::SetUp();
        host = RefPtr<ShowingHost>::make();
        SHR::setScreenHost(host.get());
        SystemLauncher::setFake({.start =
                                     [this](const SystemLauncher::Arguments& a) {
                                         launched.push_back(a);
                                         return launchWorks;
                                     },
                                 .isOnPath = [](std::string_view) { return true; }});
        for (const char* name :
             {SHRSharer::kSendDidFinish, SHRSharer::kSendDidCancel, SHRSharer::kSendDidFailWithError})
            subscriptions.push_back(NotificationCenter::defaultCenter().observe(
                name, [this](const platform::Notification& n) { heard.push_back(n.name); }));
    }
    void TearDown() override {
        subscriptions.clear();
        SystemLauncher::clearFake();
        sharer = nullptr;
        host = nullptr;
        SharerTest::TearDown();
    }
    // The game's mail share, as the title menu makes it.
    static SHRItem* gameItem() {
        SHRItem* item = SHRItem::item();
        item->setText("Check out this awesome game! <br/><br/>  https://store.example/wakeloop");
        item->setImage(platform::PngImage(120, 120));
        item->setTitle("Wakeloop!");
        item->setShareType(SHRItem::SHRShareTypeImage);
        return item;
    }
    SHRMailComposer* shareAndFindComposer(SHRItem* item) {
        sharer = RefPtr<SHRMail>::make();
        sharer->setItem(item);
        sharer->share();
        return host->shown.empty() ? nullptr : dynamic_cast<SHRMailComposer*>(host->shown.back().get());
    }

    RefPtr<ShowingHost> host;
    RefPtr<SHRMail> sharer;
    std::vector<SystemLauncher::Arguments> launched;
    bool launchWorks = true;
    std::vector<std::string> heard;
    std::vector<NotificationCenter::Subscription> subscriptions;
};

TEST_F(SHRMailTest, TheGamesShareSavesAnHtmlMailWithTheIconAsJpeg) {
    SHRMailComposer* composer = shareAndFindComposer(gameItem());
    ASSERT_NE(composer, nullptr) << "no form: straight to the composer";
    const std::string path = composer->save();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(platform::Paths::documentsDir() + "/Mail/", 0), 0u);
    EXPECT_EQ(heard, std::vector<std::string>{"SHRSendDidFinish"});

    std::string text;
    ASSERT_TRUE(platform::AtomicFile::read(path, text));
    auto [headers, parts] = parse(text);
    EXPECT_EQ(headers["Subject"], "Wakeloop!");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].headers["Content-Type"], "text/html; charset=UTF-8");
    EXPECT_EQ(parts[0].headers["Content-Transfer-Encoding"], "quoted-printable");
    EXPECT_NE(parts[0].body.find("Check out this awesome game! <br/><br/>  https://store.example/wakeloop"),
              std::string::npos);
    EXPECT_EQ(parts[1].headers["Content-Type"], "image/jpeg; name=\"Image.jpg\"");
    EXPECT_EQ(parts[1].headers["Content-Disposition"], "attachment; filename=\"Image.jpg\"");
    std::size_t longest = 0;
    for (std::size_t at = 0, end; (end = parts[1].body.find("\r\n", at)) != std::string::npos; at = end + 2)
        longest = std::max(longest, end - at);
    EXPECT_EQ(longest, 76u);
    EXPECT_EQ(jpegSize(base64Decoded(parts[1].body)), (std::pair{120, 120}));
}

TEST_F(SHRMailTest, TheBodyCarriesTheAddressAndTheAttachedFile) {
    SHRItem* link = SHRItem::URL("https://example.com/a%20lap", "");
    link->setText("Hi");
    link->setIsMailHTML(true);
    sharer = RefPtr<SHRMail>::make();
    sharer->setItem(link);
    EXPECT_EQ(sharer->mailMessage().body, "Hi<br/><br/>https://example.com/a lap");
    link->setText("");
    EXPECT_EQ(sharer->mailMessage().body, "<br/><br/>https://example.com/a lap") << "after an empty body too";

    SHRItem* file = SHRItem::file({1, 2, 3}, "lap.csv", "text/csv", "");
    file->setIsMailHTML(false);
    sharer->setItem(file);
    const MailMessage message = sharer->mailMessage();
    EXPECT_EQ(message.body, "Attached: lap.csv");
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].fileName, "lap.csv");

    // The signature always follows the separator, after an empty text too.
    struct Case {
        bool html;
        std::string text, body;
    };
    const Case signed_[] = {
        {false, "", "\n\nSent from Wakeloop"},
        {false, "Hi", "Hi\n\nSent from Wakeloop"},
        {true, "", "<br/><br/>Sent from Wakeloop"},
    };
    for (const Case& c : signed_) {
        SHRItem* text = SHRItem::text(c.text);
        text->setIsMailHTML(c.html);
        text->setMailShareWithAppSignature(true);
        sharer->setItem(text);
        EXPECT_EQ(sharer->mailMessage().body, c.body) << c.html << " '" << c.text << "'";
    }
}

TEST_F(SHRMailTest, EachWayOutOfTheComposerIsReported) {
    struct Case {
        const char* button;
        bool launchWorks;
        const char* heard;
    };
    const Case cases[] = {
        {"cancel", true, "SHRSendDidCancel"},
        {"save", true, "SHRSendDidFinish"},
        {"send", true, "SHRSendDidFinish"},
        {"send", false, "SHRSendDidFailWithError"},
    };
    for (const Case& c : cases) {
        heard.clear();
        launchWorks = c.launchWorks;
        SHRMailComposer* composer = shareAndFindComposer(gameItem());
        ASSERT_NE(composer, nullptr);
        const std::string button = c.button;
        if (button == "cancel")
            composer->cancel();
        else if (button == "save")
            composer->save();
        else
            composer->send();
        platform::DispatchQueue::main().drain();
        EXPECT_EQ(heard, std::vector<std::string>{c.heard}) << c.button;
        if (!c.launchWorks) {
            EXPECT_FALSE(sharer->lastError().has_value()) << "a failed send has no error object";
        }
        composer->cancel();
        EXPECT_EQ(heard.size(), 1u) << "a composer reports once";
    }
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(launched.back()[0], "xdg-email");
    EXPECT_EQ(launched.back()[2], "Wakeloop!");

    // No composer can be made (nowhere to show it): nothing is shown and nothing is posted.
    heard.clear();
    host->shown.clear();
    SHR::setScreenHost(nullptr);
    EXPECT_EQ(shareAndFindComposer(gameItem()), nullptr);
    platform::DispatchQueue::main().drain();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(host->shown.empty());
    EXPECT_TRUE(ShareAlert::visibleAlerts().empty());
    EXPECT_FALSE(sharer->lastError().has_value());
}

TEST_F(SHRMailTest, NothingInAFieldCanAddAHeader) {
    struct Case {
        std::string subject, fileName, subjectHeader, disposition;
    };
    const Case cases[] = {
        {"Lap\r\nBcc: x@example.com", "a\r\nX-Evil: 1.txt", "Lap Bcc: x@example.com",
         "attachment; filename=\"a X-Evil: 1.txt\""},
        {"Régate", "\"q\"/..\\x", "=?UTF-8?B?UsOpZ2F0ZQ==?=", "attachment; filename=\"q..x\""},
        {"", "café.png", "", "attachment; filename*=UTF-8''caf%C3%A9.png"},
    };
    for (const Case& c : cases) {
        MailMessage message;
        message.subject = c.subject;
        message.body = std::string(100, 'a') + "=\n";
        message.attachments.push_back({{1}, "image/png\r\nX: y", c.fileName});
        const std::string text = message.text("b", 0);
        auto [headers, parts] = parse(text);
        EXPECT_EQ(headers["Subject"], c.subjectHeader);
        EXPECT_EQ(headers.count("Bcc"), 0u);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[1].headers["Content-Disposition"], c.disposition);
        EXPECT_EQ(parts[1].headers.count("X-Evil"), 0u);
        EXPECT_EQ(parts[1].headers["Content-Type"].rfind("application/octet-stream", 0), 0u);
        EXPECT_EQ(parts[0].body, std::string(75, 'a') + "=\r\n" + std::string(25, 'a') + "=3D\r\n");
    }
}

} // namespace
