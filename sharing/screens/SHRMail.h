#pragma once

#include "sharing/screens/SHRMailComposer.h"
#include "sharing/screens/SHRSharer.h"

// Shares by mail through the game's composer: the item's title as subject, its text (HTML unless the item
// says otherwise) with its address and a line for an attached file, its file and image as attachments.
// It needs neither a login nor the internet, and never shows a share form.
class SHRMail : public SHRSharer {
public:
    std::string sharerTitle() const override;
    std::string sharerId() const override { return "SHRMail"; }
    bool canShareText() const override { return true; }
    bool canShareURL() const override { return true; }
    bool canShareImage() const override { return true; }
    bool canShareFileOfMimeType(const std::string&, std::size_t) const override { return true; }
    bool shareRequiresInternetConnection() const override { return false; }
    bool requiresAuthentication() const override { return false; }
    bool canShare() const override { return SHRMailComposer::canSendMail(); }
    bool shouldAutoShare() const override { return true; }

    bool send() override;
    bool sendMail();
    // The message the item makes.
    MailMessage mailMessage() const;

    void mailComposeController(SHRMailComposer* composer, int result, const std::optional<SHRError>& error);
};
