#include "sharing/screens/SHRMail.h"

#include "platform/core/JpegEncoder.h"
#include "platform/core/Log.h"
#include "platform/core/PercentEncoding.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The address as the player reads it: percent escapes turned back into their UTF-8 bytes.
std::string unescaped(const std::string& url) {
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            const int high = platform::hexDigitValue(url[i + 1]);
            const int low = platform::hexDigitValue(url[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += url[i];
    }
    return out;
}

} // namespace

std::string SHRMail::sharerTitle() const {
    return SHRLocalizedFormat("Email");
}

bool SHRMail::send() {
    setQuiet(true);
    if (!validateItem())
        return false;
    return sendMail();
}

MailMessage SHRMail::mailMessage() const {
    const SHRItem* shared = item();
    const bool html = shared->isMailHTML();
    const std::string separator = html ? "<br/><br/>" : "\n\n";
    std::string body = shared->text();
    // An HTML mail puts the separator before each line, after an empty body too; a plain mail joins its
    // address and attachment lines with its own separator, so they never run into each other and none
    // starts with blank lines. The signature always follows a separator, as the player's mail program
    // sets a signature apart.
    const auto append = [&](const std::string& line) {
        body += (html || !body.empty() ? separator : "") + line;
    };
    if (!shared->URL().empty())
        append(unescaped(shared->URL()));
    if (shared->data())
        append(SHRLocalizedFormat("Attached: %@",
                                  {shared->title().empty() ? shared->filename() : shared->title()}));
    if (shared->mailShareWithAppSignature())
        body +=
            separator + SHRLocalizedFormat("Sent from %@", {SHRConfiguration::setting("appName").toString()});

    MailMessage message;
    message.subject = shared->title();
    message.body = body;
    message.isHTML = html;
    message.to = shared->mailToRecipients();
    if (shared->data())
        message.attachments.push_back({*shared->data(), shared->mimeType(), shared->filename()});
    if (shared->imageData()) {
        const int quality = std::clamp(static_cast<int>(std::lround(shared->mailJPGQuality() * 100)), 1, 100);
        std::string error;
        std::vector<std::uint8_t> jpeg = platform::JpegEncoder::encode(*shared->imageData(), quality, &error);
        if (jpeg.empty())
            platform::Log::error("mail: the image cannot be attached: %s", error.c_str());
        else
            message.attachments.push_back({std::move(jpeg), "image/jpeg", "Image.jpg"});
    }
    return message;
}

bool SHRMail::sendMail() {
    SHRMailComposer* composer = SHRMailComposer::composer();
    if (!composer) {
        // No way to write a mail here: the kit's screen goes and nothing more is said.
        SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
        return true;
    }
    composer->setMailComposeDelegate(
        [self = RefPtr<SHRMail>(this)](SHRMailComposer* c, int result, const std::optional<SHRError>& error) {
            self->mailComposeController(c, result, error);
        });
    composer->setNavigationBarTint(
        SHRConfiguration::setting("barTintForView:", composer->className()).toString());
    composer->setMessage(mailMessage());
    composer->setPreviewImage(item()->imageData());
    SHR::currentHelper()->showViewController(composer);
    return true;
}

void SHRMail::mailComposeController(SHRMailComposer*, int result, const std::optional<SHRError>& error) {
    SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
    switch (result) {
    case SHRMailComposer::Cancelled:
        sendDidCancel();
        break;
    case SHRMailComposer::Saved:
    case SHRMailComposer::Sent:
        sendDidFinish();
        break;
    default:
        // The composer's own error, when it gives one, is for the log only: the share fails with none.
        if (error)
            platform::Log::warning("mail: the composer failed: %s", error->localizedDescription.c_str());
        sendDidFailWithError(std::nullopt);
        break;
    }
}
