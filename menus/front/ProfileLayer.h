#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLLayerColor.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/ControlProtocol.h"
#include "ui/widgets/WKLTextField.h"

#include <array>
#include <string>

class ControlProfile;

class ProfileBox;
class VLLabelBMFont;
class VLMenu;
class VLMenuItemSprite;
class VLSprite;
class WKLWindow;

// The profile screen's layer: the three save slots as boxes, the name field at the top right with the
// status line above it ("Create New Profile" or "Change Profile Name", for the selected slot), the greeting
// at the top left and Back. Touching a box selects it, and loads its profile when the slot is in use; a
// name typed and confirmed with Return creates the selected free slot (and switches to it) or renames the
// current one. While a box's question or notice is up the screen is modal: dimmed, the field hidden, the
// menus below off and the boxes untouchable.
class ProfileLayer : public VLLayerColor, public WKLTextFieldDelegate, public ControlProtocol {
public:
    static constexpr int kTouchPriority = -200;
    static constexpr float kBackFade = 0.75f;
    static constexpr std::uint8_t kModalOpacity = 200;

    // Whether a name change from `text` (bytes [from, from + length) replaced) keeps the name within the
    // limit: at most 15 UTF-16 units.
    static bool nameFits(const std::string& text, std::size_t from, std::size_t length,
                         std::string_view replacement);
    // The name trimmed of white space and line ends at both ends.
    static std::string trimmedName(std::string_view text);

    ProfileLayer();
    ~ProfileLayer() override;
    // Saves the current profile, then builds the screen.
    [[nodiscard]] bool init() override;

    void createProfileBoxes();
    // Slot 1 gives box 2, slot 2 box 3, anything else box 1.
    ProfileBox* boxForProfile(int profile) const;
    void updateStatusLbl();
    // The field's text as the selected slot's name: creates a free slot, renames one in use; a blank name
    // does nothing.
    void saveFieldName();
    void hideTxtField();
    void showTxtField();
    // Removes every stored key of the slot, its cloud-mirrored ones and its plain ones alike, then writes the
    // defaults. Nothing else goes, whatever its name begins with.
    static void wipeProfile(int profile);
    // Whether the defaults key is one the game keeps for the slot: its prefix, then "iCloud" and any name
    // (the cloud-mirrored keys), or its prefix and the name of one of the plain per-profile keys.
    static bool isKeyOfSlot(std::string_view key, int profile);
    // The box's slot wiped; the game goes on with slot 0.
    void deleteProfile(ProfileBox* box);
    void unselectBoxes();
    // Touches a box other than the selected one: it becomes selected (loading a slot in use), and the field
    // edits its name.
    void selectBox(ProfileBox* box);

    // Dimmed, field hidden, menus off and no touches (YES); back to the screen (NO).
    void setModalMode(bool modal);
    bool isModal() const { return mModal; }
    // Adds a question or notice window at the centre of the screen.
    void showWindow(WKLWindow* window);
    // The last window shown, while it is up.
    WKLWindow* window() const { return mWindow.get(); }

    // Back: the field fades, the career is rebuilt from the current profile, and the title menu fades in.
    void onBack();

    // The field's delegate.
    bool textField(WKLTextField* field, std::size_t from, std::size_t length,
                   std::string_view replacement) override;
    bool textFieldShouldEndEditing(WKLTextField* field) override;
    bool textFieldShouldReturn(WKLTextField* field) override;
    // The status line says why a typed name was not taken, until the next change or selection.
    void textFieldDidRefuse(WKLTextField* field, std::string_view typed, bool drawable) override;
    static constexpr const char* kNameTooLong = "15 letters at most";
    static constexpr const char* kNameNotDrawable = "Plain letters only";

    // The screen is for the mouse and the keyboard; of the controls only Back (B, or Escape once the name
    // field no longer edits) answers, while no window is up.
    void setupControllerForLayer() override;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    // The field edits from the start.
    void onEnter() override;
    void onExit() override;

    WKLTextField* textFieldNode() const { return mTextField.get(); }
    VLLabelBMFont* statusLabel() const { return mStatusText.get(); }
    VLLabelBMFont* greetingLabel() const { return mLabelGreetings.get(); }
    ProfileBox* selectedBox() const { return mCurrentBoxSelected.get(); }
    VLMenuItemSprite* backButton() const { return mBackButton.get(); }

private:
    // The greeting scaled to the room the status leaves it on the top line.
    void fitGreeting();

    CGSize winSize{};
    RefPtr<WKLTextField> mTextField;
    RefPtr<VLSprite> mBack;
    RefPtr<VLMenuItemSprite> mBackButton;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<VLLabelBMFont> mStatusText;
    RefPtr<ProfileBox> mProfileBox1;
    RefPtr<ProfileBox> mProfileBox2;
    RefPtr<ProfileBox> mProfileBox3;
    WeakRef<ProfileBox> mCurrentBoxSelected;
    RefPtr<VLLabelBMFont> mLabelGreetings;
    RefPtr<VLMenu> mMenu;
    WeakRef<WKLWindow> mWindow;
    bool mModal = false;
    bool mLeaving = false;
};
