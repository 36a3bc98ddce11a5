#pragma once

#include <string>

namespace platform {

// A shared library opened on its first use rather than with the program. A library linked to the program is
// mapped, relocated and set up at every start, with everything it brings, and stays one more library that
// each later symbol lookup (the GL driver's, as it loads) searches; one that most runs never call is better
// opened when it is needed. It stays loaded for the rest of the process.
class SharedLibrary {
public:
    // Opens `soname` with its symbols kept to itself; on failure one log line names it and what it is for.
    SharedLibrary(const char* soname, const char* purpose);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Whether the library opened and every call bound so far was found.
    bool complete() const { return _handle && _complete; }

    // Points `call` at the library's function `name`; a missing one is logged and leaves it null.
    template <typename Call>
    void bind(Call& call, const char* name) {
        call = reinterpret_cast<Call>(symbol(name));
    }

private:
    void* symbol(const char* name);

    void* _handle = nullptr;
    bool _complete = true;
    std::string _soname;
    std::string _purpose;
};

} // namespace platform
