#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "platform/core/PngImage.h"
#include "sharing/core/MailMessage.h"
#include "sharing/core/SHRError.h"
#include "sharing/screens/ShareNavigation.h"

#include <optional>
#include <string>

#include <functional>

// The game's mail composer: the message's recipients, subject, a preview of the body and its attachments,
// with Cancel, Save (the message as an .eml file in the documents' "Mail" folder) and, when the desktop has
// a mail program ("xdg-email"), Send, which hands the message to it. A composer can be made when there is a
// screen to show it on and it can at least save.
class SHRMailComposer : public ShareNavigation {
public:
    enum Result { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };
    static constexpr const char* kMailProgram = "xdg-email";

    // None when no composer can be shown here.
    [[nodiscard]] static SHRMailComposer* composer();
    // Whether mail can leave the game: the mail folder can be written, or a mail program is there.
    static bool canSendMail();
    static bool canSave();
    static bool hasMailProgram();
    // The folder the saved messages go to, created when missing; empty when it cannot be made.
    static std::string mailFolder();

    std::string className() const override { return "MFMailComposeViewController"; }

    const MailMessage& message() const { return _message; }
    void setMessage(MailMessage message);
    // The picture shown in the preview (the image attachment as the item holds it).
    void setPreviewImage(std::optional<platform::PngImage> image);
    // Told once how the player left the composer; what it holds lives until then.
    using Delegate =
        std::function<void(SHRMailComposer* composer, int result, const std::optional<SHRError>& error)>;
    void setMailComposeDelegate(Delegate delegate) { _delegate = std::move(delegate); }

    void cancel();
    // Writes the .eml; the path written, empty when it failed.
    std::string save();
    void send();
    // The file the last save wrote.
    const std::string& savedPath() const { return _savedPath; }

private:
    void report(int result, const std::optional<SHRError>& error = std::nullopt);
    std::string writeMessage(const std::string& folder);

    MailMessage _message;
    Delegate _delegate;
    RefPtr<SHRViewController> _page;
    std::string _savedPath;
};
