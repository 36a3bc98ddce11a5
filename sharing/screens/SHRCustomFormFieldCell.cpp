#include "sharing/screens/SHRCustomFormFieldCell.h"

// Out of line so that the class's virtual table is made here once, not in every game source that derives
// a row from it.
SHRCustomFormFieldCell::~SHRCustomFormFieldCell() = default;
