/*
 * Checks the large text form: what its counter shows, when Send is enabled, and what reaches the
 * delegate. One test sets limit, image, link and text directly and compares the results with a
 * table. The other types through SDL events, then saves and cancels, with a recording delegate
 * that keeps the texts sent and counts the cancels.
 */
#include "sharing/screens/SHRFormControllerLargeTextField.h"

#include "engine/core/TextureTestSupport.h"
#include "engine/nodes/VLLabelTTF.h"
#include "sharing/core/SHR.h"

#include <cstring>

namespace {

// Stores the form's text at the moment of sending, so later edits do not alter what was recorded.
class Recorder : public SHRFormControllerLargeTextFieldDelegate {
public:
    std::string sharerTitle() const override { return "Twitter"; }
    void sendForm(SHRFormControllerLargeTextField* form) override { sent.push_back(form->text()); }
    void sendDidCancel() override { ++cancelled; }
    std::vector<std::string> sent;
    int cancelled = 0;
};

class LargeTextFieldTest : public TextureTest {
protected:
    // The shared helper is purged before the pool drains, so objects it releases into the pool are
    // freed in the same pass.
    void TearDown() override {
        SHR::purgeCurrentHelper();
        _pool.drain();
        TextureTest::TearDown();
    }
};

TEST_F(LargeTextFieldTest, CounterAndSendFollowTheLimitImageAndLink) {
    struct Case {
        std::uint32_t limit;
        bool image;
        bool link;
        bool allowEmpty;
        std::string text;
        std::string counter;
        bool red;
        bool send;
    };
    // The counter is the limit less the characters and, with an image, less 25 more: 140 - 25 -
    // 100 = 15. Exactly 0 left may still be sent; below 0 the counter is red and Send is off. A
    // limit of 0 means no limit, so no number is shown.
    const Case cases[] = {
        {140, false, false, false, std::string(150, 'a'), "-10", true, false},
        {140, true, false, false, std::string(100, 'a'), "Image + 15", false, true},
        {140, true, false, false, std::string(115, 'a'), "Image  0", false, true},
        {0, false, true, false, "hi", "Link  ", false, true},
        {140, false, false, false, "\xC3\xA9", "139", false, true}, // one character, two bytes
        {0, false, false, false, "", "", false, false},
        {0, false, false, true, "", "", false, true},
        {0, false, false, false, "x", "", false, true},
    };
    RefPtr<Recorder> delegate = RefPtr<Recorder>::make();
    for (const Case& c : cases) {
        SHRFormControllerLargeTextField* form =
            SHRFormControllerLargeTextField::formWithDelegate(delegate.get());
        ASSERT_NE(form, nullptr);
        form->setMaxTextLength(c.limit);
        // Set in each case but counted only when there is an image: the first case gives 140 - 150
        // = -10, not -35.
        form->setImageTextLength(25);
        form->setHasImage(c.image);
        form->setHasLink(c.link);
        form->setAllowSendingEmptyMessage(c.allowEmpty);
        form->setText(c.text);
        EXPECT_EQ(form->counterText(), c.counter) << c.text;
        EXPECT_EQ(form->counter()->string(), c.counter);
        EXPECT_EQ(form->counterIsRed(), c.red) << c.text;
        EXPECT_EQ(form->isSendEnabled(), c.send) << c.text;
    }
}

TEST_F(LargeTextFieldTest, TypingUpdatesTheCounterAndSendReportsTheText) {
    RefPtr<Recorder> delegate = RefPtr<Recorder>::make();
    SHRFormControllerLargeTextField* form = SHRFormControllerLargeTextField::formWithDelegate(delegate.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->sendButtonTitle(), "Send to Twitter");
    form->setMaxTextLength(3);
    // save() obeys the same condition as the button, so nothing reaches the delegate.
    form->save();
    EXPECT_TRUE(delegate->sent.empty()) << "Send is off for an empty text";

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // Four characters against a limit of three: the text is kept whole and the counter goes to -1,
    // rather than the extra character being refused.
    std::strcpy(typed.text.text, "abcd");
    EXPECT_TRUE(form->handleEvent(typed));
    EXPECT_EQ(form->counterText(), "-1");
    EXPECT_FALSE(form->isSendEnabled());
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    EXPECT_TRUE(form->handleEvent(backspace));
    EXPECT_EQ(form->counterText(), "0");
    EXPECT_TRUE(form->isSendEnabled());
    form->save();
    // Just one entry, which also confirms that the earlier save() with an empty text sent nothing.
    EXPECT_EQ(delegate->sent, std::vector<std::string>{"abc"});
    form->cancel();
    EXPECT_TRUE(form->shareIsCancelled());
    EXPECT_EQ(delegate->cancelled, 1);
}

} // namespace
