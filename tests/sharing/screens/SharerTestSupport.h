#pragma once

#include "TempDir.h"
#include "engine/core/TextureTestSupport.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "sharing/core/MainQueueWait.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SharingPUConfigurator.h"
#include "sharing/core/ZRKeychain.h"
#include "sharing/screens/SHRActivityIndicator.h"
#include "sharing/screens/SHRSharer.h"
#include "sharing/screens/SHRSharerRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// A sharer whose answers a test sets, counting what the flow asks of it. Its send starts when `sendAnswer`
// is true and finishes only when the test says so.
class FakeSharer : public SHRSharer {
public:
    struct Answers {
        std::string id = "SHRFake";
        bool requiresAuthentication = false;
        bool needsInternet = true;
        bool canShareOffline = true;
        bool sendAnswer = true;
    };
    FakeSharer() = default;
    explicit FakeSharer(Answers answers) : answers(std::move(answers)) {}

    std::string sharerId() const override { return answers.id; }
    std::string sharerTitle() const override { return "Fake"; }
    bool canShareURL() const override { return true; }
    bool canShareText() const override { return true; }
    bool canShareImage() const override { return true; }
    bool requiresAuthentication() const override { return answers.requiresAuthentication; }
    bool shareRequiresInternetConnection() const override { return answers.needsInternet; }
    bool canShareOffline() const override { return answers.canShareOffline; }
    void show() override {
        ++shows;
        SHRSharer::show();
    }
    bool send() override {
        ++sends;
        return answers.sendAnswer;
    }

    Answers answers;
    int shows = 0;
    int sends = 0;
};

// The game's configurator with offline shares allowed or not.
class OfflineConfigurator : public SharingPUConfigurator {
public:
    explicit OfflineConfigurator(bool allowOffline) : _allowOffline(allowOffline) {}
    Value allowOffline() const override { return _allowOffline; }

private:
    bool _allowOffline;
};

// The kit configured (offline shares allowed unless `configure` says otherwise), the network switched by
// the test, and nothing of a test's sharing state left for the next.
class SharerTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // The queue and the attachments are this test's own, whatever runs beside it.
        if (const char* cache = std::getenv("XDG_CACHE_HOME"))
            _cacheHome = cache;
        setenv("XDG_CACHE_HOME", _cache.root().c_str(), 1);
        configure(true);
        clearState();
    }
    void TearDown() override {
        unsetenv("WAKELOOP_NETWORK");
        clearState();
        SHRSharerRegistry::unregisterAll();
        SHR::stopReplayingOfflineQueue();
        platform::DispatchQueue::main().drain();
        SHR::purgeCurrentHelper();
        SHRConfiguration::purgeSharedInstance();
        SHRActivityIndicator::purgeCurrentIndicator();
        _pool.drain();
        if (_cacheHome)
            setenv("XDG_CACHE_HOME", _cacheHome->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        TextureTest::TearDown();
    }
    static void configure(bool allowOffline) {
        SHRConfiguration::purgeSharedInstance();
        SHR::purgeCurrentHelper();
        SHRConfiguration::sharedInstanceWithConfigurator(
            RefPtr<OfflineConfigurator>::make(allowOffline).get());
    }
    // Drains the main queue until the offline queue's replay is over: every job has ended and the presenter
    // has handled how, a job that goes again included. A flush already asked for runs first.
    static void waitForOfflineJobs() {
        platform::DispatchQueue::main().drain();
        drainMainQueueUntil([] { return !SHR::currentHelper()->isReplayingOfflineQueue(); });
    }
    static void setOnline(bool online) { setenv("WAKELOOP_NETWORK", online ? "connected" : "offline", 1); }
    static void clearState() {
        platform::Defaults& defaults = platform::Defaults::standard();
        for (const auto& [key, value] : defaults.snapshot())
            defaults.remove(key);
        defaults.synchronize();
        for (const char* id : {"SHRFake", "SHRTwitter", "SHRLoopback", "SHRLogin"})
            forgetCredentials(id);
    }
    // Every credential stored for the sharer, whichever keys its class uses.
    static void forgetCredentials(const std::string& sharerId) {
        const std::string service = SHR::authServiceForSharer(sharerId);
        if (const auto accounts = ZRKeychain::accountsForService(service))
            for (const platform::PropertyValue::Dictionary& attributes : *accounts)
                if (const auto account = attributes.find(ZRKeychain::kAccountAttribute);
                    account != attributes.end() && account->second.string())
                    ZRKeychain::deletePasswordForService(service, *account->second.string());
    }

private:
    TempDir _cache;
    std::optional<std::string> _cacheHome;
};
