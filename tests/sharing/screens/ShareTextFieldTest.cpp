/*
 * Checks how a share text field edits, refuses and shows UTF-8 text. Input comes in either as SDL
 * events through `handleEvent`, whose answer says whether the field took the event, or directly
 * through `setText`, `insertText` and `deleteBackward`. What is stored and what is drawn are read
 * separately, since a placeholder or secure entry makes them differ.
 */
#include "sharing/screens/ShareTextField.h"

#include "engine/core/TextureTestSupport.h"
#include "engine/nodes/VLLabelTTF.h"

#include <cstring>

namespace {

class ShareTextFieldTest : public TextureTest {
protected:
    void TearDown() override {
        // Drained before the base class takes down its set-up, so that objects waiting in the pool
        // go while that still stands.
        _pool.drain();
        TextureTest::TearDown();
    }

    static SDL_Event textInput(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event starts zeroed and the last byte is never written, so the text stays
        // terminated; anything longer than the buffer is cut.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        return event;
    }

    static SDL_Event keyDown(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        return event;
    }
};

TEST_F(ShareTextFieldTest, TypedTextLandsOnlyInAFocusedField) {
    ShareTextField* field = ShareTextField::fieldWithWidth(200);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->handleEvent(textInput("ab"))) << "a field without focus takes nothing";
    EXPECT_EQ(field->text(), "");

    field->setFocused(true);
    EXPECT_TRUE(field->handleEvent(textInput("ab")));
    EXPECT_TRUE(field->handleEvent(textInput("c")));
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->handleEvent(keyDown(SDLK_RETURN))) << "Return is the screen's, not the field's";
    EXPECT_TRUE(field->handleEvent(keyDown(SDLK_BACKSPACE)));
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(ShareTextFieldTest, BackspaceRemovesAWholeCharacter) {
    ShareTextField* field = ShareTextField::fieldWithWidth(200);
    ASSERT_NE(field, nullptr);
    // The text grows from 5 bytes to 9. The first deletion must take four bytes and the second
    // two, leaving "caf"; removing single bytes would leave broken UTF-8.
    field->setText("caf\xC3\xA9");         // "café": é is two bytes
    field->insertText("\xF0\x9F\x9A\xA4"); // a speedboat, four bytes
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "caf\xC3\xA9");
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "caf");
    field->setText("");
    EXPECT_FALSE(field->deleteBackward());
}

TEST_F(ShareTextFieldTest, InvalidUTF8IsDroppedWhole) {
    ShareTextField* field = ShareTextField::fieldWithWidth(200);
    ASSERT_NE(field, nullptr);
    field->setText("ok");
    // The second entry starts with a valid "a", which must be refused along with the bad byte
    // after it. As nothing is ever kept, each entry meets the same "ok".
    const char* const broken[] = {
        "\xC3",             // cut short
        "a\x80",            // stray continuation byte
        "\xC0\xAF",         // overlong slash
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xFF",
    };
    for (const char* text : broken) {
        EXPECT_FALSE(field->insertText(text)) << text;
        EXPECT_EQ(field->text(), "ok") << "nothing of a broken input is kept";
    }
}

TEST_F(ShareTextFieldTest, SecureEntryDrawsBulletsButKeepsTheText) {
    ShareTextField* field = ShareTextField::fieldWithWidth(200);
    ASSERT_NE(field, nullptr);
    field->setPlaceholder("Password");
    EXPECT_EQ(field->displayedText(), "Password");
    field->setSecureTextEntry(true);
    // Three bytes but two characters, so two bullets are expected.
    field->setText("p\xC3\xA9");
    EXPECT_EQ(field->text(), "p\xC3\xA9");
    EXPECT_EQ(field->displayedText(), std::string(ShareTextField::kBullet) + ShareTextField::kBullet)
        << "one bullet a character, not a byte";
    // The label is what reaches the screen, so it must carry the bullets and not the stored text.
    EXPECT_EQ(field->label()->string(), field->displayedText());
}

} // namespace
