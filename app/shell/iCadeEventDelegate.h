#pragma once

// What hears an arcade cabinet's reader: each report is optional, and `iCadeAnswers` says which ones the
// receiver wants (all three unless it says otherwise).
class iCadeEventDelegate {
public:
    struct Answers {
        bool stateChanged = true;
        bool buttonDown = true;
        bool buttonUp = true;
    };
    virtual Answers iCadeAnswers() const { return {}; }

    // The bits of every held input after a change.
    virtual void stateChanged(int state) { (void)state; }
    // The bit of the input pressed or released.
    virtual void buttonDown(int button) { (void)button; }
    virtual void buttonUp(int button) { (void)button; }

protected:
    iCadeEventDelegate() = default;
    ~iCadeEventDelegate() = default;
};
