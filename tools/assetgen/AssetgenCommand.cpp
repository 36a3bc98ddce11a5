/*
 * Turns the command line into one bundle folder, runs the generator on it and reports the result
 * as an exit code. Arguments are checked in full before the writer is made, so bad usage draws
 * nothing. Help goes to out, problems go to err.
 */
#include "tools/assetgen/AssetgenCommand.h"

#include "tools/assetgen/BundleGenerator.h"
#include "tools/assetgen/BundleWriter.h"

#include <optional>

namespace assetgen {

namespace {

constexpr const char* kUsage = "usage: wkl-assetgen --out DIR\n"
                               "\n"
                               "Draws the Wakeloop asset bundle into DIR, creating it when needed.\n"
                               "The same generator always writes the same bytes.\n"
                               "\n"
                               "  --out DIR    folder to write the bundle into\n"
                               "  -h, --help   show this help\n";

// Returns the exit code so that a caller can report and leave in one statement.
int usageError(std::ostream& err, const std::string& problem) {
    err << "wkl-assetgen: " << problem << "\n" << kUsage;
    return AssetgenCommand::kBadUsage;
}

} // namespace

int AssetgenCommand::run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments are read left to right: help wins over later mistakes, but an earlier one has
        // already ended the run.
        if (arg == "-h" || arg == "--help") {
            out << kUsage;
            return kOk;
        }
        std::string value;
        if (arg == "--out") {
            if (i + 1 >= args.size())
                return usageError(err, "--out needs a folder");
            // Takes the next argument whatever it looks like, so "--out --help" names a folder
            // "--help".
            value = args[++i];
        } else if (arg.starts_with("--out=")) {
            // "--out=" is six characters long: "--out=art" gives "art", and a bare "--out=" gives
            // the empty value refused below.
            value = arg.substr(6);
        } else {
            return usageError(err, "unknown argument '" + arg + "'");
        }
        if (value.empty())
            return usageError(err, "--out needs a folder");
        if (folder)
            return usageError(err, "--out given more than once");
        folder = value;
    }
    if (!folder)
        return usageError(err, "missing --out DIR");

    BundleWriter bundle(*folder);
    if (bundle.prepare())
        BundleGenerator::generate(bundle);
    // Covers both a failed prepare(), which skips the drawing, and failures while writing.
    if (!bundle.ok()) {
        for (const std::string& failure : bundle.failures())
            err << "wkl-assetgen: " << failure << "\n";
        err << "wkl-assetgen: the bundle in " << *folder << " is incomplete\n";
        return kFailed;
    }
    return kOk;
}

} // namespace assetgen
