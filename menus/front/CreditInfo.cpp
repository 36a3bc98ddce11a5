/*
 * Turns the text of the credits file into a list of styled lines whose length and order never
 * change. fromBundle reads the file and hands its text to fromText, which first gathers the lines
 * under each heading, then lays out the page from the fixed section table. The file decides only
 * the words under the headings; scales, colours and blanks come from the code, so a missing or
 * short file still gives a full page.
 */
#include "menus/front/CreditInfo.h"

#include "engine/core/files/VLFileUtils.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

#include <array>
#include <map>

using platform::Log;

RefPtr<CreditInfo> CreditInfo::creditWithTxt(std::string txt, float scale, float padding) {
    return RefPtr<CreditInfo>::make(std::move(txt), scale, padding);
}

RefPtr<CreditInfo> CreditInfo::creditWithColor(std::string txt, float scale, float padding, vlColor3B color) {
    return RefPtr<CreditInfo>::make(std::move(txt), scale, padding, color);
}

namespace {

constexpr vlColor3B kYellow{255, 255, 0};
constexpr vlColor3B kMagenta{255, 0, 255};

struct Section {
    const char* heading;
    int lines;
};
// Sets both the order on the page and the room each section takes. Seven headings, 12 lines and
// seven blanks make 26 entries; with 3 above and 8 below that is 37, so kLineCount has to follow a
// change here.
constexpr std::array<Section, 7> kSections{{{"Production", 1},
                                            {"Programmation", 2},
                                            {"Design", 1},
                                            {"Art", 2},
                                            {"Music", 1},
                                            {"Beta Testing", 4},
                                            {"Special Thanks", 1}}};
constexpr const char* kCopyright = "Copyright";

// Strips the carriage return too, so that a file with Windows line ends still matches its
// headings. The result is a view into the caller's text, not a copy.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

bool known(std::string_view heading) {
    if (heading == kCopyright)
        return true;
    for (const Section& section : kSections)
        if (heading == section.heading)
            return true;
    return false;
}

} // namespace

namespace CreditsList {

std::vector<RefPtr<CreditInfo>> fromText(std::string_view text) {
    std::map<std::string, std::vector<std::string>, std::less<>> lines;
    std::string heading;
    bool ignored = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a newline this was the last line, and the empty view ends the loop; npos + 1
        // would wrap to 0 and read the same line for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            heading = std::string(line.substr(1, line.size() - 2));
            // The match is exact: "[ Art ]" keeps its inner spaces and is unknown. Clearing the
            // heading sends the lines under it to the ignored branch as well.
            if (!known(heading)) {
                ignored = true;
                heading.clear();
            }
            continue;
        }
        if (heading.empty())
            ignored = true;
        else
            lines[heading].emplace_back(line);
    }
    if (ignored)
        Log::warning("credits: lines outside the known headings are left out");

    const auto linesOf = [&](const char* name, int count) {
        // Sized to the count before any text goes in, so a missing line stays an empty string and
        // the page keeps its length. Art (2) with one name in the file gives that name and a
        // blank.
        std::vector<std::string> out(static_cast<std::size_t>(count));
        if (const auto found = lines.find(name); found != lines.end())
            for (std::size_t i = 0; i < out.size() && i < found->second.size(); ++i)
                out[i] = found->second[i];
        return out;
    };
    std::vector<RefPtr<CreditInfo>> list;
    list.reserve(kLineCount);
    list.push_back(CreditInfo::creditWithTxt("", 1.0f, 0));
    list.push_back(CreditInfo::creditWithColor("Wakeloop Credits", 1.3f, 0, kMagenta));
    list.push_back(CreditInfo::creditWithTxt("", 1.0f, 0));
    for (const Section& section : kSections) {
        list.push_back(CreditInfo::creditWithColor(section.heading, 1.0f, 0, kYellow));
        for (std::string& line : linesOf(section.heading, section.lines))
            list.push_back(CreditInfo::creditWithTxt(std::move(line), 0.7f, 0));
        list.push_back(CreditInfo::creditWithTxt("", 0.5f, 0));
    }
    list.push_back(CreditInfo::creditWithColor("", 1.1f, 0, kYellow));
    list.push_back(CreditInfo::creditWithTxt("", 0.7f, 0));
    list.push_back(CreditInfo::creditWithTxt("", 0.7f, 0));
    list.push_back(CreditInfo::creditWithTxt(linesOf(kCopyright, 1).front(), 0.7f, 0));
    for (int i = 0; i < 4; ++i)
        list.push_back(CreditInfo::creditWithTxt("", 0.7f, 0));
    return list;
}

std::vector<RefPtr<CreditInfo>> fromBundle() {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(kFile);
    std::string text, error;
    if (path.empty() || !platform::AtomicFile::read(path, text, &error)) {
        Log::error("credits: \"%s\" cannot be read%s%s; the headings alone are shown", kFile,
                   error.empty() ? "" : ": ", error.c_str());
        // Drops whatever a failed read may have left, so that fromText starts from no text at all.
        text.clear();
    }
    return fromText(text);
}

} // namespace CreditsList
