/*
 * Hands the arguments after the program name to AssetgenCommand and returns its exit code.
 */
#include "tools/assetgen/draw/AssetgenCommand.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return assetgen::AssetgenCommand::run(args, std::cout, std::cerr);
}
