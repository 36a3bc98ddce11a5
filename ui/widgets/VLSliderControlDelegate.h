#pragma once

// What a slider tells about its value: every value it is set to, with the slider's tag, so that one
// delegate can serve several sliders.
class VLSliderControlDelegate {
public:
    virtual void valueChanged(float value, int tag) = 0;
    // The finger let the thumb go at this value (told after its last change): the moment to keep it.
    virtual void valueSettled(float /*value*/, int /*tag*/) {}

protected:
    VLSliderControlDelegate() = default;
    ~VLSliderControlDelegate() = default;
};
