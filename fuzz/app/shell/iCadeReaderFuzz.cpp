// Feeds arbitrary sequences of typed texts to the arcade cabinet's reader (the bytes split at newlines, each
// line one text, as SDL hands typed text over). Whatever comes, the held inputs stay within the twelve
// bits of the cabinet, each report of the state matches the reader's own, and the focus is renewed no more
// often than once per 21 texts.
#include "app/shell/iCadeReaderView.h"

#include "platform/core/AutoreleasePool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class Checker : public Ref, public iCadeEventDelegate {
public:
    void stateChanged(int state) override {
        if (state != reader->iCadeState() || (state & ~0xFFF))
            std::abort();
    }
    void buttonDown(int button) override { checkBit(button); }
    void buttonUp(int button) override { checkBit(button); }
    static void checkBit(int button) {
        if (button <= 0 || button > 2048 || (button & (button - 1)))
            std::abort();
    }
    iCadeReaderView* reader = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AutoreleasePool pool;
    const RefPtr<iCadeReaderView> reader = iCadeReaderView::viewWithFrame({});
    const RefPtr<Checker> checker = RefPtr<Checker>::make();
    checker->reader = reader.get();
    int renewals = 0;
    bool lastOn = false;
    reader->setTextInputSwitch([&](bool on) {
        if (on && !lastOn)
            ++renewals;
        lastOn = on;
    });
    reader->setDelegate(checker.get());
    reader->setActive(true);
    renewals = 0;

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    long texts = 0;
    for (;;) {
        const auto end = rest.find('\n');
        reader->insertText(rest.substr(0, end));
        ++texts;
        if (reader->iCadeState() & ~0xFFF)
            std::abort();
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    // The count runs on across inputs, so only a bound holds here.
    if (renewals > texts / 21 + 1)
        std::abort();
    return 0;
}
