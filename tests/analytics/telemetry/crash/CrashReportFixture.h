/*
 * Builds a crash report message in memory out of protobuf-c structures and packs it into file
 * bytes on request. The message tree is linked by raw pointers, while the fixture's own fields and
 * deques hold what those pointers refer to, so nothing in the tree may be used after the fixture
 * is gone. The adding methods store a new element first and then link it into its parent's array.
 * Links are addresses, so a change to an element after it was added still reaches the packed file.
 */
#pragma once

#include "analytics/telemetry/crash/TelemetryCrashSampleReport.h"
#include "analytics/telemetry/crash/wkcrash.pb-c.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A small crash report built from the generated structures: every required part present, one crashed
// thread with one frame, one image. Tests change what they need and pack it into a file.
class CrashReportFixture {
public:
    CrashReportFixture() {
        system.os_version = text("7.0");
        // protobuf-c packs an optional scalar only when its has_ flag is set; without this the
        // value on the next line would be left out.
        system.has_operating_system = 1;
        system.operating_system = WKCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__IPHONE_OS;
        system.architecture = WKCRASH__ARCHITECTURE__ARMV7;
        system.timestamp = 1000000000;
        application.identifier = text("net.wakeloop.game");
        application.version = text("1.0");
        signal.name = text("SIGSEGV");
        signal.code = text("SEGV_MAPERR");
        signal.address = 0x10;
        // The image covers 0x1000 up to but not including 0x2000, so the frame at 0x1010 lies
        // inside it, at offset 0x10. Changing either number alone can leave the frame outside the
        // image.
        image.base_address = 0x1000;
        image.size = 0x1000;
        image.name = text("/app/Wakeloop");
        addFrame(thread, 0x1010);
        thread.crashed = 1;
        report.system_info = &system;
        report.application_info = &application;
        report.signal = &signal;
        addThread(thread);
        addImage(image);
    }
    // A copy's report would still point into the source object's fields and deques.
    CrashReportFixture(const CrashReportFixture&) = delete;
    CrashReportFixture& operator=(const CrashReportFixture&) = delete;

    // Packs the report as it stands at the call, so tests make their changes first.
    std::vector<std::uint8_t> file() const { return TelemetryCrashSampleReport::fileWithMessage(report); }

    // Text and bytes that live as long as the fixture.
    char* text(const std::string& value) { return _texts.emplace_back(value).data(); }
    // The size and pointer are taken from the stored vector, not from the argument, which is gone
    // once the call returns.
    ProtobufCBinaryData bytes(std::vector<std::uint8_t> value) {
        std::vector<std::uint8_t>& kept = _bytes.emplace_back(std::move(value));
        return {kept.size(), kept.data()};
    }

    // Works on any thread, linked to the report or not. The returned reference stays valid as more
    // frames are added, so a test can go on filling it.
    Wkcrash__CrashReport__Thread__StackFrame& addFrame(Wkcrash__CrashReport__Thread& to, std::uint64_t pc) {
        Wkcrash__CrashReport__Thread__StackFrame& frame = _frames.emplace_back();
        frame = WKCRASH__CRASH_REPORT__THREAD__STACK_FRAME__INIT;
        frame.pc = pc;
        relink(to.frames, to.n_frames, &frame, _framePointers);
        return frame;
    }
    void addRegister(Wkcrash__CrashReport__Thread& to, const std::string& name, std::uint64_t value) {
        Wkcrash__CrashReport__Thread__RegisterValue& item = _registers.emplace_back();
        item = WKCRASH__CRASH_REPORT__THREAD__REGISTER_VALUE__INIT;
        item.name = text(name);
        item.value = value;
        relink(to.registers, to.n_registers, &item, _registerPointers);
    }
    Wkcrash__CrashReport__Thread& newThread(std::uint32_t number) {
        Wkcrash__CrashReport__Thread& added = _threads.emplace_back();
        added = WKCRASH__CRASH_REPORT__THREAD__INIT;
        added.thread_number = number;
        addThread(added);
        return added;
    }
    // The range is not checked against images already present, so a test can add overlapping ones
    // on purpose.
    Wkcrash__CrashReport__BinaryImage& newImage(std::uint64_t base, std::uint64_t size,
                                                const std::string& name) {
        Wkcrash__CrashReport__BinaryImage& added = _images.emplace_back();
        added = WKCRASH__CRASH_REPORT__BINARY_IMAGE__INIT;
        added.base_address = base;
        added.size = size;
        added.name = text(name);
        addImage(added);
        return added;
    }
    // Nothing points at the new symbol yet: it reaches the file only once the caller links it into
    // a message.
    Wkcrash__CrashReport__Symbol& newSymbol(const std::string& name, std::uint64_t start) {
        Wkcrash__CrashReport__Symbol& added = _symbols.emplace_back();
        added = WKCRASH__CRASH_REPORT__SYMBOL__INIT;
        added.name = text(name);
        added.start_address = start;
        return added;
    }

    Wkcrash__CrashReport report = WKCRASH__CRASH_REPORT__INIT;
    Wkcrash__CrashReport__SystemInfo system = WKCRASH__CRASH_REPORT__SYSTEM_INFO__INIT;
    Wkcrash__CrashReport__ApplicationInfo application = WKCRASH__CRASH_REPORT__APPLICATION_INFO__INIT;
    Wkcrash__CrashReport__Signal signal = WKCRASH__CRASH_REPORT__SIGNAL__INIT;
    Wkcrash__CrashReport__Thread thread = WKCRASH__CRASH_REPORT__THREAD__INIT;
    Wkcrash__CrashReport__BinaryImage image = WKCRASH__CRASH_REPORT__BINARY_IMAGE__INIT;
    // This and the fields below are initialised but not linked by the constructor, so they stay
    // out of the file until a test sets a pointer to them.
    Wkcrash__CrashReport__MachineInfo machine = WKCRASH__CRASH_REPORT__MACHINE_INFO__INIT;
    Wkcrash__CrashReport__Processor processor = WKCRASH__CRASH_REPORT__PROCESSOR__INIT;
    Wkcrash__CrashReport__ProcessInfo process = WKCRASH__CRASH_REPORT__PROCESS_INFO__INIT;
    Wkcrash__CrashReport__ReportInfo info = WKCRASH__CRASH_REPORT__REPORT_INFO__INIT;
    Wkcrash__CrashReport__Signal__MachException mach = WKCRASH__CRASH_REPORT__SIGNAL__MACH_EXCEPTION__INIT;
    Wkcrash__CrashReport__Exception exception = WKCRASH__CRASH_REPORT__EXCEPTION__INIT;

private:
    // Grows a protobuf-c pointer array by copying it into a new list with the added element last,
    // then pointing the message at that list. A null array with count 0 is an empty range and
    // gives a list of one. For example, the constructor leaves one thread, and newThread then
    // makes a second list of two pointers and sets the count to 2.
    template <typename T>
    static void relink(T**& items, std::size_t& count, T* added, std::deque<std::vector<T*>>& store) {
        std::vector<T*>& list = store.emplace_back(items, items + count);
        list.push_back(added);
        items = list.data();
        count = list.size();
    }
    void addThread(Wkcrash__CrashReport__Thread& added) {
        relink(report.threads, report.n_threads, &added, _threadPointers);
    }
    void addImage(Wkcrash__CrashReport__BinaryImage& added) {
        relink(report.binary_images, report.n_binary_images, &added, _imagePointers);
    }

    // Deques, because adding at the end never moves existing elements. In a vector, growth would
    // move the strings, and the characters of a short one typically sit inside the string object
    // itself, so pointers from text() would dangle.
    std::deque<std::string> _texts;
    std::deque<std::vector<std::uint8_t>> _bytes;
    std::deque<Wkcrash__CrashReport__Thread__StackFrame> _frames;
    std::deque<Wkcrash__CrashReport__Thread__RegisterValue> _registers;
    std::deque<Wkcrash__CrashReport__Thread> _threads;
    std::deque<Wkcrash__CrashReport__BinaryImage> _images;
    std::deque<Wkcrash__CrashReport__Symbol> _symbols;
    // Lists replaced by relink stay here too, until the fixture is destroyed.
    std::deque<std::vector<Wkcrash__CrashReport__Thread__StackFrame*>> _framePointers;
    std::deque<std::vector<Wkcrash__CrashReport__Thread__RegisterValue*>> _registerPointers;
    std::deque<std::vector<Wkcrash__CrashReport__Thread*>> _threadPointers;
    std::deque<std::vector<Wkcrash__CrashReport__BinaryImage*>> _imagePointers;
};
