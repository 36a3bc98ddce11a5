/*
 * Builds the mail screen as a page inside a navigation, redraws it when the message or picture
 * changes, and turns the player's choice into one result for the delegate. A composer starts with
 * an empty message and is then given its content. Cancel, Save and Send all end in the same report
 * step, which hands over the result and lets go of the delegate. Save writes the message as one
 * file, while Send writes the attachments as files and then starts the mail program with their
 * paths.
 */
#include "sharing/screens/SHRMailComposer.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SystemLauncher.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unistd.h>

using platform::Log;

namespace {

constexpr float kMargin = 12;
constexpr float kLine = 18;
constexpr float kSendWidth = 90;
constexpr float kSendHeight = 26;
constexpr std::size_t kPreviewLength = 240;

// The body as the player reads it in the preview: tags out, line breaks for "<br/>".
std::string previewText(const std::string& body, bool html) {
    // Tags are dropped and one beginning with "<br" becomes a line break, so "Hi<br/><br/>Bo"
    // reads as "Hi", an empty line and "Bo". Plain text keeps its "<" characters.
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (html && body[i] == '<') {
            const std::size_t end = body.find('>', i);
            // A "<" that is never closed ends the preview there, since the rest cannot be told
            // apart from the inside of a tag.
            if (end == std::string::npos)
                break;
            if (body.compare(i, 3, "<br") == 0)
                text += '\n';
            i = end;
            continue;
        }
        text += body[i];
    }
    // The limit counts bytes, so the cut can land inside a UTF-8 character. Trailing continuation
    // bytes go first, then the lead byte before them; when byte 240 is the first half of "é", that
    // lone byte is removed. With the dots the result is at most 243 bytes.
    if (text.size() > kPreviewLength) {
        text.resize(kPreviewLength);
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xc0) == 0x80)
            text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xc0)
            text.pop_back();
        text += "...";
    }
    return text;
}

// The page under the composer's bar: what the mail holds, and the Send button when there is a mail
// program.
class ComposerPage : public SHRViewController, public VLTouchOneByOneDelegate {
public:
    ComposerPage(SHRMailComposer* composer, bool canSend) : _composer(composer), _canSend(canSend) {}

    std::string className() const override { return "MFMailComposeViewController"; }

    // Rebuilds everything from the message, so it can be called again after each change. `y` is
    // the top of the next line and moves down as labels are added, since the page's origin is at
    // the bottom.
    void layOut(const MailMessage& message) {
        removeAllChildren();
        const CGSize window = shareScreenSize();
        const float height = window.height - ShareNavigation::kBarHeight;
        setContentSize(CGSize{window.width, height});
        addChild(VLLayerColor::layerWithColor(vlColor4B{236, 238, 244, 255}, window.width, height), -1);
        float y = height - kMargin;
        const auto line = [&](const std::string& text, bool bold, float lines = 1) {
            VLLabelTTF* label =
                VLLabelTTF::labelWithString(text, bold ? ShareStyle::kBoldFont : ShareStyle::kFont, 11,
                                            CGSize{window.width - 2 * kMargin, kLine * lines},
                                            kVLTextAlignmentLeft, kVLVerticalTextAlignmentTop);
            if (!label)
                return;
            label->setAnchorPoint(CGPoint{0, 1});
            label->setPosition(CGPoint{kMargin, y});
            label->setColor(vlColor3B{30, 40, 70});
            addChild(label);
            y -= kLine * lines;
        };
        std::string to;
        for (const std::string& address : message.to)
            to += (to.empty() ? "" : ", ") + address;
        line(SHRLocalizedFormat("To:") + " " + to, false);
        line(SHRLocalizedFormat("Subject:") + " " + MailMessage::singleLine(message.subject), true);
        line(previewText(message.body, message.isHTML), false, 4);
        for (const MailMessage::Attachment& attachment : message.attachments) {
            char size[32];
            std::snprintf(size, sizeof size, " (%zu KB)", (attachment.data.size() + 1023) / 1024);
            line(MailMessage::singleLine(attachment.fileName) + size, false);
        }
        if (_preview) {
            VLSprite* picture = VLSprite::spriteWithCGImage(&*_preview, "SHRMailComposerPreview");
            if (picture) {
                // The longer edge is fitted to the height left above the margin, taken as at least
                // 20, and a small picture is not enlarged. With 256 left, a 1024 by 768 picture
                // gets the scale 0.25 and is drawn 256 by 192. The lower bound of 1 avoids
                // dividing by zero.
                const float side = std::max(1.0f, std::max(static_cast<float>(_preview->width),
                                                           static_cast<float>(_preview->height)));
                const float scale = std::min(1.0f, std::max(20.0f, y - kMargin) / side);
                picture->setScale(scale);
                picture->setAnchorPoint(CGPoint{0, 1});
                picture->setPosition(CGPoint{kMargin, y});
                addChild(picture);
            }
        }
        _sendRect = CGRect{{window.width - kMargin - kSendWidth, kMargin}, {kSendWidth, kSendHeight}};
        if (_canSend) {
            VLLayerColor* button =
                VLLayerColor::layerWithColor(vlColor4B{40, 90, 190, 255}, kSendWidth, kSendHeight);
            button->setPosition(_sendRect.origin);
            VLLabelTTF* label = VLLabelTTF::labelWithString(
                SHRLocalizedFormat("Send"), ShareStyle::kBoldFont, 13, CGSize{kSendWidth, kSendHeight},
                kVLTextAlignmentCenter, kVLVerticalTextAlignmentCenter);
            if (label) {
                label->setAnchorPoint(CGPoint{0, 0});
                button->addChild(label);
            }
            addChild(button);
        }
    }
    void setPreview(std::optional<platform::PngImage> preview) { _preview = std::move(preview); }
    CGRect sendRect() const { return _sendRect; }

    void onEnter() override {
        SHRViewController::onEnter();
        if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
            dispatcher->addTargetedDelegate(this, ShareStyle::kControlTouchPriority, true);
    }
    void onExit() override {
        if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
            dispatcher->removeDelegate(this);
        SHRViewController::onExit();
    }
    bool vlTouchBegan(VLTouch* touch, VLEvent*) override {
        return _canSend && _sendRect.containsPoint(convertTouchToNodeSpace(touch));
    }
    // A press counts only when it is released inside the button, so sliding off it sends nothing.
    void vlTouchEnded(VLTouch* touch, VLEvent*) override {
        if (_sendRect.containsPoint(convertTouchToNodeSpace(touch)))
            if (SHRMailComposer* composer = _composer.get())
                composer->send();
    }

private:
    WeakRef<SHRMailComposer> _composer;
    bool _canSend;
    CGRect _sendRect{};
    std::optional<platform::PngImage> _preview;
};

std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

bool SHRMailComposer::hasMailProgram() {
    return platform::SystemLauncher::isOnPath(kMailProgram);
}

std::string SHRMailComposer::mailFolder() {
    const std::string folder = platform::Paths::documentsDir() + "/Mail";
    std::error_code ec;
    // The error code form does not throw, and a folder that already exists is no error. Creating
    // it does not prove it can be written, hence the separate access check.
    std::filesystem::create_directories(folder, ec);
    if (ec || ::access(folder.c_str(), W_OK) != 0) {
        Log::error("mail: the mail folder %s cannot be written", folder.c_str());
        return {};
    }
    return folder;
}

bool SHRMailComposer::canSave() {
    return !mailFolder().empty();
}

// Asking also creates the mail folder when it is missing; the mail program is looked up only when
// that folder cannot be written.
bool SHRMailComposer::canSendMail() {
    return canSave() || hasMailProgram();
}

// Returns null without a screen host or any way to deliver. The page and its buttons hold the
// composer weakly, because the composer owns the page and a strong reference back would keep both
// alive. The first layout shows an empty message until `setMessage` is called.
SHRMailComposer* SHRMailComposer::composer() {
    if (!SHR::currentHelper()->screenHost() || !canSendMail())
        return nullptr;
    auto* composer = newAutoreleased<SHRMailComposer>();
    auto page = RefPtr<ComposerPage>::make(composer, hasMailProgram());
    page->setTitle(SHRLocalizedFormat("New Message"));
    page->setLeftBarButton(
        SHRBarButton{SHRLocalizedFormat("Cancel"), [weak = WeakRef<SHRMailComposer>(composer)] {
                         if (SHRMailComposer* self = weak.get())
                             self->cancel();
                     }});
    if (canSave())
        page->setRightBarButton(SHRBarButton{SHRLocalizedFormat("Save"),
                                             [weak = WeakRef<SHRMailComposer>(composer)] {
                                                 if (SHRMailComposer* self = weak.get())
                                                     self->save();
                                             },
                                             true, true});
    composer->_page = page;
    page->layOut(composer->_message);
    composer->pushViewController(page.get());
    return composer;
}

void SHRMailComposer::setMessage(MailMessage message) {
    _message = std::move(message);
    if (auto* page = dynamic_cast<ComposerPage*>(_page.get()))
        page->layOut(_message);
}

void SHRMailComposer::setPreviewImage(std::optional<platform::PngImage> image) {
    if (auto* page = dynamic_cast<ComposerPage*>(_page.get())) {
        page->setPreview(std::move(image));
        page->layOut(_message);
    }
}

std::string SHRMailComposer::writeMessage(const std::string& folder) {
    std::string name = "Mail-" + timestamp();
    std::string path = folder + "/" + name + ".eml";
    // Messages saved within the same second get "-2", "-3" and so on after the time; the bound
    // keeps the search finite.
    for (int i = 2; std::filesystem::exists(path) && i < 1000; ++i)
        path = folder + "/" + name + "-" + std::to_string(i) + ".eml";
    const std::string text = _message.text(MailMessage::newBoundary(), std::time(nullptr));
    std::string error;
    if (!platform::AtomicFile::write(path, text, &error)) {
        Log::error("mail: cannot write %s: %s", path.c_str(), error.c_str());
        return {};
    }
    return path;
}

void SHRMailComposer::cancel() {
    report(Cancelled);
}

std::string SHRMailComposer::save() {
    const std::string folder = mailFolder();
    // An empty path stands for failure from here on, whether the folder or the write was the
    // cause, and it also replaces the path of an earlier save.
    _savedPath = folder.empty() ? std::string() : writeMessage(folder);
    if (_savedPath.empty()) {
        report(Failed, SHR::error(SHRLocalizedFormat("The message could not be saved")));
        return {};
    }
    Log::info("mail: saved %s", _savedPath.c_str());
    report(Saved);
    return _savedPath;
}

// `Sent` means the mail program was started with the message, not that the mail has left.
void SHRMailComposer::send() {
    // The mail program takes the message's parts as files: each attachment, written beside the saved
    // messages, and the body as text.
    const std::string folder = mailFolder();
    platform::SystemLauncher::Arguments arguments{
        kMailProgram, "--subject", MailMessage::singleLine(_message.subject), "--body", _message.body};
    // Goes false at the first attachment that cannot be written; the later writes are then skipped
    // and the mail program is not started.
    bool written = !folder.empty();
    for (const MailMessage::Attachment& attachment : _message.attachments) {
        std::string name = MailMessage::singleLine(attachment.fileName);
        // Without its slashes the name stays a single file in the mail folder: "a/b.png" is
        // written as the time followed by "-ab.png".
        std::erase(name, '/');
        const std::string path = folder + "/" + timestamp() + "-" + (name.empty() ? "attachment" : name);
        written = written && platform::AtomicFile::write(path, attachment.data);
        arguments.insert(arguments.end(), {"--attach", path});
    }
    // An address beginning with "-" would be read by the program as an option, so it is left out,
    // as are empty ones.
    for (const std::string& address : _message.to)
        if (std::string clean = MailMessage::singleLine(address); !clean.empty() && clean.front() != '-')
            arguments.push_back(clean);
    if (written && platform::SystemLauncher::start(arguments))
        report(Sent);
    else
        report(Failed);
}

void SHRMailComposer::report(int result, const std::optional<SHRError>& error) {
    // The delegate may drop the last reference to the composer, so this one holds it until the
    // method ends. Moving the delegate out first means a second result finds nobody to tell, and
    // whatever the delegate captured is released on return.
    const RefPtr<SHRMailComposer> keep(this);
    const Delegate delegate = std::move(_delegate);
    _delegate = nullptr;
    if (delegate)
        delegate(this, result, error);
}
