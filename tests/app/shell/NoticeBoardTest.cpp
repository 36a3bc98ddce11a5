#include "app/shell/NoticeBoard.h"

#include "career/StoredValue.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "sharing/core/SHR.h"
#include "sharing/screens/SHRSharer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::NotificationCenter;

// A presenter that keeps what it was shown, to be answered by the test, and the texts taken down unanswered.
struct Shown {
    std::vector<NoticeBoard::Notice> notices;
    std::vector<std::function<void()>> answers;
    std::vector<std::string> takenDown;
};

RefPtr<NoticeBoard> boardShowingTo(Shown& shown) {
    auto board =
        RefPtr<NoticeBoard>::make([&shown](const NoticeBoard::Notice& notice, std::function<void()> done) {
            shown.notices.push_back(notice);
            shown.answers.push_back(std::move(done));
            return [&shown, text = notice.text] { shown.takenDown.push_back(text); };
        });
    board->listen();
    return board;
}

void postNeedsLogin(bool refused) {
    NotificationCenter::defaultCenter().post(
        SHR::kOfflineShareNeedsLogin,
        {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", ""}, {"loginRefused", refused}});
}

// The notices shown one after the other, each answered as soon as it shows (at most ten).
std::vector<std::string> answerAll(Shown& shown) {
    std::vector<std::string> told;
    platform::DispatchQueue::main().drain();
    for (int turn = 0; turn < 10 && !shown.answers.empty(); ++turn) {
        EXPECT_EQ(shown.notices.size(), 1u) << "one at a time";
        told.push_back(shown.notices.front().text + (shown.notices.front().action ? " [asks]" : ""));
        const auto answer = shown.answers.front();
        shown.notices.clear();
        shown.answers.clear();
        answer();
        platform::DispatchQueue::main().drain();
    }
    return told;
}

// What the kit and the save data say becomes one notice each, shown one at a time in their order; a text
// already told in this run is not told again; only the refused login asks.
TEST(NoticeBoardTest, SharesAndSavesAreToldOnceEachInTurn) {
    Shown shown;
    const RefPtr<NoticeBoard> board = boardShowingTo(shown);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(SHR::kOfflineShareSent, {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", ""}});
    postNeedsLogin(true);
    postNeedsLogin(true);
    center.post(SHR::kOfflineShareFailed,
                {{"sharer", "SHRTwitter"}, {"title", "Twitter"}, {"error", "Status is a duplicate."}});
    center.post(StoredValue::kKeptAside, {{"key", "1pilot"}, {"file", "/d/defaults.plist.1pilot.corrupt-1"}});

    EXPECT_EQ(answerAll(shown),
              (std::vector<std::string>{
                  NoticeBoard::shareSentText("Twitter"),
                  NoticeBoard::loginRefusedText("Twitter") + " [asks]",
                  NoticeBoard::shareFailedText("Twitter", "Status is a duplicate."),
                  NoticeBoard::damagedRecordText("1pilot", "defaults.plist.1pilot.corrupt-1"),
              }));
    EXPECT_TRUE(board->notices().empty());
    EXPECT_TRUE(shown.takenDown.empty());
}

// A player who never logged in (or has logged out) is asked to log in; one whose stored login the service
// refused is told so. Both notices offer the login.
TEST(NoticeBoardTest, AShareWaitingForALoginAsksForOneInTheWordsOfWhyItWaits) {
    Shown shown;
    const RefPtr<NoticeBoard> board = boardShowingTo(shown);
    postNeedsLogin(false);
    postNeedsLogin(true);
    EXPECT_EQ(answerAll(shown), (std::vector<std::string>{
                                    NoticeBoard::loginNeededText("Twitter") + " [asks]",
                                    NoticeBoard::loginRefusedText("Twitter") + " [asks]",
                                }));
    EXPECT_EQ(NoticeBoard::loginNeededText("Twitter"),
              "Your share to Twitter is waiting for you to log in. Log in now?");
}

// A login to the service made in the run (another share's) takes its notice down, shown or still waiting
// its turn, and the next notice comes; a login to another service, or one that failed, leaves it. The
// notice taken down may be told again should the new login be refused in its turn.
TEST(NoticeBoardTest, ALoginMadeInTheRunTakesItsNoticeDown) {
    Shown shown;
    const RefPtr<NoticeBoard> board = boardShowingTo(shown);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    postNeedsLogin(false);
    center.post(SHR::kOfflineShareSent, {{"sharer", "SHRMail"}, {"title", "Email"}, {"error", ""}});
    platform::DispatchQueue::main().drain();
    ASSERT_EQ(shown.notices.size(), 1u);
    ASSERT_EQ(shown.notices.front().text, NoticeBoard::loginNeededText("Twitter"));
    const auto lateAnswer = shown.answers.front();

    center.post(SHRSharer::kAuthDidFinish, {{"success", false}, {"sharer", "SHRTwitter"}});
    center.post(SHRSharer::kAuthDidFinish, {{"success", true}, {"sharer", "SHRMail"}});
    platform::DispatchQueue::main().drain();
    EXPECT_TRUE(shown.takenDown.empty());
    EXPECT_EQ(board->notices().size(), 2u);

    shown.notices.clear();
    shown.answers.clear();
    center.post(SHRSharer::kAuthDidFinish, {{"success", true}, {"sharer", "SHRTwitter"}});
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(shown.takenDown, std::vector<std::string>{NoticeBoard::loginNeededText("Twitter")});
    ASSERT_EQ(shown.notices.size(), 1u) << "the next notice shows";
    EXPECT_EQ(shown.notices.front().text, NoticeBoard::shareSentText("Email"));
    lateAnswer();
    EXPECT_EQ(board->notices().size(), 1u) << "an answer of the notice taken down answers nothing";

    // Waiting behind another, a login notice goes without ever showing.
    postNeedsLogin(true);
    EXPECT_EQ(board->notices().size(), 2u);
    center.post(SHRSharer::kAuthDidFinish, {{"success", true}, {"sharer", "SHRTwitter"}});
    EXPECT_EQ(board->notices().size(), 1u);
    EXPECT_EQ(answerAll(shown), std::vector<std::string>{NoticeBoard::shareSentText("Email")});

    postNeedsLogin(true);
    EXPECT_EQ(answerAll(shown),
              std::vector<std::string>{NoticeBoard::loginRefusedText("Twitter") + " [asks]"});
}

} // namespace
