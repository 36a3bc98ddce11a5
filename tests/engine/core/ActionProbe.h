#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <functional>
#include <vector>

// An interval action that records what it is told; onUpdate runs inside each update.
class ActionProbe : public VLActionInterval {
public:
    explicit ActionProbe(float duration) : VLActionInterval(duration) {}

    void update(float t) override {
        updates.push_back(t);
        if (onUpdate)
            onUpdate();
    }
    void stop() override {
        ++stops;
        VLActionInterval::stop();
        if (onStop)
            onStop();
    }

    std::vector<float> updates;
    int stops = 0;
    std::function<void()> onUpdate;
    std::function<void()> onStop;
};
