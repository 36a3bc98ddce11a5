// The story's words against the game they are told in: the instructor's tip before a licence test speaks of
// that test.
#include "story/ConversationScript.h"

#include "StoryTestSupport.h"
#include "career/License.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

namespace {

class ConversationScriptTest : public StoryTest {};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Every licence test that opens with the instructor's tip hears of what it asks: the words of its kind of
// test (and of its failing at once, where one knock or one target left standing ends it), and of no licence
// class but its own.
TEST_F(ConversationScriptTest, EachLicenceTipSpeaksOfItsOwnTest) {
    const std::map<int, std::vector<std::string>> wordsOfKind = {
        {License::Braking, {"brak"}},
        {License::Sticky, {"water"}},
        {License::Obstacle, {"rock", "fail"}},
        {License::Target, {"target", "fail"}},
    };
    const char* const classes = "CBAS";
    const std::regex namedClass(R"(Class ([A-Z]))");
    int tips = 0;
    for (int category = 0; category < 4; ++category)
        for (const int id : License::licenseIdsForCategory(category)) {
            const int convo = HudLayer::convoForLicense(id);
            if (convo < 0)
                continue;
            SCOPED_TRACE("licence " + std::to_string(id) + ", conversation " + std::to_string(convo));
            ++tips;
            const ConversationScript* script = ConversationScript::forConvo(convo);
            ASSERT_TRUE(script);
            std::string words;
            for (const ConversationScript::Step& step : script->steps)
                for (const std::string_view line : step.lines)
                    words.append(line).append(" ");
            RefPtr<License> licence = RefPtr<License>::make();
            ASSERT_TRUE(licence->initWithName(id));
            const auto kind = wordsOfKind.find(licence->licenseType());
            ASSERT_NE(kind, wordsOfKind.end()) << "a tip before a test of type " << licence->licenseType();
            for (const std::string& word : kind->second)
                EXPECT_NE(lowered(words).find(word), std::string::npos) << "'" << word << "' in: " << words;
            for (std::sregex_iterator it(words.begin(), words.end(), namedClass), end; it != end; ++it)
                EXPECT_EQ((*it)[1].str(), std::string(1, classes[category])) << words;
        }
    EXPECT_EQ(tips, 6);
}
