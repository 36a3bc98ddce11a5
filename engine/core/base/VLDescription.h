#pragma once

#include <string>

class Ref;

// "<ClassName = 0x...>": the head of every engine object's description.
std::string vlDescribe(const Ref* object);
