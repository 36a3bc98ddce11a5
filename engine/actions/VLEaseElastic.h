#pragma once

#include "engine/actions/VLActionEase.h"

// Eases that swing like a spring, with a period (0.3 unless given) in units of progress.
class VLEaseElastic : public VLActionEase {
public:
    explicit VLEaseElastic(VLActionInterval* inner, float period = 0.3f)
        : VLActionEase(inner), _period(period) {}
    [[nodiscard]] static VLEaseElastic* actionWithAction(VLActionInterval* inner, float period = 0.3f);

    float period() const { return _period; }
    void setPeriod(float period) { _period = period; }

    // None: only the concrete curves know their mirror.
    VLActionEase* reverse() const override { return nullptr; }

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;

private:
    float _period;
};

// Swings around the start, then leaps to the end.
class VLEaseElasticIn : public VLEaseElastic {
public:
    using VLEaseElastic::VLEaseElastic;
    [[nodiscard]] static VLEaseElasticIn* actionWithAction(VLActionInterval* inner, float period = 0.3f);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// Leaps to the end, then swings around it.
class VLEaseElasticOut : public VLEaseElastic {
public:
    using VLEaseElastic::VLEaseElastic;
    [[nodiscard]] static VLEaseElasticOut* actionWithAction(VLActionInterval* inner, float period = 0.3f);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// Both. A period of 0 is replaced by 0.45 at the first update and kept.
class VLEaseElasticInOut : public VLEaseElastic {
public:
    using VLEaseElastic::VLEaseElastic;
    [[nodiscard]] static VLEaseElasticInOut* actionWithAction(VLActionInterval* inner, float period = 0.3f);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
