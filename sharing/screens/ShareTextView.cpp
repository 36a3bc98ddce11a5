/*
 * Turns Return and keypad Enter into a line break while the field has focus, and hands everything
 * else to ShareTextField.
 */
#include "sharing/screens/ShareTextView.h"

#include "engine/nodes/VLLabelTTF.h"

ShareTextView* ShareTextView::viewWithSize(CGSize size, float fontSize) {
    auto* view = newAutoreleased<ShareTextView>();
    return view->initWithSize(size, fontSize) ? view : nullptr;
}

bool ShareTextView::handleEvent(const SDL_Event& event) {
    if (hasFocus() && event.type == SDL_KEYDOWN &&
        (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)) {
        insertText("\n");
        // Claimed here, so ShareTextField does not see this key press.
        return true;
    }
    return ShareTextField::handleEvent(event);
}
