/*
 * Turns an environment variable's text into the position of the matching word, comparing
 * case-sensitively and reading the environment afresh on every call.
 */
#include "platform/core/EnvironmentChoice.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

int EnvironmentChoice::of(const char* variable, std::initializer_list<const char*> choices,
                          const char* otherwise) {
    const char* value = std::getenv(variable);
    const std::string_view chosen = value ? value : "";
    if (chosen.empty())
        return 0;
    int index = 1;
    std::string words;
    for (const char* choice : choices) {
        if (chosen == choice)
            return index;
        // Joins the words for the warning: three choices a, b, c read "a, b or c".
        words += (index > 1 ? (index == static_cast<int>(choices.size()) ? " or " : ", ") : "") +
                 std::string(choice);
        ++index;
    }
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    // Keyed by name alone, so a second, different bad value of the same variable stays silent.
    if (warned.insert(variable).second)
        Log::warning("%s='%s' is not %s; %s", variable, value, words.c_str(), otherwise);
    return 0;
}

} // namespace platform
