// The steps of a conversation: a page's letters and blips, a tap that shows the page whole, the marker that
// only pages with a next one show, the band's layout under its tallest page, the unnamed speaker, and a
// newspaper tapped away mid-spin.
#include "story/DialogWindow.h"
#include "StoryTestSupport.h"
#include "TempDir.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "story/DialogElement.h"
#include "story/NewspaperWindow.h"

#include <cmath>
#include <fstream>

namespace {

class DialogWindowTest : public StoryTest {
protected:
    // How far a letter is shown.
    static int shownLetters(const DialogElement& page) {
        int shown = 0;
        for (const RefPtr<VLNode>& child : page.text()->children())
            if (auto* letter = dynamic_cast<VLSprite*>(child.get()); letter && letter->visible())
                shown += letter->opacity() == 255 ? 1 : 0;
        return shown;
    }
    static bool markerShown(const DialogElement& page) {
        return page.nextTriangle()->visible() && page.labelNext()->visible();
    }
    // The speaker window of one conversation's first step, on screen.
    DialogWindow* window(int id) {
        ConversationWindow* conversation = play(id);
        return conversation ? dynamic_cast<DialogWindow*>(conversation->currentDialogShowed()) : nullptr;
    }
};

} // namespace

// Ten letters: a letter and its blip at each tick of 0.03 s, whole on the eleventh tick; a tap before that
// shows every letter at once and the reveal stops. The page's timer runs the ticks.
TEST_F(DialogWindowTest, APageRevealsALetterEachTick) {
    for (const bool tapped : {false, true}) {
        RefPtr<DialogElement> page = DialogElement::elementWithTxt("ABCDEFGHIJ", {6, -30});
        ASSERT_TRUE(page);
        _host->addChild(page.get());
        EXPECT_EQ(page->letterCount(), 10);
        EXPECT_EQ(shownLetters(*page), 0);
        page->startAnimText();
        for (int tick = 1; tick <= 4; ++tick) {
            page->animText(DialogElement::kLetterInterval);
            EXPECT_EQ(page->letterAnimIdx(), tick);
        }
        wait(kStoryDt);
        EXPECT_EQ(shownLetters(*page), 4) << "a letter is whole from its first step";
        if (tapped) {
            page->stopAnimText();
            EXPECT_EQ(shownLetters(*page), 10);
            EXPECT_FALSE(page->isAnimating());
            wait(0.5f);
            EXPECT_EQ(page->letterAnimIdx(), 4) << "no blip after the tap";
        } else {
            for (int tick = 5; tick <= 10; ++tick)
                page->animText(DialogElement::kLetterInterval);
            EXPECT_EQ(page->letterAnimIdx(), 10);
            EXPECT_TRUE(page->isAnimating());
            page->animText(DialogElement::kLetterInterval);
            EXPECT_FALSE(page->isAnimating()) << "whole on the eleventh tick";
            wait(kStoryDt);
            EXPECT_EQ(shownLetters(*page), 10);
        }
        page->removeFromParentAndCleanup(true);
    }
    // On the page's own timer the ten letters take about a third of a second.
    RefPtr<DialogElement> page = DialogElement::elementWithTxt("ABCDEFGHIJ", {6, -30});
    _host->addChild(page.get());
    page->startAnimText();
    wait(0.25f);
    EXPECT_TRUE(page->isAnimating());
    EXPECT_GT(page->letterAnimIdx(), 5);
    wait(0.2f);
    EXPECT_FALSE(page->isAnimating());
    EXPECT_EQ(page->letterAnimIdx(), 10);
    page->removeFromParentAndCleanup(true);
}

// Every page but the last shows the triangle and ". . ." once whole; taps roll through the pages, and the
// window leaves after the last.
TEST_F(DialogWindowTest, OnlyPagesWithANextOneShowTheMarker) {
    DialogWindow* speaker = window(3);
    ASSERT_TRUE(speaker);
    ASSERT_EQ(speaker->dialogElements().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        DialogElement* page = speaker->currentElement();
        ASSERT_EQ(page, speaker->dialogElements()[i].get());
        EXPECT_TRUE(page->isAnimating());
        EXPECT_FALSE(markerShown(*page));
        tap();
        EXPECT_FALSE(page->isAnimating());
        EXPECT_EQ(markerShown(*page), i < 5) << "page " << i;
        wait(ConversationWindow::kClickDelay);
        tap();
        wait(ConversationWindow::kClickDelay);
    }
    wait(0.1f);
    EXPECT_EQ(_host->calls, (std::vector<std::string>{"showMenuLicense"}));
}

// The band's bottom line sits 58 points under the tallest page (116 on a tablet), the grey line 2 above it,
// and the stripe fills the band between the two white lines.
TEST_F(DialogWindowTest, TheBandGrowsWithItsTallestPage) {
    struct Case {
        platform::DeviceProfile::Kind device;
        float k;
    };
    for (const Case c :
         {Case{platform::DeviceProfile::Kind::Phone, 1}, Case{platform::DeviceProfile::Kind::Tablet, 2}}) {
        useStoryDevice(c.device);
        RefPtr<DialogWindow> speaker = DialogWindow::windowWithAvatar(2);
        ASSERT_TRUE(speaker);
        for (const float height : {40.0f, 70.0f, 55.0f}) {
            DialogElement* page = DialogElement::elementWithTxt("A", {6, -30});
            page->setContentSize({10, height * c.k});
            speaker->addDialogElement(page);
        }
        EXPECT_FLOAT_EQ(speaker->dialogMaxHeight(), 70 * c.k);
        EXPECT_FLOAT_EQ(speaker->whiteLineBottom()->position().y, -128 * c.k);
        EXPECT_FLOAT_EQ(speaker->greyLineBottom()->position().y, -126 * c.k);
        const VLSprite* stripe = speaker->blackStripe();
        const float lineHeight = speaker->whiteLineBottom()->contentSize().height;
        EXPECT_FLOAT_EQ(lineHeight, 2 * c.k);
        EXPECT_FLOAT_EQ(stripe->position().y, -128 * c.k + lineHeight);
        EXPECT_FLOAT_EQ(stripe->position().y + stripe->contentSize().height * stripe->scaleY(),
                        speaker->whiteLineTop()->position().y);
        // Wide enough for the screen.
        EXPECT_GE(speaker->whiteLineTop()->contentSize().width * speaker->whiteLineTop()->scaleX(),
                  director()->winSize().width);
    }
}

// Avatar 0 is the instructor without a name; the others carry theirs, the bosses the names they race under.
TEST_F(DialogWindowTest, SpeakersShowTheirPortraitAndName) {
    struct Case {
        int avatar;
        const char* portrait;
        const char* name;
    };
    for (const Case c :
         {Case{0, "character_instructor.png", ""}, Case{2, "character_instructor.png", "Sgt Vaza Dav"},
          Case{3, "character_mechanic.png", "Zaveri"}, Case{4, "vordak.png", "Boom Cruise"},
          Case{7, "blumez.png", "Thor Pedo"}, Case{9, "character_instructor.png", ""}}) {
        RefPtr<DialogWindow> speaker = DialogWindow::windowWithAvatar(c.avatar);
        ASSERT_TRUE(speaker && speaker->avatar()) << c.avatar;
        EXPECT_EQ(speaker->avatar()->texture(), VLTextureCache::sharedTextureCache()->addImage(c.portrait))
            << c.avatar;
        EXPECT_EQ(speaker->avatarNameLabel()->string(), c.name) << c.avatar;
        EXPECT_EQ(speaker->avatarNameLabel()->parent(), speaker->avatar());
        const float height = speaker->avatar()->contentSize().height;
        EXPECT_GE(height, 60) << c.avatar;
        EXPECT_LE(height, 90) << c.avatar;
    }
}

// Every speaker window asks for the band's sheet. One that cannot be read leaves the band out of each window
// and is read again each time, but the log tells it once, not once a window.
TEST_F(DialogWindowTest, AnUnreadableWindowSheetIsToldOnceNotOnceAWindow) {
    TempDir dir;
    std::ofstream(dir.path(DialogWindow::kWindowSheet)) << "<html><body>502 Bad Gateway</body></html>\n";
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    const std::vector<std::string> searchPath = files->searchPath();
    std::vector<std::string> first = searchPath;
    first.insert(first.begin(), dir.root());
    files->setSearchPath(first);
    files->purgeCachedEntries();
    VLSpriteFrameCache::purgeSharedSpriteFrameCache();

    ::testing::internal::CaptureStderr();
    for (int avatar : {1, 2, 3}) {
        RefPtr<DialogWindow> speaker = DialogWindow::windowWithAvatar(avatar);
        ASSERT_TRUE(speaker);
        EXPECT_EQ(speaker->blackStripe(), nullptr);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    files->setSearchPath(searchPath);
    files->purgeCachedEntries();
    VLSpriteFrameCache::purgeSharedSpriteFrameCache();

    std::size_t told = 0;
    for (std::size_t at = 0;
         (at = log.find("sprite sheet " + dir.path(DialogWindow::kWindowSheet), at)) != std::string::npos;
         ++at)
        ++told;
    EXPECT_EQ(told, 1u) << log;
}

// A newspaper spins in from a tenth of its size in 0.7 s; a tap during the spin brings the next step at once.
TEST_F(DialogWindowTest, ASpinningNewspaperCanBeTappedAway) {
    ConversationWindow* conversation = play(0);
    ASSERT_TRUE(conversation);
    auto* first = dynamic_cast<NewspaperWindow*>(conversation->currentDialogShowed());
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->scale(), 0.1f);
    wait(0.2f);
    EXPECT_GT(first->scale(), 0.1f);
    EXPECT_LT(first->scale(), 1.0f);
    tap();
    auto* second = dynamic_cast<NewspaperWindow*>(conversation->currentDialogShowed());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    wait(0.75f);
    EXPECT_NEAR(second->scale(), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fmod(second->rotation(), 360.0f), 0.0f, 1e-3f);
}
