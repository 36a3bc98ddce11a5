/*
 * Describes objects as text; the qualified call to Ref::description bypasses any override, while
 * vlDescription uses the ordinary call.
 */
#include "engine/core/base/VLDescription.h"

#include "platform/core/Ref.h"

std::string vlDescribe(const Ref* object) {
    return object ? object->Ref::description() : "(null)";
}

std::string vlDescription(const Ref* object) {
    return object ? object->description() : "(null)";
}
