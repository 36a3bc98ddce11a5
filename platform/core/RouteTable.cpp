/*
 * Picks the interfaces that carry a default route out of the text of the kernel's two routing
 * tables. Both entry points hand a judge lambda to defaults(), which splits the text into lines
 * and words, lets the judge accept or refuse each line, and collects the accepted names once each,
 * in table order. The words are views into the caller's text; a name is copied only as it enters
 * the result.
 */
#include "platform/core/RouteTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <net/if.h>
#include <net/route.h>

namespace platform {
namespace {

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Takes bare hex digits only: eight at most, so the value fits 32 bits, and the whole word must be
// consumed, so "00zz" fails.
bool hex(std::string_view text, std::uint32_t& out) {
    if (text.empty() || text.size() > 8)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// IFNAMSIZ counts the terminating null, hence the strict comparison.
bool isInterfaceName(std::string_view name) {
    return !name.empty() && name.size() < IFNAMSIZ && name.find('/') == std::string_view::npos;
}

template <class Judge>
std::vector<std::string> defaults(std::string_view text, Judge judge) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const auto words = wordsOf(text.substr(0, end));
        // The last line may lack a newline; end is then the size already, and end + 1 would pass
        // it.
        text.remove_prefix(std::min(end + 1, text.size()));
        std::string_view name;
        if (judge(words, name) && isInterfaceName(name) &&
            std::find(out.begin(), out.end(), name) == out.end())
            out.emplace_back(name);
    }
    return out;
}

} // namespace

std::vector<std::string> RouteTable::defaultInterfaces(std::string_view routeText) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    return defaults(routeText, [](const std::vector<std::string_view>& words, std::string_view& name) {
        std::uint32_t destination = 0, flags = 0, mask = 0;
        // The heading line drops out here, as "Destination" is longer than hex() accepts.
        if (words.size() < 8 || !hex(words[1], destination) || !hex(words[3], flags) || !hex(words[7], mask))
            return false;
        name = words[0];
        return destination == 0 && mask == 0 && (flags & RTF_UP) && !(flags & RTF_REJECT);
    });
}

std::vector<std::string> RouteTable::defaultInterfacesIpv6(std::string_view ipv6RouteText) {
    // destination, prefix length, source, source prefix length, next hop, metric, references, use, flags,
    // device
    return defaults(ipv6RouteText, [](const std::vector<std::string_view>& words, std::string_view& name) {
        std::uint32_t prefix = 0, flags = 0;
        // The address has 32 digits, too many for hex(), so it is compared as text below.
        if (words.size() < 10 || words[0].size() != 32 || !hex(words[1], prefix) || !hex(words[8], flags))
            return false;
        name = words[9];
        return words[0].find_first_not_of('0') == std::string_view::npos && prefix == 0 && (flags & RTF_UP) &&
               !(flags & RTF_REJECT) && name != "lo";
    });
}

} // namespace platform
