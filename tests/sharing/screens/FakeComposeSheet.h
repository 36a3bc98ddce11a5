#pragma once

#include "engine/core/text/VLUnicode.h"
#include "sharing/screens/SHRComposeSheet.h"

#include <optional>
#include <string>
#include <vector>

// A compose sheet that takes texts of at most `takes` characters (none when negative) and remembers what it
// was offered and given.
class FakeComposeSheet : public SHRComposeSheet {
public:
    FakeComposeSheet(Kind kind, long takes) : kind(kind), takes(takes) {}

    std::string className() const override { return "FakeComposeSheet"; }
    bool setInitialText(const std::string& text) override {
        const long length = static_cast<long>(vlUTF8ToUTF32(text).size());
        offers.push_back(length);
        if (length > takes)
            return false;
        initialText = text;
        return true;
    }
    bool addImage(const platform::PngImage&) override {
        hasImage = true;
        return true;
    }
    bool addURL(const std::string& address) override {
        url = address;
        return true;
    }

    Kind kind;
    long takes;
    std::vector<long> offers;
    std::optional<std::string> initialText;
    bool hasImage = false;
    std::string url;
};

// Installs factories of fake sheets for the test's life and keeps every sheet made.
class FakeComposeSheets {
public:
    explicit FakeComposeSheets(std::vector<SHRComposeSheet::Kind> kinds, long takes = 1000) {
        for (SHRComposeSheet::Kind kind : kinds)
            SHRComposeSheet::setFactory(kind, [this, kind, takes](const std::string& serviceType) {
                made.push_back(RefPtr<FakeComposeSheet>::make(kind, takes));
                serviceTypes.push_back(serviceType);
                return RefPtr<SHRComposeSheet>(made.back().get());
            });
    }
    ~FakeComposeSheets() { SHRComposeSheet::clearFactories(); }
    FakeComposeSheets(const FakeComposeSheets&) = delete;
    FakeComposeSheets& operator=(const FakeComposeSheets&) = delete;

    std::vector<RefPtr<FakeComposeSheet>> made;
    std::vector<std::string> serviceTypes;
};
