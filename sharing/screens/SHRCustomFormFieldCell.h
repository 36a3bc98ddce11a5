#pragma once

#include "sharing/screens/SHRFormFieldCell.h"

// The base a game gives its own kinds of form row: it adds nothing to the kit's field cell, so that what
// all of the game's rows share can be changed in this class alone.
class SHRCustomFormFieldCell : public SHRFormFieldCell {
public:
    ~SHRCustomFormFieldCell() override;
};
