#pragma once

#include "audio/VAAudioInterruptProtocol.h"
#include "platform/core/RefPtr.h"

#include <vector>

// Passes mute and enable switches on to a set of members, so that one switch silences them all.
class VAAudioInterruptTargetGroup : public Ref, public VAAudioInterruptProtocol {
public:
    VAAudioInterruptTargetGroup();

    // T is a reference-counted class with the interrupt operations; the group retains it and gives it
    // the group's current switches at once.
    template <class T>
    void addAudioInterruptTarget(T* member) {
        if (!member)
            return;
        member->setMute(_mute);
        member->setEnabled(_enabled);
        _children.push_back({RefPtr<Ref>(member), member});
    }
    void removeAudioInterruptTarget(const VAAudioInterruptProtocol* member);
    std::size_t count() const { return _children.size(); }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    struct Member {
        RefPtr<Ref> owner;
        VAAudioInterruptProtocol* target;
    };
    std::vector<Member> _children;
    bool _mute = false;
    bool _enabled = true;
};
