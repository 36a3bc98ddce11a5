// The end of a program's main: what it was given to stop, then the platform's own workers, so that no thread
// of ours runs on into static destruction. Both tests own their process: the shared HTTP client stays
// stopped once a program's end has stopped it.
#include "platform/core/ProgramEnd.h"

#include "ForkedChild.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/ThreadHooks.h"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::DispatchQueue;
using platform::HttpClient;
using platform::ThreadHooks;

// The shared client's answer to a request, run to its completion on the main queue.
HttpClient::Response sendAndWait(const std::string& url) {
    HttpClient::Request request;
    request.url = url;
    std::promise<HttpClient::Response> reply;
    auto answered = reply.get_future();
    HttpClient::shared().send(request,
                              [&](const HttpClient::Response& response) { reply.set_value(response); });
    while (answered.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        DispatchQueue::main().drain();
    return answered.get();
}

std::string names(const std::vector<std::string>& roles) {
    std::string text;
    for (const std::string& role : roles)
        text += "\"" + role + "\" ";
    return text;
}

// The stops given run in their order (one that throws keeps none of the others from running), then the
// global queue's threads, the HTTP client's network thread and the route monitor's end; later requests are
// answered as cancelled, with no thread started for them.
TEST(ProgramEndOwnProcess, TheStopsRunInOrderThenThePlatformsWorkersEnd) {
    OWN_PROCESS();
    // Port 1 refuses at once: the network thread runs, and stays.
    EXPECT_NE(sendAndWait("http://127.0.0.1:1/").error, HttpClient::Error::Cancelled);
    std::promise<void> ranOnGlobal;
    DispatchQueue::global().async([&] { ranOnGlobal.set_value(); });
    ranOnGlobal.get_future().wait();
    {
        auto watching = platform::NetworkReachability::shared().observe(nullptr, [](std::uint32_t) {});
    }
    ASSERT_FALSE(ThreadHooks::running().empty());

    std::vector<std::string> order;
    {
        const platform::ProgramEnd end({[&] { order.emplace_back("first"); },
                                        [] { throw std::runtime_error("a stop that fails"); },
                                        [&] { order.emplace_back("third"); }});
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(ThreadHooks::running().empty()) << names(ThreadHooks::running());
    EXPECT_EQ(sendAndWait("http://127.0.0.1:1/").error, HttpClient::Error::Cancelled);
    EXPECT_TRUE(ThreadHooks::running().empty()) << names(ThreadHooks::running());
}

// A thread of ours that nothing stopped is named in the log as the program ends, so that a worker left to
// run under the statics' destruction shows in every run, not only in the runs where it crashes.
TEST(ProgramEndOwnProcess, AThreadOfOursStillRunningIsNamed) {
    OWN_PROCESS();
    std::promise<void> entered;
    std::promise<void> release;
    std::thread forgotten([&, leave = release.get_future()] {
        ThreadHooks::enter("forgotten worker");
        entered.set_value();
        leave.wait();
    });
    entered.get_future().wait();
    testing::internal::CaptureStderr();
    const bool clean = platform::ProgramEnd::stopPlatformWorkers();
    const std::string said = testing::internal::GetCapturedStderr();
    release.set_value();
    forgotten.join();
    EXPECT_FALSE(clean);
    EXPECT_NE(said.find("1 thread(s) of ours still run as the program ends"), std::string::npos) << said;
    EXPECT_NE(said.find("\"forgotten worker\""), std::string::npos) << said;
    EXPECT_TRUE(platform::ProgramEnd::stopPlatformWorkers());
}

} // namespace
