#pragma once

#include "engine/actions/VLGridAction.h"

// Slides alternate rows out of the window, even rows to the left and odd rows to the right.
class VLSplitRows : public VLTiledGrid3DAction {
public:
    VLSplitRows(float duration, unsigned rows)
        : VLTiledGrid3DAction(duration, {1, float(rows)}), _rows(rows) {}
    [[nodiscard]] static VLSplitRows* actionWithDuration(float duration, unsigned rows);
    // Older name: duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLSplitRows* actionWithRows(unsigned rows,
                                                                                           float duration) {
        return actionWithDuration(duration, rows);
    }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    unsigned _rows;
    CGSize _winSize;
};

// Slides alternate columns out of the window, even columns down and odd columns up.
class VLSplitCols : public VLTiledGrid3DAction {
public:
    VLSplitCols(float duration, unsigned cols)
        : VLTiledGrid3DAction(duration, {float(cols), 1}), _cols(cols) {}
    [[nodiscard]] static VLSplitCols* actionWithDuration(float duration, unsigned cols);
    // Older name: duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLSplitCols* actionWithCols(unsigned cols,
                                                                                           float duration) {
        return actionWithDuration(duration, cols);
    }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    unsigned _cols;
    CGSize _winSize;
};
