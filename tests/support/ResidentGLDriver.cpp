// Mesa's driver is unloaded when the last GL context goes, and leaks that LeakSanitizer finds afterwards in
// it cannot be named any more (an "unknown module"), so they cannot be suppressed by library name. Holding
// the driver resident for the life of the test process keeps its frames readable for the suppression file.
#include <dlfcn.h>
#include <initializer_list>

namespace {

struct ResidentGLDriver {
    ResidentGLDriver() {
        for (const char* name :
             {"libEGL_mesa.so.0", "libglapi.so.0", "libGLX_mesa.so.0",
              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    }
};

const ResidentGLDriver resident;

} // namespace
