/*
 * Opens a library by its soname and looks up its functions, logging what is missing; after a
 * failed open, lookups return null without another log line.
 */
#include "platform/core/SharedLibrary.h"

#include "platform/core/Log.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(const char* soname, const char* purpose) : _soname(soname), _purpose(purpose) {
    _handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!_handle)
        Log::error("%s cannot be loaded (%s): %s", soname, ::dlerror(), purpose);
}

void* SharedLibrary::symbol(const char* name) {
    if (!_handle)
        return nullptr;
    void* found = ::dlsym(_handle, name);
    if (!found) {
        // Stays false from here on, even if later lookups succeed.
        _complete = false;
        Log::error("%s lacks %s: %s", _soname.c_str(), name, _purpose.c_str());
    }
    return found;
}

} // namespace platform
