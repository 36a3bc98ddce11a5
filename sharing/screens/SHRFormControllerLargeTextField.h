#pragma once

#include "platform/core/RefPtr.h"
#include "sharing/core/SHRViewController.h"

#include <SDL.h>

#include <cstdint>
#include <string>

class SHRFormControllerLargeTextField;
class ShareTextField;
class ShareTextView;
class VLLabelTTF;

// Who the editor sends to: a sharer, told the form once the editor has gone.
class SHRFormControllerLargeTextFieldDelegate : public Ref {
public:
    virtual std::string sharerTitle() const = 0;
    virtual void sendForm(SHRFormControllerLargeTextField* form) = 0;
    virtual void sendDidCancel() = 0;
};

// The full-screen editor for the text of a post, with a counter of the characters left once an attached
// image or link has taken its share; Send stays off while the text is over the limit, or empty unless
// empty posts are allowed.
class SHRFormControllerLargeTextField : public SHRViewController {
public:
    [[nodiscard]] static SHRFormControllerLargeTextField*
    formWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate);

    std::string className() const override { return "SHRFormControllerLargeTextField"; }

    const std::string& text() const;
    void setText(std::string text);
    bool hasImage() const { return _hasImage; }
    void setHasImage(bool hasImage);
    std::uint32_t maxTextLength() const { return _maxTextLength; }
    void setMaxTextLength(std::uint32_t length);
    std::uint32_t imageTextLength() const { return _imageTextLength; }
    void setImageTextLength(std::uint32_t length);
    bool hasLink() const { return _hasLink; }
    void setHasLink(bool hasLink);
    bool allowSendingEmptyMessage() const { return _allowSendingEmptyMessage; }
    void setAllowSendingEmptyMessage(bool allow);
    bool shareIsCancelled() const { return _shareIsCancelled; }

    bool shouldShowCounter() const;
    // The counter as shown ("Image + 15", "-10"); empty while no counter shows.
    std::string counterText() const;
    // Red while the text is over the limit.
    bool counterIsRed() const;
    bool isSendEnabled() const { return _sendEnabled; }
    // "Send to <sharer>".
    std::string sendButtonTitle() const;
    void updateCounter();

    // Typing goes to the text; true when the event was the editor's.
    bool handleEvent(const SDL_Event& event) override;
    bool hasTextFocus() const override;
    void cancel();
    // Sends when Send is enabled.
    void save();

    ShareTextView* textView() const { return _textField.get(); }
    ShareTextField* textField() const;
    VLLabelTTF* counter() const { return _counter.get(); }

protected:
    // Builds the page for the delegate; false when the text view cannot be made.
    bool initWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate);

private:
    long remaining() const;
    void layOut();

    WeakRef<SHRFormControllerLargeTextFieldDelegate> _delegate;
    RefPtr<ShareTextView> _textField;
    RefPtr<VLLabelTTF> _counter;
    bool _hasImage = false;
    std::uint32_t _maxTextLength = 0;
    std::uint32_t _imageTextLength = 0;
    bool _hasLink = false;
    bool _allowSendingEmptyMessage = false;
    bool _shareIsCancelled = false;
    bool _sendEnabled = false;
};
