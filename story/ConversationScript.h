#pragma once

#include <span>
#include <string_view>
#include <vector>

// The story's content: the fixed script of every conversation id, one row a conversation. A script is its
// steps in order (a newspaper's front page, or a speaker window of an avatar with its pages, one English
// line each) and the event that closes it, if any. ConversationWindowCreator builds the conversations from
// here, and the reports print it; the lines are the localisation table's keys.
struct ConversationScript {
    struct Step {
        // A newspaper step has its number (1-9) and no lines; a speaker step its avatar and its pages.
        bool newspaper = false;
        int number = 0;
        std::vector<std::string_view> lines;
    };
    static constexpr int kNoEvent = -1;

    int id = 0;
    std::vector<Step> steps;
    int event = kNoEvent;

    // The script of an id; null for 11, 18 and every id outside 0-52.
    static const ConversationScript* forConvo(int id);
    // Every script, by id.
    static std::span<const ConversationScript> all();
    // The pages of every script together.
    static int pageCount();
};
