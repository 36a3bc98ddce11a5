#pragma once

#include "platform/core/PngImage.h"
#include "platform/core/RefPtr.h"
#include "sharing/core/SHRViewController.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

// A compose sheet of the platform: its own screen for posting to a service (Twitter), which takes the
// text, image and address to start with and tells once how the player left it. The desktop has none, so
// no sheet is made here unless a factory is installed for its kind (the tests install fakes); the sharers
// built on sheets stay unused and Twitter posts through its REST service.
//
// A sheet may refuse a text (too long for the service): `offerInitialText` then offers ever shorter
// beginnings of it until one is taken.
class SHRComposeSheet : public SHRViewController {
public:
    enum Result : std::int32_t { Cancelled = 0, Done = 1 };
    // The two kinds a platform may have: a sheet for any of its services (named by a service type), and an
    // older sheet for tweets alone.
    enum class Kind { Service, Tweet };
    static constexpr const char* kServiceTypeTwitter = "twitter";
    // No limit to the text's length.
    static constexpr std::int32_t kUnlimited = std::numeric_limits<std::int32_t>::max();

    using Factory = std::function<RefPtr<SHRComposeSheet>(const std::string& serviceType)>;
    using CompletionHandler = std::function<void(int result)>;

    // Whether the platform has sheets of that kind.
    static bool available(Kind kind);
    // A new sheet of that kind for the service type; null where there is none.
    static RefPtr<SHRComposeSheet> sheet(Kind kind, const std::string& serviceType);
    // Puts a maker of sheets in the platform's place for that kind; an empty one takes it away. Main thread.
    static void setFactory(Kind kind, Factory factory);
    static void clearFactories();

    bool takesInitialText() const override { return true; }

    // Each answers whether the sheet took it.
    virtual bool setInitialText(const std::string& text) = 0;
    virtual bool addImage(const platform::PngImage& image) = 0;
    virtual bool addURL(const std::string& url) = 0;

    // The first `maxLength` characters of the text (all of it when unlimited), then while the sheet refuses
    // and any are left, one character fewer; an unlimited text is offered once. The characters are Unicode
    // code points, never cut inside one. Returns whether the sheet took a text.
    bool offerInitialText(const std::string& text, std::int32_t maxLength);

    // Told once, with a Result, when the player leaves the sheet.
    void setCompletionHandler(CompletionHandler handler) { _completionHandler = std::move(handler); }
    // The sheet's own way out: hands the result to the completion handler, which it then lets go.
    void complete(int result);

private:
    CompletionHandler _completionHandler;
};
