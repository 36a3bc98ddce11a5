/*
 * Builds and runs one save slot's box: it reads the slot's name and progress from the standard
 * defaults, lays out labels and buttons to show them, and carries out renaming, switching and
 * cloud copies. The static readers give the stored state and refreshLabels puts it on the screen,
 * so it has to run after the slot's keys change. A button press goes from an ask method through
 * showWindow to a yes-or-no answer, then to a copy with its notice or to ProfileLayer's deletion.
 * Modal mode starts with the question and ends when the last window of that chain closes.
 */
#include "menus/front/ProfileBox.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/VisibleScreen.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/LocalizedFormat.h"
#include "career/PilotPlayer.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemLabel.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/ProfileLayer.h"
#include "platform/core/Defaults.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCodec.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLTextField.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using platform::Defaults;
using platform::Log;
using platform::PropertyValue;

namespace {

// Both the text drawn for a free slot and the marker that checkIfUsed and reloadProfile compare
// with, so profileName has to return exactly this for a slot without a usable name.
constexpr const char* kFree = "--";
// showWindow picks between this pair and the warning pair below, which marks a risky copy or a
// refused one.
constexpr vlColor3B kPlainCorner{255, 255, 0};
constexpr vlColor3B kPlainCenter{0, 0, 255};
constexpr vlColor3B kWarningCorner{166, 166, 166};
constexpr vlColor3B kWarningCenter{255, 0, 0};
constexpr int kBoxStyle = 34;
// Points between a name and the progress beside it.
constexpr float kProfileNameGap = 6;

// The first number belongs to the copy's source and the second to what it overwrites: cloud then
// local here, local then cloud in the upload question. The doubled percent signs print as one.
constexpr const char* kDownloadQuestion =
    "Download from iCloud a saved game with\na progression of %.0f%% bronze "
    "trophies\nover a local file with %.0f%%?";
constexpr const char* kUploadQuestion =
    "Upload to iCloud a saved game with\na progression of %.0f%% bronze trophies\nover a %.0f%% one?";
constexpr const char* kWarning = "Warning. ";

// The text of the cloud buttons: the bitmap font at the text field's size.
constexpr float kButtonFontSize = 25;

} // namespace

// "iCloud" directly after the prefix is what ProfileLayer::isKeyOfSlot looks for, so the name and
// progress keys go when the slot is wiped. With the prefix "11" the name key is "11iCloudname".
std::string ProfileBox::nameKey(int profile) {
    return GlobalSettings::profSaveStr(profile) + "iCloud" + PilotPlayer::kNameKey;
}

std::string ProfileBox::progressKey(int profile) {
    return GlobalSettings::profSaveStr(profile) + "iCloud" + GlobalDataManager::kProgressKey;
}

std::string ProfileBox::profileName(int profile) {
    const PropertyValue stored = Defaults::standard().object(nameKey(profile));
    const std::string* name = stored.string();
    // An absent value is an ordinary free slot and passes silently; a value that is present but
    // not a string, or not text, is logged.
    if (!stored.isNull() && (!name || !platform::PlistCodec::isText(*name))) {
        Log::warning("profiles: the name of slot %d is not text; the slot reads as free", profile);
        return kFree;
    }
    if (!name || name->empty())
        return kFree;
    // Length is counted in UTF-16 units, as in ProfileLayer::nameFits, not in bytes. The cut
    // applies to the returned copy; the stored name is left as it is.
    if (WKLTextField::utf16Length(*name) > kMaxNameUnits) {
        Log::warning("profiles: the name of slot %d is longer than %zu characters; it is shown cut", profile,
                     kMaxNameUnits);
        return std::string(WKLTextField::prefixOfUnits(*name, kMaxNameUnits));
    }
    return *name;
}

// Slot 0 answers before its name is read, so it gets the full box even while its name shows as
// "--".
bool ProfileBox::checkIfUsed(int profile) {
    return profile == 0 || profileName(profile) != kFree;
}

float ProfileBox::storedProgress(int profile) {
    const PropertyValue stored = Defaults::standard().object(progressKey(profile));
    // A value of another type counts as 0, and so does NaN or an infinity, which would otherwise
    // be printed in the progress label.
    const double value = stored.isNumber() ? stored.toDouble() : 0.0;
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

float ProfileBox::nameScale(std::size_t units) {
    // The tests run from long to short and the first match wins: 13 units fail 15 and 14 and give
    // 0.8, while 10 or fewer fall through to 0.95.
    if (units >= 15)
        return 0.68f;
    if (units >= 14)
        return 0.71f;
    if (units >= 12)
        return 0.8f;
    if (units >= 11)
        return 0.85f;
    return 0.95f;
}

// The caller has to retain the box to keep it; ProfileLayer does so in its mProfileBox members.
ProfileBox* ProfileBox::boxWithProfile(int slot, ProfileLayer* layer) {
    auto* box = newAutoreleased<ProfileBox>();
    return box->initWithProfile(slot, layer) ? box : nullptr;
}

ProfileBox::ProfileBox() = default;
ProfileBox::~ProfileBox() = default;

bool ProfileBox::initWithProfile(int slot, ProfileLayer* layer) {
    const float k = MenuButtons::deviceFactor();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    if (!initWithSize({screen.width - 5 * k, 62 * k}, 255, "", 0, {0, 0}, false, 4, kBoxStyle, kCornerColor,
                      kSideColor))
        return false;
    // The slot must be set before createProfile, which reads it to choose the keys and decide
    // between the bare and the full box.
    mSlotProfile = slot;
    mProfileLayer = layer;
    createProfile();
    // The name label is the one part the box cannot do without; a missing trophy, progress label
    // or button is tolerated wherever it is used.
    return mNameLbl != nullptr;
}

void ProfileBox::createProfile() {
    const float k = MenuButtons::deviceFactor();
    mNameLbl = VLLabelBMFont::labelWithString(kFree, kFont);
    if (!mNameLbl)
        return;
    mNameLbl->setAnchorPoint({0, 0.5f});
    mNameLbl->setPosition({14 * k, contentSize().height / 2});
    addChild(mNameLbl.get());
    mIsUsed = checkIfUsed(mSlotProfile);
    if (mSlotProfile == 0 || mIsUsed) {
        // Clearing first keeps a second set of labels and buttons from piling up. refreshLabels
        // comes last because it fills the progress label and fits the name beside it.
        eraseButtons();
        completeProfileCreation();
        refreshLabels();
    }
}

VLMenuItem* ProfileBox::cloudButton(const char* text, const char* icon, void (ProfileBox::*action)()) {
    VLLabelBMFont* label =
        VLLabelBMFont::labelWithString(platform::Localization::localized(text), WKLTextField::kFont);
    if (!label)
        return nullptr;
    // The box owns the menu, the menu its items and the items their callbacks, so a strong
    // reference here would be a cycle that keeps the box alive for good. Locking it inside the
    // callback keeps the box alive while the action runs.
    WeakRef<ProfileBox> weak(this);
    VLMenuItemLabel* item = VLMenuItemLabel::itemWithLabel(label, [weak, action](VLMenuItem*) {
        if (RefPtr<ProfileBox> self = weak.get())
            (self.get()->*action)();
    });
    if (!item)
        return nullptr;
    const float k = MenuButtons::deviceFactor();
    const float scale = WKLTextField::scaleForFontSize(kButtonFontSize * k);
    item->setScale(scale);
    const CGSize size = item->contentSize();
    // The icon under the text, in the item's own (unscaled) points.
    if (VLSprite* picture = VLSprite::spriteWithSpriteFrameName(icon)) {
        // A child is drawn at its parent's scale, so the inverse cancels it: in an item scaled 0.5
        // the icon gets 2 and appears at its own size. The drop below is divided by the scale for
        // the same reason.
        picture->setScale(1 / scale);
        const float drop = 25 * k / scale;
        picture->setPosition({size.width / 2, size.height / 2 - drop});
        item->addChild(picture, -1);
        const CGSize iconSize{picture->contentSize().width / scale, picture->contentSize().height / scale};
        // The touch area is the union of text and icon. With text 40 wide and an icon 60 wide,
        // left is min(0, 20 - 30) = -10 and right is max(40, 50) = 50, so the area is 60 wide;
        // bottom goes negative in the same way when the icon hangs below the text.
        const float left = std::min(0.0f, size.width / 2 - iconSize.width / 2);
        const float bottom = std::min(0.0f, size.height / 2 - drop - iconSize.height / 2);
        const float right = std::max(size.width, size.width / 2 + iconSize.width / 2);
        item->setActiveArea({{left, bottom}, {right - left, size.height - bottom}});
    } else {
        Log::error("profiles: no frame %s", icon);
    }
    return item;
}

// Expects a box without a progress label and trophy, since the old menu is the one part it removes
// itself. createProfile calls eraseButtons first, and ProfileLayer::saveFieldName calls this for a
// slot that was free.
void ProfileBox::completeProfileCreation() {
    const float k = MenuButtons::deviceFactor();
    const float w = contentSize().width, h = contentSize().height;
    const float nameX = mNameLbl ? mNameLbl->position().x : 14 * k;
    mProgressLbl = VLLabelBMFont::labelWithString("0%", kFont);
    if (mProgressLbl) {
        // Anchored on the right, the number grows toward the name and never into the trophy: with
        // the name at 14k it ends at 194k and the trophy starts at 196k.
        mProgressLbl->setAnchorPoint({1, 0.5f});
        mProgressLbl->setPosition({nameX + 180 * k, h / 2});
        addChild(mProgressLbl.get());
    }
    mTrophy = VLSprite::spriteWithSpriteFrameName("large_bronze_trophy.png");
    if (mTrophy) {
        mTrophy->setAnchorPoint({0, 0.5f});
        mTrophy->setPosition({nameX + 180 * k + 2 * k, h / 2});
        addChild(mTrophy.get());
    }
    mDownloadButton = cloudButton("download", "cloudDownload.png", &ProfileBox::askDownload);
    mUploadButton = cloudButton("upload", "cloudUpload.png", &ProfileBox::askUpload);
    WeakRef<ProfileBox> weak(this);
    mDeleteButton = MenuButtons::frameButton("deleteProfile.png", [weak] {
        if (RefPtr<ProfileBox> self = weak.get())
            self->askDelete();
    });
    if (mMenu)
        mMenu->removeFromParent();
    // With the menu at the box's origin, the items' positions below are in the box's own
    // coordinates.
    mMenu = VLMenu::menuWithItems({});
    mMenu->setPosition({0, 0});
    const auto place = [&](const RefPtr<VLMenuItem>& item, CGPoint at) {
        if (!item)
            return;
        // Each x given to place is the button's right edge. A button that could not be made is
        // skipped and the others keep their places.
        item->setAnchorPoint({1, 0.5f});
        item->setPosition(at);
        mMenu->addChild(item.get());
    };
    // The text sits 15k above the middle because its icon hangs 25k lower, at 10k below the
    // middle, so the pair stays roughly centred.
    place(mDownloadButton, {w - 150 * k, h / 2 + 15 * k});
    place(mUploadButton, {w - 70 * k, h / 2 + 15 * k});
    place(mDeleteButton, {w - 15 * k, h / 2});
    addChild(mMenu.get());
}

void ProfileBox::eraseButtons() {
    // The list holds its own references, so the nodes stay alive while they are detached. Removing
    // the menu takes its buttons along; their members are cleared below so that the getters return
    // null for a bare box.
    for (RefPtr<VLNode> node : {RefPtr<VLNode>(mProgressLbl), RefPtr<VLNode>(mTrophy), RefPtr<VLNode>(mMenu)})
        if (node)
            node->removeFromParent();
    mProgressLbl = nullptr;
    mTrophy = nullptr;
    mMenu = nullptr;
    mUploadButton = nullptr;
    mDownloadButton = nullptr;
    mDeleteButton = nullptr;
}

void ProfileBox::refreshLabels() {
    if (mProgressLbl)
        mProgressLbl->setString(LocalizedFormat::format("%.0f%%", {static_cast<double>(progressPercent())}));
    if (mNameLbl) {
        const std::string name = profileName(mSlotProfile);
        mNameLbl->setString(LocalizedFormat::format("%d.  %@", {mSlotProfile + 1, name}));
        // The first scale depends on the name's length alone, without the number before it;
        // fitLabel then limits the result to the real room.
        mNameLbl->setScale(nameScale(WKLTextField::utf16Length(name)));
        // Our font is wider than the one these scales were made for: a long name is drawn smaller still
        // rather than run into the progress beside it.
        if (mProgressLbl) {
            // The label is anchored on its right, so its left edge is the position less the drawn
            // width, measured after the new percentage is set. If it is 30k wide and ends at 194k,
            // its left edge is 164k, and a name at 14k gets 164k - 14k - 6k = 144k.
            const float progressLeft =
                mProgressLbl->position().x - mProgressLbl->contentSize().width * mProgressLbl->scaleX();
            WKLGrid::fitLabel(mNameLbl.get(), progressLeft - mNameLbl->position().x -
                                                  kProfileNameGap * MenuButtons::deviceFactor());
        }
    }
}

bool ProfileBox::changeProfileName(const std::string& name) {
    // A new slot therefore has to be loaded before it is named, as ProfileLayer::saveFieldName
    // does. The name's length and blanks are not checked here; the text field's delegate and
    // trimmedName see to that.
    if (GlobalSettings::sharedInstance()->currentProfile() != mSlotProfile)
        return false;
    Defaults& defaults = Defaults::standard();
    const std::string key = nameKey(mSlotProfile);
    // Kept for the way back: if the write to disk fails, this value is restored, or the key is
    // removed when there was none, so that a free slot reads as free again.
    const PropertyValue before = defaults.object(key);
    bool stored = defaults.set(key, name);
    if (stored) {
        // The lock spans the pilot's change, the synchronize and the rollback, so other holders of
        // it do not see a half-made rename.
        std::lock_guard lock(GlobalDataManager::careerLock());
        if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer()) {
            pilot->setName(name);
            pilot->save();
        }
        stored = CloudUserDefaults::synchronize();
        if (!stored) {
            // What the disk holds stays the name; so do the defaults and the pilot.
            if (before.isNull())
                defaults.remove(key);
            else
                defaults.set(key, before);
            if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer())
                pilot->loadName();
        }
    }
    if (!stored)
        Log::error("profiles: the name of slot %d cannot be stored; it stays %s", mSlotProfile,
                   profileName(mSlotProfile).c_str());
    // Runs after success and failure alike, so the label shows what is really stored.
    refreshLabels();
    return stored;
}

void ProfileBox::loadProfile() {
    // The order matters: saving comes first, while the old slot is still current, so its data go
    // under its own keys; the rebuild comes last so that it reads the new slot.
    AppDelegate::saveStuff();
    GlobalSettings::sharedInstance()->changeProfile(mSlotProfile);
    AppDelegate::reconstructDatas();
}

void ProfileBox::reloadProfile() {
    loadProfile();
    const std::string name = profileName(mSlotProfile);
    // A nameless slot, which can be slot 0, leaves the pilot with the name the rebuild gave it
    // instead of "--".
    if (name == kFree)
        return;
    std::lock_guard lock(GlobalDataManager::careerLock());
    if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer()) {
        pilot->setName(name);
        pilot->save();
    }
}

void ProfileBox::select(bool load) {
    mSelected = true;
    recolorSide(kSelectedSideColor);
    recolorCorners(kSelectedCornerColor);
    // Read again because a name may have been stored or wiped since the box was made.
    mIsUsed = checkIfUsed(mSlotProfile);
    // Selecting a free slot leaves the game on its previous profile; the switch waits until a name
    // is entered and ProfileLayer::saveFieldName loads the slot. That method passes false here,
    // having loaded it already.
    if (load && mIsUsed)
        reloadProfile();
}

void ProfileBox::unselect() {
    mSelected = false;
    recolorSide(kSideColor);
    recolorCorners(kCornerColor);
}

void ProfileBox::setModalMode(bool modal) {
    if (RefPtr<ProfileLayer> layer = mProfileLayer.get())
        layer->setModalMode(modal);
}

void ProfileBox::showWindow(std::string_view screen, const std::string& text, int style, bool warning,
                            float scale, WKLWindow::Block answer) {
    RefPtr<ProfileLayer> layer = mProfileLayer.get();
    if (!layer)
        return;
    auto window = RefPtr<WKLWindow>::make();
    if (!window->initConfirmWindowWithTxt(text, 4, style, warning ? kWarningCorner : kPlainCorner,
                                          warning ? kWarningCenter : kPlainCenter, std::move(answer))) {
        Log::error("profiles: the window \"%s\" cannot be shown", text.c_str());
        // The callers turn modal mode on before they get here. Without a window no answer will
        // come to end it, and the screen would stay with its menu and touches off.
        setModalMode(false);
        return;
    }
    // Our font is wider than the one these scales were chosen for: a long question is made to fit the screen.
    const float room = VLDirector::sharedDirector()->winSize().width - 10 * MenuButtons::deviceFactor();
    const float width = window->contentSize().width;
    // The wanted scale is an upper limit. On a screen 480 wide with a device factor of 1 the room
    // is 470, so a window 600 wide asked for at 0.94 is drawn at about 0.78. The width test avoids
    // a division by zero.
    window->setScale(width > 0 ? std::min(scale, room / width) : scale);
    layer->showWindow(window.get());
    VisibleScreen::enter(screen);
}

void ProfileBox::askDownload() {
    MenuButtons::playSound(kButtonSound);
    setModalMode(true);
    // An unsafe copy is still offered; it gets the "Warning. " prefix and the warning colours, and
    // the player decides.
    const bool safe = CloudUserDefaults::isSafeToDownloadCurrentProfile(mSlotProfile);
    const std::string text =
        LocalizedFormat::format(std::string(safe ? "" : kWarning) + kDownloadQuestion,
                                {static_cast<double>(EventManager::iCloudProgressPercentFor(mSlotProfile)),
                                 static_cast<double>(CloudUserDefaults::localProgressFor(mSlotProfile))});
    WeakRef<ProfileBox> weak(this);
    showWindow("profile download question", text, kStyleYesNo, !safe, 0.94f, [weak](bool yes) {
        // On YES modal mode stays on, because the copy's notice follows and ends it when closed;
        // NO ends it at once.
        if (RefPtr<ProfileBox> self = weak.get())
            yes ? self->downloadIcloudProfile() : self->setModalMode(false);
    });
}

void ProfileBox::askUpload() {
    MenuButtons::playSound(kButtonSound);
    setModalMode(true);
    const bool safe = CloudUserDefaults::isSafeToUploadCurrentProfile(mSlotProfile);
    const std::string text =
        LocalizedFormat::format(std::string(safe ? "" : kWarning) + kUploadQuestion,
                                {static_cast<double>(CloudUserDefaults::localProgressFor(mSlotProfile)),
                                 static_cast<double>(EventManager::iCloudProgressPercentFor(mSlotProfile))});
    WeakRef<ProfileBox> weak(this);
    showWindow("profile upload question", text, kStyleYesNo, !safe, safe ? 0.95f : 0.93f, [weak](bool yes) {
        if (RefPtr<ProfileBox> self = weak.get())
            yes ? self->uploadToICloud() : self->setModalMode(false);
    });
}

void ProfileBox::askDelete() {
    setModalMode(true);
    const std::string text =
        LocalizedFormat::format("Delete saved game named %@?", {profileName(mSlotProfile)});
    WeakRef<ProfileBox> weak(this);
    showWindow("profile delete question", text, kStyleYesNo, false, 0.94f, [weak](bool yes) {
        RefPtr<ProfileBox> self = weak.get();
        if (!self)
            return;
        // The deletion runs while the screen is still modal, so the slot's keys and the selection
        // are settled before touches return. Modal mode then ends after either answer, as no
        // notice follows.
        if (yes)
            if (RefPtr<ProfileLayer> layer = self->mProfileLayer.get())
                layer->deleteProfile(self.get());
        self->setModalMode(false);
    });
}

std::string ProfileBox::copyNotice(bool download, CloudUserDefaults::CopyStatus status,
                                   const std::string& name) {
    using Status = CloudUserDefaults::CopyStatus;
    switch (status) {
    case Status::Done:
        return LocalizedFormat::format(
            download ? "Download of profile %@ completed" : "Upload of profile %@ completed", {name});
    case Status::Pending:
        return LocalizedFormat::format("Download of profile %@ is waiting\nfor the cloud", {name});
    case Status::NothingToUpload:
        return LocalizedFormat::format("Upload of profile %@ refused:\nthere is nothing to upload", {name});
    // Failed leaves the switch for the shared text at the end. Pending and NothingToUpload ignore
    // `download`, since each belongs to one direction.
    case Status::Failed:
        break;
    }
    return LocalizedFormat::format(download ? "Download of profile %@ failed" : "Upload of profile %@ failed",
                                   {name});
}

void ProfileBox::downloadIcloudProfile() {
    const CloudUserDefaults::CopyStatus status = CloudUserDefaults::downloadiCloudDataFor(mSlotProfile);
    // The copy may have changed the slot's name and progress, so the box and the layer's status
    // are redrawn before the notice, which also reads the name afresh.
    refreshLabels();
    if (RefPtr<ProfileLayer> layer = mProfileLayer.get())
        layer->updateStatusLbl();
    setModalMode(true);
    // Pending is not a refusal: a download still waiting for the cloud is shown in the plain
    // colours.
    const bool refused = status == CloudUserDefaults::CopyStatus::Failed;
    WeakRef<ProfileBox> weak(this);
    showWindow("profile download notice", copyNotice(true, status, profileName(mSlotProfile)), kStyleOk,
               refused, 0.94f, [weak](bool) {
                   if (RefPtr<ProfileBox> self = weak.get())
                       self->setModalMode(false);
               });
}

void ProfileBox::uploadToICloud() {
    const CloudUserDefaults::CopyStatus status = CloudUserDefaults::uploadToiCloudFor(mSlotProfile);
    setModalMode(true);
    // Having nothing to upload counts as refused as well, so that notice takes the warning
    // colours.
    const bool refused = status == CloudUserDefaults::CopyStatus::Failed ||
                         status == CloudUserDefaults::CopyStatus::NothingToUpload;
    WeakRef<ProfileBox> weak(this);
    showWindow("profile upload notice", copyNotice(false, status, profileName(mSlotProfile)), kStyleOk,
               refused, 0.94f, [weak](bool) {
                   if (RefPtr<ProfileBox> self = weak.get())
                       self->setModalMode(false);
               });
}
