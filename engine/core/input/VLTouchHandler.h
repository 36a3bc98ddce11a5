#pragma once

#include "platform/core/RefPtr.h"

// A registration with the touch dispatcher: the delegate (retained, so a registered delegate stays alive
// until it is removed), its priority (lower values are served first) and the phases it answers.
class VLTouchHandler : public Ref {
public:
    VLTouchHandler(Ref* delegate, int priority);
    [[nodiscard]] static VLTouchHandler* handlerWithDelegate(Ref* delegate, int priority);

    Ref* delegate() const { return _delegate.get(); }
    int priority() const { return _priority; }
    void setPriority(int priority) { _priority = priority; }
    unsigned enabledSelectors() const { return _enabledSelectors; }
    void setEnabledSelectors(unsigned mask) { _enabledSelectors = mask; }

private:
    RefPtr<Ref> _delegate;
    int _priority;
    unsigned _enabledSelectors = 0;
};
