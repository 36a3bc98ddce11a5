#pragma once

#include <string>

// What every label shares, so that a menu item can hold any of them: the text it shows.
class VLLabelProtocol {
public:
    virtual void setString(const std::string& text) = 0;
    virtual std::string string() const = 0;

protected:
    VLLabelProtocol() = default;
    ~VLLabelProtocol() = default;
};
