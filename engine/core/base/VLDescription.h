#pragma once

#include <string>

class Ref;

// "<ClassName = 0x...>": the head of every engine object's description.
std::string vlDescribe(const Ref* object);

// The object's own description, as a description shows an object it holds; "(null)" for none.
std::string vlDescription(const Ref* object);
