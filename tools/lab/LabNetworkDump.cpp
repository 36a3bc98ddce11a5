/*
 * Prints a plain-text report in four parts: reachability, service endpoints, bundle facts and
 * application state. Each part reads its platform class and writes straight to the given stream,
 * keeping nothing between calls. A value that is missing gets a word in its place, so the rows
 * stay the same from one machine to another.
 */
#include "tools/lab/LabNetworkDump.h"

#include "platform/core/ApplicationState.h"
#include "platform/core/BundleInfo.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/ServiceEndpoints.h"

#include <string>

void printNetwork(std::FILE* out) {
    using platform::NetworkReachability;
    // Read once, so that the names and the hexadecimal number on the line describe the same
    // moment.
    const std::uint32_t flags = NetworkReachability::systemFlags();
    std::fprintf(out, "reachability %s (0x%x)\n", NetworkReachability::describe(flags).c_str(), flags);

    std::fprintf(out, "endpoints:\n");
    for (const std::string& name : platform::ServiceEndpoints::names()) {
        const auto url = platform::ServiceEndpoints::url(name);
        std::fprintf(out, "  %-10s %s\n", name.c_str(), url ? url->c_str() : "none");
    }

    const platform::BundleInfo& bundle = platform::BundleInfo::main();
    std::fprintf(out, "bundle %s%s:\n", bundle.path().c_str(), bundle.loaded() ? "" : " (cannot be read)");
    // The orientations are not in this list because they are an array, not a string, and need
    // their own accessor below.
    for (const char* key : {platform::BundleInfo::kIdentifier, platform::BundleInfo::kVersion,
                            platform::BundleInfo::kShortVersion, platform::BundleInfo::kDisplayName,
                            platform::BundleInfo::kName, platform::BundleInfo::kExecutable}) {
        const auto value = bundle.string(key);
        std::fprintf(out, "  %-32s %s\n", key, value ? value->c_str() : "(absent)");
    }
    std::string orientations;
    // The separator goes before each entry but the first, so two entries give "A, B" and none
    // leaves the string empty, which prints as "(absent)".
    for (const std::string& orientation : bundle.supportedInterfaceOrientations())
        orientations += (orientations.empty() ? "" : ", ") + orientation;
    std::fprintf(out, "  %-32s %s\n", platform::BundleInfo::kSupportedInterfaceOrientations,
                 orientations.empty() ? "(absent)" : orientations.c_str());

    const platform::ApplicationState& application = platform::ApplicationState::shared();
    const auto state = application.state();
    std::fprintf(out, "application state %d (%s), multitasking %s, background tasks %zu\n",
                 static_cast<int>(state), platform::ApplicationState::describe(state),
                 platform::ApplicationState::isMultitaskingSupported() ? "YES" : "NO",
                 application.backgroundTaskCount());
}
