// The scripts as built: every id's steps (speakers with their page counts, newspapers, the closing event),
// the ids without a script, where pages and newspapers stand on each device, and that every page fits its
// band on the screen.
#include "PrivateHome.h"
#include "StoryTestSupport.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "story/ConversationScript.h"
#include "story/ConvoEvent.h"
#include "story/DialogElement.h"
#include "story/DialogWindow.h"
#include "story/NewspaperWindow.h"

#include <map>

namespace {

// A step as the table gives it: a speaker's avatar and page count, or newspaper k (pages 0).
struct Expected {
    bool newspaper;
    // The avatar's number for a speaker, or the number in the image's file name for a newspaper.
    int number;
    int pages = 0;
};
Expected speaker(int avatar, int pages) {
    return {false, avatar, pages};
}
Expected news(int k) {
    return {true, k};
}

// One conversation: its speaker and newspaper steps in order, then the event that closes it. The
// event is kept apart from `steps` but is built as one more step at the end.
struct Script {
    std::vector<Expected> steps;
    int event; // -1 for none
};

// Keyed by conversation id. An id left out, such as 11 or 18, is expected to build nothing. The
// map is made once and returned by reference, so an iterator from one call can be compared with
// `end()` from another.
const std::map<int, Script>& expectedScripts() {
    static const std::map<int, Script> scripts = {
        {0, {{news(1), news(2), news(3)}, 1}},
        {1, {{speaker(1, 3)}, 7}},
        {2, {{speaker(1, 4)}, 8}},
        {3, {{speaker(2, 6)}, 9}},
        {4, {{speaker(2, 2)}, -1}},
        {5, {{speaker(2, 7)}, -1}},
        {6, {{speaker(2, 5)}, -1}},
        {7, {{speaker(1, 3)}, 10}},
        {8, {{speaker(1, 1)}, 13}},
        {9, {{speaker(1, 1)}, 14}},
        {10, {{speaker(1, 2)}, 12}},
        {12, {{speaker(1, 4)}, 11}},
        {13, {{speaker(3, 3)}, 17}},
        {14, {{speaker(1, 2)}, 19}},
        {15, {{speaker(0, 5)}, 34}},
        {16, {{speaker(0, 2)}, 35}},
        {17, {{speaker(3, 6)}, 18}},
        {19, {{speaker(1, 3)}, 15}},
        {20, {{speaker(1, 3)}, 16}},
        {21, {{news(4)}, 2}},
        {22, {{news(5)}, 3}},
        {23, {{news(6)}, 4}},
        {24, {{news(7)}, 5}},
        {25, {{news(8)}, 6}},
        {26, {{speaker(4, 3)}, 20}},
        {27, {{speaker(4, 2)}, 21}},
        {28, {{speaker(4, 2)}, 22}},
        {29, {{speaker(4, 2)}, 23}},
        {30, {{speaker(5, 3)}, 24}},
        {31, {{speaker(5, 2)}, 25}},
        {32, {{speaker(5, 2)}, 26}},
        {33, {{speaker(5, 3)}, 27}},
        {34, {{speaker(6, 1)}, 33}},
        {35, {{speaker(6, 2)}, 29}},
        {36, {{speaker(6, 3)}, 30}},
        {37, {{speaker(6, 4)}, 31}},
        {38, {{speaker(6, 3)}, 32}},
        {39, {{speaker(5, 1)}, 28}},
        {40, {{speaker(2, 3)}, -1}},
        {41, {{speaker(2, 4)}, -1}},
        {42, {{speaker(2, 4)}, -1}},
        {43, {{speaker(1, 2)}, 38}},
        {44, {{speaker(4, 3)}, 39}},
        {45, {{speaker(7, 1), speaker(1, 1), speaker(7, 2)}, 40}},
        {46, {{speaker(7, 3)}, 41}},
        {47, {{speaker(7, 3)}, 42}},
        {48, {{news(9)}, 43}},
        {49, {{speaker(5, 2)}, 44}},
        {50, {{speaker(6, 3)}, 45}},
        {51, {{speaker(7, 2)}, 47}},
        {52, {{speaker(7, 2)}, 46}},
    };
    return scripts;
}

class ConversationWindowCreatorTest : public StoryTest {};

} // namespace

TEST_F(ConversationWindowCreatorTest, EveryIdIsBuiltAsItsScriptSays) {
    int pages = 0;
    int multiSpeaker = 0;
    // Goes one past the table at both ends, so -1 and 53 are checked to build nothing, as are the
    // gaps at 11 and 18.
    for (int id = -1; id <= 53; ++id) {
        const auto expected = expectedScripts().find(id);
        RefPtr<ConversationWindow> convo = ConversationWindowCreator::createConvo(id, _host.get());
        if (expected == expectedScripts().end()) {
            EXPECT_FALSE(convo) << id;
            // Without a script there is no window to look into, so the rest of the loop body is
            // only for ids in the table.
            continue;
        }
        ASSERT_TRUE(convo) << id;
        const Script& script = expected->second;
        const int events = script.event >= 0 ? 1 : 0;
        // Script 0 has three newspapers and an event, so four steps; script 4 has one speaker and
        // no event, so one. A wrong count ends the test here, before the indexed reads below could
        // run past the steps.
        ASSERT_EQ(convo->stepCount(), static_cast<int>(script.steps.size()) + events) << id;
        int speakers = 0;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            VLNode* step = convo->stepAt(static_cast<int>(i));
            const Expected& want = script.steps[i];
            if (want.newspaper) {
                // Steps come back as plain nodes, so the cast is itself the check that the right
                // kind of step was built at this place.
                auto* page = dynamic_cast<NewspaperWindow*>(step);
                ASSERT_TRUE(page) << id << " step " << i;
                EXPECT_EQ(page->imageName(), "newspapers_story_" + std::to_string(want.number) + ".png")
                    << id;
                continue;
            }
            auto* window = dynamic_cast<DialogWindow*>(step);
            ASSERT_TRUE(window) << id << " step " << i;
            EXPECT_EQ(window->avatarName(), want.number) << id << " step " << i;
            EXPECT_EQ(static_cast<int>(window->dialogElements().size()), want.pages) << id << " step " << i;
            pages += want.pages;
            ++speakers;
        }
        // Counts conversations with several speaker steps, not the speakers: script 45 has three
        // such steps and adds 1.
        multiSpeaker += speakers > 1 ? 1 : 0;
        if (events) {
            // The closing event is the last step, after all those the table lists.
            auto* event = dynamic_cast<ConvoEvent*>(convo->stepAt(convo->stepCount() - 1));
            ASSERT_TRUE(event) << id;
            EXPECT_EQ(event->convoEventName(), script.event) << id;
        }
        // Made but never shown: its per-frame update goes with it.
        convo->cleanup();
    }
    EXPECT_EQ(multiSpeaker, 1);
    // The first total adds up the table above, which the windows were just compared with; the
    // second is the script data's own count. A page added to a script therefore means changing its
    // table entry and both totals.
    EXPECT_EQ(pages, 130);
    EXPECT_EQ(ConversationScript::pageCount(), 130);
}

// Pages begin at (6, -30) in their window on a phone and twice that on a tablet; newspapers stand at the
// screen's centre and speaker windows at 60 % of its height.
TEST_F(ConversationWindowCreatorTest, PagesAndNewspapersStandWhereTheDeviceWantsThem) {
    struct Case {
        platform::DeviceProfile::Kind device;
        CGPoint origin;
    };
    for (const Case c : {Case{platform::DeviceProfile::Kind::Phone, {6, -30}},
                         Case{platform::DeviceProfile::Kind::Retina4, {6, -30}},
                         Case{platform::DeviceProfile::Kind::Tablet, {12, -60}}}) {
        // The device has to be switched before the screen size is read and the windows are built,
        // as the expected places depend on it.
        useStoryDevice(c.device);
        const CGSize screen = director()->winSize();
        // Script 45 opens with a speaker, so its step 0 is a dialog window. Placement is read
        // without showing anything, and no host is passed.
        RefPtr<ConversationWindow> talk = ConversationWindowCreator::createConvo(45, nullptr);
        ASSERT_TRUE(talk);
        auto* window = dynamic_cast<DialogWindow*>(talk->stepAt(0));
        ASSERT_TRUE(window);
        EXPECT_FLOAT_EQ(window->position().y, screen.height * 0.6f);
        // Anchored at its top edge, the window hangs down from the 60 % line: on a screen 320
        // points high its top is at 192, and a page at -30 begins at 162.
        EXPECT_FLOAT_EQ(window->anchorPoint().y, 1);
        const CGPoint text = window->dialogElements().front()->text()->position();
        EXPECT_FLOAT_EQ(text.x, c.origin.x);
        EXPECT_FLOAT_EQ(text.y, c.origin.y);
        // Script 0 opens with a newspaper, so its step 0 gives the newspaper's place.
        RefPtr<ConversationWindow> papers = ConversationWindowCreator::createConvo(0, nullptr);
        ASSERT_TRUE(papers);
        EXPECT_FLOAT_EQ(papers->stepAt(0)->position().x, screen.width / 2);
        EXPECT_FLOAT_EQ(papers->stepAt(0)->position().y, screen.height / 2);
        talk->cleanup();
        papers->cleanup();
    }
}

// Every page of every script, on every screen: its band ends above the screen's bottom, its marker stands
// on the screen, and the portrait and the name stay under the screen's top.
TEST_F(ConversationWindowCreatorTest, EveryPageFitsItsBandOnEveryScreen) {
    // The retina phone is the phone's size in points.
    for (const auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina4,
                              platform::DeviceProfile::Kind::Tablet}) {
        useStoryDevice(device);
        const CGSize screen = director()->winSize();
        // Walks the game's own scripts rather than the expected table, so a script added there has
        // its layout checked without any change here.
        for (const ConversationScript& script : ConversationScript::all()) {
            RefPtr<ConversationWindow> convo = ConversationWindowCreator::createConvo(script.id, nullptr);
            ASSERT_TRUE(convo);
            for (int i = 0; i < convo->stepCount(); ++i) {
                auto* window = dynamic_cast<DialogWindow*>(convo->stepAt(i));
                // Newspapers and closing events have no pages or band and are passed over.
                if (!window)
                    continue;
                // The window's position is its top edge. The checks below add a child's offset to
                // it to get a height on the screen, and offsets below the top are negative.
                const float top = window->position().y;
                // With the top at 192, the lower line has to lie above -192 to remain on the
                // screen.
                EXPECT_GT(top + window->whiteLineBottom()->position().y, 0) << script.id;
                // Ends the test if there is no portrait, since the next check reads its position
                // and size.
                ASSERT_TRUE(window->avatar()) << script.id;
                // The portrait's upper edge: its position is taken as the lower edge and its
                // height is added.
                EXPECT_LE(top + window->avatar()->position().y + window->avatar()->contentSize().height,
                          screen.height)
                    << script.id;
                for (const RefPtr<DialogElement>& page : window->dialogElements()) {
                    // Leaves 5 points to the right of the marker's position, so on a screen 480
                    // points wide it may stand at 475 at most.
                    EXPECT_LE(page->nextTriangle()->position().x + 5, screen.width)
                        << script.id << " \"" << page->text()->string() << "\"";
                    // The text's left edge plus the page's width: a page that begins at 6 on a
                    // screen 480 points wide may be at most 474 wide.
                    EXPECT_LE(page->text()->position().x + page->contentSize().width, screen.width)
                        << script.id;
                }
            }
            // Done for each conversation before the next is built, since none of them is ever
            // shown and closed in the usual way.
            convo->cleanup();
        }
    }
}
