#pragma once

// What a slider tells about its value: every value it is set to, with the slider's tag, so that one
// delegate can serve several sliders.
class VLSliderControlDelegate {
public:
    virtual void valueChanged(float value, int tag) = 0;

protected:
    VLSliderControlDelegate() = default;
    ~VLSliderControlDelegate() = default;
};
