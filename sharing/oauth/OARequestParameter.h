#pragma once

#include <string>
#include <string_view>
#include <vector>

// One name and value of a request's query or form body.
class OARequestParameter {
public:
    OARequestParameter(std::string name, std::string value)
        : _name(std::move(name)), _value(std::move(value)) {}

    const std::string& name() const { return _name; }
    const std::string& value() const { return _value; }
    std::string URLEncodedName() const;
    std::string URLEncodedValue() const;
    // "name=value", both percent-encoded.
    std::string URLEncodedNameValuePair() const;

    // The pairs of a query or form body ("a=1&b=x%20y"), in text order, decoded as a web server decodes them:
    // percent escapes are removed and "+" is a space; a piece without "=" is a name with an empty value, an
    // empty piece is skipped.
    static std::vector<OARequestParameter> parametersFromQuery(std::string_view text);

    friend bool operator==(const OARequestParameter&, const OARequestParameter&) = default;

private:
    std::string _name;
    std::string _value;
};
