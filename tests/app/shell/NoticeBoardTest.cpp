#include "app/shell/NoticeBoard.h"

#include "career/StoredValue.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/core/SHR.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::NotificationCenter;

// A presenter that keeps what it was shown, to be answered by the test.
struct Shown {
    std::vector<NoticeBoard::Notice> notices;
    std::vector<std::function<void()>> answers;
};

RefPtr<NoticeBoard> boardShowingTo(Shown& shown) {
    auto board =
        RefPtr<NoticeBoard>::make([&shown](const NoticeBoard::Notice& notice, std::function<void()> done) {
            shown.notices.push_back(notice);
            shown.answers.push_back(std::move(done));
        });
    board->listen();
    return board;
}

// What the kit and the save data say becomes one notice each, shown one at a time in their order; a text
// already told in this run is not told again; only the refused login asks.
TEST(NoticeBoardTest, SharesAndSavesAreToldOnceEachInTurn) {
    Shown shown;
    const RefPtr<NoticeBoard> board = boardShowingTo(shown);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(SHR::kOfflineShareSent, {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", ""}});
    center.post(SHR::kOfflineShareNeedsLogin,
                {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", ""}});
    center.post(SHR::kOfflineShareNeedsLogin,
                {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", ""}});
    center.post(SHR::kOfflineShareFailed,
                {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", "Status is a duplicate."}});
    center.post(StoredValue::kKeptAside, {{"key", "1pilot"}, {"file", "/d/defaults.plist.1pilot.corrupt-1"}});
    platform::DispatchQueue::main().drain();

    std::vector<std::string> told;
    for (int turn = 0; turn < 10 && !shown.answers.empty(); ++turn) {
        ASSERT_EQ(shown.notices.size(), 1u) << "one at a time";
        told.push_back(shown.notices.front().text + (shown.notices.front().action ? " [asks]" : ""));
        const auto answer = shown.answers.front();
        shown = {};
        answer();
        platform::DispatchQueue::main().drain();
    }
    EXPECT_EQ(told, (std::vector<std::string>{
                        NoticeBoard::shareSentText("Twitter"),
                        NoticeBoard::loginRefusedText("Twitter") + " [asks]",
                        NoticeBoard::shareFailedText("Twitter", "Status is a duplicate."),
                        NoticeBoard::damagedRecordText("1pilot", "defaults.plist.1pilot.corrupt-1"),
                    }));
    EXPECT_TRUE(board->notices().empty());
}

} // namespace
