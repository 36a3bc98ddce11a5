/*
 * Runs the asset generator from its command line: it reads the options, draws the bundle and turns
 * the outcome into an exit code. The bundle writer is created only after the whole command line
 * has been accepted, so a usage error leaves the folder untouched. Help goes to the output stream,
 * problems to the error stream.
 */
#include "tools/assetgen/draw/AssetgenCommand.h"

#include "tools/assetgen/draw/BundleGenerator.h"
#include "tools/assetgen/draw/BundleWriter.h"

#include <optional>

namespace assetgen {

namespace {

constexpr const char* kUsage = "usage: wkl-assetgen --out DIR [--version VERSION]\n"
                               "\n"
                               "Draws the Wakeloop asset bundle into DIR, creating it when needed.\n"
                               "The same generator always writes the same bytes.\n"
                               "\n"
                               "  --out DIR          folder to write the bundle into\n"
                               "  --version VERSION  the game's version, for the bundle's Info.plist\n"
                               "                     (default 0.0.0)\n"
                               "  -h, --help         show this help\n";

int usageError(std::ostream& err, const std::string& problem) {
    err << "wkl-assetgen: " << problem << "\n" << kUsage;
    return AssetgenCommand::kBadUsage;
}

} // namespace

int AssetgenCommand::run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> folder;
    std::optional<std::string> version;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Acts as soon as it is reached, so an earlier bad argument is reported instead, and in
        // "--out --help" the second word is taken as the folder.
        if (arg == "-h" || arg == "--help") {
            out << kUsage;
            return kOk;
        }
        struct Option {
            const char* name;
            const char* what;
            std::optional<std::string>* slot;
        };
        // Each row ties an option to the variable it fills, so one loop serves both.
        const Option options[] = {{"--out", "a folder", &folder}, {"--version", "a version", &version}};
        const Option* option = nullptr;
        std::string value;
        for (const Option& candidate : options) {
            const std::string name = candidate.name;
            if (arg == name) {
                if (i + 1 >= args.size())
                    return usageError(err, name + " needs " + candidate.what);
                // Steps over the value, so that the outer loop does not read it as an option.
                value = args[++i];
            } else if (arg.starts_with(name + "=")) {
                value = arg.substr(name.size() + 1);
            } else {
                continue;
            }
            option = &candidate;
            break;
        }
        if (!option)
            return usageError(err, "unknown argument '" + arg + "'");
        // Catches both "--out=" and an empty separate argument.
        if (value.empty())
            return usageError(err, std::string(option->name) + " needs " + option->what);
        // A filled slot means the option was seen before; a repeat is refused even with the same
        // value.
        if (*option->slot)
            return usageError(err, std::string(option->name) + " given more than once");
        *option->slot = value;
    }
    if (!folder)
        return usageError(err, "missing --out DIR");

    BundleWriter bundle(*folder);
    if (version)
        bundle.setVersion(*version);
    if (bundle.prepare())
        BundleGenerator::generate(bundle);
    // Covers a failed prepare, which skips the drawing, as well as failures during it.
    if (!bundle.ok()) {
        for (const std::string& failure : bundle.failures())
            err << "wkl-assetgen: " << failure << "\n";
        err << "wkl-assetgen: the bundle in " << *folder << " is incomplete\n";
        return kFailed;
    }
    return kOk;
}

} // namespace assetgen
