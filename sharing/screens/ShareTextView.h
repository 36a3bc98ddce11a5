#pragma once

#include "sharing/screens/ShareTextField.h"

// A text field of several lines, wrapped within its box: the text of a post. Return starts a new line
// instead of ending the editing.
class ShareTextView : public ShareTextField {
public:
    [[nodiscard]] static ShareTextView* viewWithSize(CGSize size, float fontSize = 14);

    bool handleEvent(const SDL_Event& event) override;
};
