#pragma once

#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"
#include "story/ConversationProtocol.h"

#include <string>
#include <vector>

class DialogElement;
class VLAction;
class VLLabelBMFont;

// A speaker window: a band across the whole screen (a blue stripe between white and grey lines, over a
// darkened screen) with the speaker's portrait standing on its top edge, the name beside it, and one page
// of text at a time inside it. Its origin is the band's top-left corner; the band grows downwards with its
// tallest page. A tap finishes the page that is rolling, or turns to the next page; after the last page
// the conversation moves on. It fades in and out in 0.3 s.
//
//     avatar  speaker               portrait
//     1       the friend            character_friend.png
//     2       the instructor        character_instructor.png   "Sgt Vaza Dav"
//     3       the mechanic          character_mechanic.png     "Zaveri"
//     4-7     the rival bosses      vordak.png, tillux.png, oskevar.png, blumez.png
//     other   the instructor, unnamed
//
// The bosses go by the names of the pilots who race their class's championship, so that the speaker and the
// racer agree.
class DialogWindow : public VLSprite, public ConversationProtocol {
public:
    static constexpr const char* kNameFont = "zozazFontLarge2.fnt";
    static constexpr const char* kWindowSheet = "window.plist";
    static constexpr const char* kWindowSheetImage = "window.png";
    static constexpr const char* kBandFrame = "center.png";
    static constexpr const char* kLineFrame = "whiteLine.png";
    static constexpr float kFadeTime = 0.3f;
    static constexpr float kPageFadeTime = 0.1f;
    static constexpr float kBandStretch = 100;
    static constexpr std::uint8_t kBlackScreenOpacity = 200;
    static constexpr vlColor3B kStripeColor{0, 0, 255};
    static constexpr vlColor3B kGreyLineColor{125, 125, 125};
    static constexpr const char* kFriendName = "Mika";
    static constexpr const char* kInstructorName = "Sgt Vaza Dav";
    static constexpr const char* kMechanicName = "Zaveri";
    // The pilots whose names the bosses of avatars 4 to 7 go by: the champions of classes C, B, A and S.
    static constexpr int kBossPilots[4] = {12, 30, 54, 82};

    // The portrait's image of an avatar.
    static const char* portraitFor(int avatar);
    // The speaker's name of an avatar; empty for the unnamed instructor.
    static std::string nameFor(int avatar);

    // Autoreleased.
    [[nodiscard]] static DialogWindow* windowWithAvatar(int avatar);
    DialogWindow();
    ~DialogWindow() override;
    // The band, the portrait and the name; a missing portrait leaves the name alone, with one log line.
    [[nodiscard]] bool initWithAvatar(int avatar);

    // Appends a page; the band fits the tallest page so far.
    void addDialogElement(DialogElement* page);
    // Lays the band's bottom lines and its stripe under the tallest page.
    void recalculatePositions();
    // Shows page `i`; false when there is no such page or it is already on screen.
    bool showElementAt(int i);
    // The end of the fade-out: the conversation takes the window away.
    void fadeOutOver();

    void showNextElement() override;
    void showAnimation() override;
    void hideAnimation() override;
    void setConversationWindow(ConversationWindow* window) override;

    int avatarName() const { return mAvatarName; }
    const std::vector<RefPtr<DialogElement>>& dialogElements() const { return mDialogElementArray; }
    DialogElement* currentElement() const { return mCurrentDiagElement.get(); }
    int currentElementPos() const { return mCurrentElementPos; }
    float dialogMaxHeight() const { return mDialogMaxHeight; }
    VLSprite* avatar() const { return mAvatar.get(); }
    VLLabelBMFont* avatarNameLabel() const { return mAvatarNameLabel.get(); }
    VLSprite* whiteLineTop() const { return mWhiteLineTop.get(); }
    VLSprite* whiteLineBottom() const { return mWhiteLineBottom.get(); }
    VLSprite* greyLineBottom() const { return mGreyLineBottom.get(); }
    VLSprite* blackStripe() const { return mBlackStripe.get(); }
    VLSprite* blackScreen() const { return mBlackScreen.get(); }

private:
    // A piece of the band: the frame stretched across the screen, behind the window's content.
    RefPtr<VLSprite> bandPiece(const char* frame, float scaleY, CGPoint position, vlColor3B color,
                               std::uint8_t opacity);

    RefPtr<VLNode> mWindowSprite;
    RefPtr<VLSprite> mAvatar;
    RefPtr<VLSprite> mBlackScreen;
    RefPtr<VLSprite> mBlackStripe;
    RefPtr<VLSprite> mWhiteLineTop;
    RefPtr<VLSprite> mWhiteLineBottom;
    RefPtr<VLSprite> mGreyLineTop;
    RefPtr<VLSprite> mGreyLineBottom;
    int mAvatarName = 0;
    RefPtr<VLLabelBMFont> mAvatarNameLabel;
    WeakRef<ConversationWindow> mConversationRef;
    RefPtr<VLAction> mFadeOutAction;
    RefPtr<VLAction> mFadeInAction;
    std::vector<RefPtr<DialogElement>> mDialogElementArray;
    float mDialogMaxHeight = 0;
    RefPtr<DialogElement> mCurrentDiagElement;
    int mCurrentElementPos = 0;
};
