#include "sharing/screens/SHRCustomFormFieldCell.h"

#include "sharing/screens/SHRFormFieldSettings.h"

// Out of line so that the class's virtual table is made here once, where the settings a cell holds are a
// complete type.
SHRCustomFormFieldCell::~SHRCustomFormFieldCell() = default;
