#pragma once

// Told by the progress overlay when it has finished hiding. The one operation is optional: the base does
// nothing.
class ProgressHUDDelegate {
public:
    virtual void hudWasHidden() {}

protected:
    ProgressHUDDelegate() = default;
    ~ProgressHUDDelegate() = default;
};
