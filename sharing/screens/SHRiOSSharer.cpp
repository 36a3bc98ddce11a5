/*
 * Looks up the compose sheet for a service, fills it from the sharer's item and shows it; the way
 * the player leaves it comes back through the completion handler, which has the sharer report it.
 */
#include "sharing/screens/SHRiOSSharer.h"

#include "platform/core/Log.h"
#include "sharing/core/SHR.h"

void SHRiOSSharer::shareWithServiceType(const std::string& serviceType) {
    if (item()->shareType() == SHRItem::SHRShareTypeUserInfo)
        return;
    const RefPtr<SHRComposeSheet> sheet = SHRComposeSheet::sheet(SHRComposeSheet::Kind::Service, serviceType);
    if (!sheet) {
        platform::Log::warning("sharing: no compose sheet for %s here", serviceType.c_str());
        sendDidFailWithError(SHR::error());
        return;
    }
    presentSheet(this, sheet.get(), maxTextLength(), joinedTags());
}

void SHRiOSSharer::presentSheet(SHRSharer* sharer, SHRComposeSheet* sheet, std::int32_t maxTextLength,
                                const std::string& joinedTags) {
    const SHRItem* shared = sharer->item();
    if (shared->imageData())
        sheet->addImage(*shared->imageData());
    if (!shared->URL().empty())
        sheet->addURL(shared->URL());
    std::string text = shared->shareType() == SHRItem::SHRShareTypeText ? shared->text() : shared->title();
    // The tags follow after one space: "Hi" with "#a #b" gives "Hi #a #b", and the length limit
    // then applies to the whole.
    if (!joinedTags.empty())
        text += " " + joinedTags;
    sheet->offerInitialText(text, maxTextLength);
    // The captured reference keeps the sharer alive until the sheet is done with it. A result
    // other than these two hides the sheet and reports nothing.
    sheet->setCompletionHandler([self = RefPtr<SHRSharer>(sharer)](int result) {
        SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
        if (result == SHRComposeSheet::Cancelled)
            self->sendDidCancel();
        else if (result == SHRComposeSheet::Done)
            self->sendDidFinish();
    });
    SHR::currentHelper()->showStandaloneViewController(sheet);
}
