#include "engine/core/base/VLDescription.h"

#include "platform/core/Ref.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string vlDescribe(const Ref* object) {
    if (!object)
        return "(null)";
    const char* mangled = typeid(*object).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object));
    return std::string("<") + (status == 0 ? demangled.get() : mangled) + " = " + address + ">";
}
