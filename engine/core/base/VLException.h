#pragma once

#include <stdexcept>
#include <string>

// A programming error of the engine's own interfaces (an abstract operation called, a grid that cannot be
// reused): the error's name and its reason, as the thrower gives them.
class VLException : public std::logic_error {
public:
    VLException(std::string name, const std::string& reason)
        : std::logic_error(name + ": " + reason), _name(std::move(name)), _reason(reason) {}

    const std::string& name() const { return _name; }
    const std::string& reason() const { return _reason; }

private:
    std::string _name;
    std::string _reason;
};
