/*
 * Builds a full-screen text editor for a post and decides whether it may be sent. Typed events and
 * the setters all end in updateCounter, which works out the room left, redraws the counter and
 * switches the Send button to match. The two bar buttons lead to cancel and save; both take the
 * screen down first and then tell the delegate, which is held weakly and may be gone by then. The
 * delegate has to be set before layOut, because the Send button's title is read from it there.
 */
#include "sharing/screens/SHRFormControllerLargeTextField.h"

#include "engine/core/text/VLUnicode.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareTextView.h"

#include <cmath>

// Gives null when initWithDelegate fails, so a form that is handed out has its text view, and
// text, setText and handleEvent use it without a check.
SHRFormControllerLargeTextField*
SHRFormControllerLargeTextField::formWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate) {
    auto* form = newAutoreleased<SHRFormControllerLargeTextField>();
    return form->initWithDelegate(delegate) ? form : nullptr;
}

bool SHRFormControllerLargeTextField::initWithDelegate(SHRFormControllerLargeTextFieldDelegate* delegate) {
    _delegate = delegate;
    // The text fills the page above the counter's line, 5 points in from its edges.
    const CGSize page = sharePageSize();
    _textField = ShareTextView::viewWithSize(CGSize{page.width - 10, page.height - 37}, 15);
    if (!_textField)
        return false;
    _textField->setFocused(true);
    // layOut makes the counter label and the Send button that updateCounter then fills in, so the
    // two calls keep this order.
    layOut();
    updateCounter();
    return true;
}

// Defined here because turning a ShareTextView pointer into a ShareTextField one needs the full
// class, which the header only declares.
ShareTextField* SHRFormControllerLargeTextField::textField() const {
    return _textField.get();
}

const std::string& SHRFormControllerLargeTextField::text() const {
    return _textField->text();
}

void SHRFormControllerLargeTextField::setText(std::string text) {
    _textField->setText(std::move(text));
    updateCounter();
}

void SHRFormControllerLargeTextField::setHasImage(bool hasImage) {
    _hasImage = hasImage;
    updateCounter();
}

void SHRFormControllerLargeTextField::setMaxTextLength(std::uint32_t length) {
    _maxTextLength = length;
    updateCounter();
}

void SHRFormControllerLargeTextField::setImageTextLength(std::uint32_t length) {
    _imageTextLength = length;
    updateCounter();
}

void SHRFormControllerLargeTextField::setHasLink(bool hasLink) {
    _hasLink = hasLink;
    updateCounter();
}

void SHRFormControllerLargeTextField::setAllowSendingEmptyMessage(bool allow) {
    _allowSendingEmptyMessage = allow;
    updateCounter();
}

bool SHRFormControllerLargeTextField::shouldShowCounter() const {
    return _maxTextLength != 0 || _hasImage || _hasLink;
}

// A limit of 0 means no limit: the result is then 0, which neither turns the counter red nor
// blocks sending. With a limit of 140, an image taking 20 and 130 characters typed, the result is
// 140 - 20 - 130 = -10.
long SHRFormControllerLargeTextField::remaining() const {
    if (_maxTextLength == 0)
        return 0;
    // Characters, not bytes: a post's limit counts what the reader sees.
    const auto length = static_cast<long>(vlUTF8ToUTF32(text()).size());
    // The unsigned lengths are cast to long before the subtraction; in unsigned arithmetic a text
    // over the limit would wrap to a huge positive number.
    return static_cast<long>(_maxTextLength) - (_hasImage ? static_cast<long>(_imageTextLength) : 0) - length;
}

std::string SHRFormControllerLargeTextField::counterText() const {
    if (!shouldShowCounter())
        return {};
    const long left = remaining();
    const std::string number = _maxTextLength == 0 ? std::string() : std::to_string(left);
    // The plus sign is a separate part so that the translated format can place it: 15 left with an
    // image gives "Image + 15". At 0 or below it is empty, and a negative number brings its own
    // minus.
    const std::string plus = left >= 1 ? "+" : "";
    // An image takes precedence over a link when the post has both.
    if (_hasImage)
        return SHRLocalizedFormat("Image %@ ", {plus}) + number;
    if (_hasLink)
        return SHRLocalizedFormat("Link %@ ", {plus}) + number;
    return number;
}

bool SHRFormControllerLargeTextField::counterIsRed() const {
    return shouldShowCounter() && remaining() < 0;
}

std::string SHRFormControllerLargeTextField::sendButtonTitle() const {
    const SHRFormControllerLargeTextFieldDelegate* delegate = _delegate.get();
    return SHRLocalizedFormat("Send to %@", {delegate ? delegate->sharerTitle() : std::string()});
}

// Has to run after every change to the text, the limit or the attachments, since _sendEnabled is
// stored here and save relies on it.
void SHRFormControllerLargeTextField::updateCounter() {
    _sendEnabled = !text().empty() || _allowSendingEmptyMessage;
    if (shouldShowCounter()) {
        // Being over the limit wins even where empty posts are allowed: with a limit of 10, an
        // image taking 20 and no text, remaining is -10 and Send stays off.
        if (remaining() < 0)
            _sendEnabled = false;
        else if (!text().empty())
            _sendEnabled = true;
    }
    if (_counter) {
        _counter->setString(counterText());
        _counter->setColor(counterIsRed() ? vlColor3B{200, 30, 30} : vlColor3B{0, 0, 0});
    }
    setRightBarButtonEnabled(_sendEnabled);
}

bool SHRFormControllerLargeTextField::hasTextFocus() const {
    return _textField && _textField->hasFocus();
}

bool SHRFormControllerLargeTextField::handleEvent(const SDL_Event& event) {
    if (!_textField->handleEvent(event))
        return false;
    updateCounter();
    return true;
}

void SHRFormControllerLargeTextField::cancel() {
    // Hiding the screen may release the last other reference to the form, so this one keeps it
    // alive until the delegate has been told.
    RefPtr<SHRFormControllerLargeTextField> self(this);
    // Set before the hide and the delegate call, so that code run by either already sees the share
    // as cancelled.
    _shareIsCancelled = true;
    SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
    if (SHRFormControllerLargeTextFieldDelegate* delegate = _delegate.get())
        delegate->sendDidCancel();
}

void SHRFormControllerLargeTextField::save() {
    if (!_sendEnabled)
        return;
    // The delegate receives the form after its screen has gone and may still read the text from
    // it, hence the reference held to the end.
    RefPtr<SHRFormControllerLargeTextField> self(this);
    SHR::currentHelper()->hideCurrentViewControllerAnimated(true);
    if (SHRFormControllerLargeTextFieldDelegate* delegate = _delegate.get())
        delegate->sendForm(this);
}

void SHRFormControllerLargeTextField::layOut() {
    const CGSize window = sharePageSize();
    setContentSize(window);
    addChild(VLLayerColor::layerWithColor(vlColor4B{250, 250, 245, 255}, window.width, window.height), -1);
    // The buttons belong to the form, so their handlers hold it weakly; a strong reference would
    // make the form keep itself alive.
    const WeakRef<SHRFormControllerLargeTextField> self(this);
    setLeftBarButton(SHRBarButton{SHRLocalizedText("Cancel"), [self] {
                                      if (SHRFormControllerLargeTextField* form = self.get())
                                          form->cancel();
                                  }});
    setRightBarButton(SHRBarButton{sendButtonTitle(),
                                   [self] {
                                       if (SHRFormControllerLargeTextField* form = self.get())
                                           form->save();
                                   },
                                   _sendEnabled, true});
    // With the size set in initWithDelegate the text reaches from 32 to height - 5, leaving the
    // strip below 32 to the counter.
    _textField->setPosition(CGPoint{5, 32});
    addChild(_textField.get());
    _counter =
        VLLabelTTF::labelWithString("", "DejaVu Sans:bold", 14, CGSize{150, 18}, kVLTextAlignmentRight);
    if (_counter) {
        _counter->setAnchorPoint(CGPoint{0, 0});
        // The label is 150 wide and 18 high, so it ends 15 points from the right edge and spans 9
        // to 27, just under the text.
        _counter->setPosition(CGPoint{window.width - 165, 9});
        addChild(_counter.get());
    }
}
