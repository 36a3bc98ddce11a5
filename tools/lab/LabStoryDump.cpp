/*
 * Prints the story's conversations as text, reading the scripts and the profile's record without
 * changing them. describeConvo() joins the steps and the closing event of one script into a line,
 * which printConvos() uses as the heading above that script's pages. printStory() instead goes
 * through the conversation ids and sets each key beside the done state of the current profile.
 */
#include "tools/lab/LabStoryDump.h"

#include "app/settings/GlobalSettings.h"
#include "story/ConversationScript.h"
#include "story/ConversationWindow.h"
#include "story/ConvoEvent.h"
#include "story/DialogWindow.h"
#include "story/NewspaperWindow.h"
#include "story/StoryCoordinator.h"

#include <initializer_list>
#include <string_view>

namespace {

// Appends, one piece at a time: GCC's overlap warning misfires on chains of std::string sums.
void add(std::string& text, std::initializer_list<std::string_view> pieces) {
    // The views may point to temporaries, such as the results of std::to_string, which live only
    // until the end of the calling statement, so the text is copied at once.
    for (std::string_view piece : pieces)
        text += piece;
}

// step.number is a newspaper's number or a speaker's avatar, depending on step.newspaper. A
// speaker with two pages reads: avatar 3 "NAME", 2 pages.
std::string describeStep(const ConversationScript::Step& step) {
    std::string text;
    if (step.newspaper) {
        add(text,
            {"newspaper ", std::to_string(step.number), " (", NewspaperWindow::imageFor(step.number), ")"});
        return text;
    }
    const std::string name = DialogWindow::nameFor(step.number);
    const std::size_t pages = step.lines.size();
    add(text, {"avatar ", std::to_string(step.number), " "});
    if (name.empty())
        add(text, {"unnamed"});
    else
        add(text, {"\"", name, "\""});
    add(text, {", ", std::to_string(pages), pages == 1 ? " page" : " pages"});
    return text;
}

std::string describeEvent(int event) {
    if (event == ConversationScript::kNoEvent)
        return "no event";
    std::string text;
    add(text,
        {"event ", std::to_string(event), " (", ConvoEvent::describe(ConvoEvent::actionsFor(event)), ")"});
    return text;
}

} // namespace

std::string describeConvo(int id) {
    std::string line;
    add(line, {"conversation ", std::to_string(id), " \"", ConversationWindow::keyForConvo(id), "\":"});
    const ConversationScript* script = ConversationScript::forConvo(id);
    // An id without a script still gives a usable line, ending in "no script".
    if (!script) {
        add(line, {" no script"});
        return line;
    }
    for (const ConversationScript::Step& step : script->steps)
        add(line, {" ", describeStep(step), ";"});
    add(line, {" ", describeEvent(script->event)});
    return line;
}

void printStory(std::FILE* out) {
    const StoryCoordinator* story = StoryCoordinator::current();
    std::fprintf(out, "story of profile %d\n", GlobalSettings::sharedInstance()->currentProfile());
    if (!story) {
        std::fprintf(out, "no story record\n");
        return;
    }
    // Counts over the record's flags and not over the ids listed below, so the closing total need
    // not equal the number of rows.
    int done = 0;
    for (const auto& [key, flag] : story->flags())
        done += flag ? 1 : 0;
    for (int id = 0; id <= ConversationWindow::kLastConvo; ++id) {
        const std::string key = ConversationWindow::keyForConvo(id);
        // An empty key is printed as a pair of quotes, which keeps the column visible.
        std::fprintf(out, "%2d  %-26s %s\n", id, key.empty() ? "\"\"" : key.c_str(),
                     story->hasDoneConvo(id) ? "done" : "-");
    }
    std::fprintf(out, "%d of %zu flags done\n", done, story->flags().size());
}

void printConvos(std::FILE* out) {
    int pages = 0;
    for (const ConversationScript& script : ConversationScript::all()) {
        std::fprintf(out, "%s\n", describeConvo(script.id).c_str());
        for (const ConversationScript::Step& step : script.steps) {
            // Newspapers have no spoken pages; the heading line already names them, and they do
            // not add to the page count.
            if (step.newspaper)
                continue;
            std::fprintf(out, "    avatar %d:\n", step.number);
            for (std::string_view page : step.lines) {
                // A string_view need not end in a null character, so its length is passed as the
                // precision.
                std::fprintf(out, "      \"%.*s\"\n", static_cast<int>(page.size()), page.data());
                ++pages;
            }
        }
    }
    std::fprintf(out, "%zu scripts, %d pages\n", ConversationScript::all().size(), pages);
}
