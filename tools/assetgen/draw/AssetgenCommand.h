#pragma once

#include <ostream>
#include <span>
#include <string>

namespace assetgen {

// The command line of wkl-assetgen: `wkl-assetgen --out DIR` draws the whole bundle into DIR.
class AssetgenCommand {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;   // some asset could not be written
    static constexpr int kBadUsage = 2; // the arguments make no sense

    // `args` excludes the program name. Help goes to `out`; problems go to `err`.
    static int run(std::span<const std::string> args, std::ostream& out, std::ostream& err);
};

} // namespace assetgen
