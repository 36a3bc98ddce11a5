// A library the crash child opens only after its crash reporter is enabled.

namespace {

int* volatile gCrashChildLibraryNowhere = reinterpret_cast<int*>(24);

} // namespace

extern "C" __attribute__((visibility("default"), noinline)) void crashChildLibraryFault() {
    *gCrashChildLibraryNowhere = 7;
}
