#pragma once

// A screen that a game controller can drive: it installs its control profile on the root view controller
// (and colours its current selection) here. Windows that cover a screen call it when they close, so that
// the screen takes the controller back.
class ControlProtocol {
public:
    virtual void setupControllerForLayer() = 0;

protected:
    ControlProtocol() = default;
    ~ControlProtocol() = default;
};
