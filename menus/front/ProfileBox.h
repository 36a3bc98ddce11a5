#pragma once

#include "career/CloudUserDefaults.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/WKLWindow.h"

#include <cstddef>
#include <string>
#include <string_view>

class ProfileLayer;
class VLLabelBMFont;
class VLMenu;
class VLMenuItem;
class VLSprite;

// One save slot (0-2) of the profile screen: a framed box with the slot's number and pilot name, its
// progress with a bronze trophy, and buttons to copy the slot down from the cloud, up to it, and to delete
// it. A free slot's box shows its number and "--" alone. The box also does the slot's work: reading its name
// and progress, switching the game to it, renaming it, and the questions and notices of the cloud copy and
// the deletion, during which the profile screen is modal.
class ProfileBox : public WKLWindow {
public:
    // Names have at most this many UTF-16 units.
    static constexpr std::size_t kMaxNameUnits = 15;
    static constexpr const char* kFont = "zozazFontLargeOutline2.fnt";
    static constexpr vlColor3B kCornerColor{63, 161, 155};
    static constexpr vlColor3B kSideColor{224, 219, 56};
    static constexpr vlColor3B kSelectedCornerColor{80, 180, 178};
    static constexpr vlColor3B kSelectedSideColor{255, 255, 205};
    static constexpr int kButtonSound = 36;

    // The slot's keys in the standard defaults: its prefix, "iCloud", then "name" or "prog".
    static std::string nameKey(int profile);
    static std::string progressKey(int profile);
    // The stored name; "--" when there is none, it is empty or it is not text (logged). A name longer than
    // the limit is cut between characters (logged).
    static std::string profileName(int profile);
    // Slot 0 is always in use; another slot is in use when its profile has a name.
    static bool checkIfUsed(int profile);
    // The slot's stored progress percent; 0 when absent or not a finite number.
    static float storedProgress(int profile);
    // The name label's scale for a name of `units` UTF-16 units: 0.95, down to 0.68 for 15.
    static float nameScale(std::size_t units);

    // Autoreleased; null when the window cannot be made.
    [[nodiscard]] static ProfileBox* boxWithProfile(int slot, ProfileLayer* layer);
    [[nodiscard]] bool initWithProfile(int slot, ProfileLayer* layer);

    ProfileBox();
    ~ProfileBox() override;

    int slotProfile() const { return mSlotProfile; }
    bool isUsed() const { return mIsUsed; }
    bool isSelected() const { return mSelected; }

    // The name label, then the full box when the slot is in use.
    void createProfile();
    // The full box: progress, trophy and the three buttons.
    void completeProfileCreation();
    // Back to the name label alone.
    void eraseButtons();
    void refreshLabels();
    float progressPercent() const { return storedProgress(mSlotProfile); }

    // Stores the name when this slot is the current profile, and gives it to the pilot; false (logged,
    // nothing changed) for another slot or when the defaults cannot be written.
    bool changeProfileName(const std::string& name);
    // Saves the current profile, switches to this slot and rebuilds the career from it.
    void loadProfile();
    // loadProfile, then the pilot takes the slot's name.
    void reloadProfile();
    // Highlights the box; with `load`, a slot in use becomes the game's profile.
    void select(bool load);
    void unselect();
    // The profile screen's modal mode while a question or notice is up.
    void setModalMode(bool modal);

    // The buttons: each question in its window, the profile screen modal meanwhile.
    void askDownload();
    void askUpload();
    void askDelete();
    // The copies themselves, each followed by its notice.
    void downloadIcloudProfile();
    void uploadToICloud();

    // The notice that tells how a copy of the named profile went.
    static std::string copyNotice(bool download, CloudUserDefaults::CopyStatus status,
                                  const std::string& name);

    VLLabelBMFont* nameLabel() const { return mNameLbl.get(); }
    VLLabelBMFont* progressLabel() const { return mProgressLbl.get(); }
    VLMenu* menu() const { return mMenu.get(); }
    VLMenuItem* downloadButton() const { return mDownloadButton.get(); }
    VLMenuItem* uploadButton() const { return mUploadButton.get(); }
    VLMenuItem* deleteButton() const { return mDeleteButton.get(); }

private:
    VLMenuItem* cloudButton(const char* text, const char* icon, void (ProfileBox::*action)());
    // A question or notice over the profile screen, the visible screen `screen` while it is up; `answer`
    // gets YES or NO (a notice's close is YES).
    void showWindow(std::string_view screen, const std::string& text, int style, bool warning, float scale,
                    WKLWindow::Block answer);

    int mSlotProfile = 0;
    bool mIsUsed = false;
    bool mSelected = false;
    RefPtr<VLLabelBMFont> mNameLbl;
    RefPtr<VLLabelBMFont> mProgressLbl;
    RefPtr<VLMenuItem> mUploadButton;
    RefPtr<VLMenuItem> mDownloadButton;
    RefPtr<VLMenuItem> mDeleteButton;
    RefPtr<VLSprite> mTrophy;
    RefPtr<VLMenu> mMenu;
    WeakRef<ProfileLayer> mProfileLayer;
};
