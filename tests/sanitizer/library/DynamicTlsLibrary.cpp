// Thread-local data of a library loaded at run time: glibc gives each thread's copy a block from malloc
// on that thread's first touch.
namespace {

thread_local long counters[2];

} // namespace

extern "C" long* dynamicTlsCounters() {
    return counters;
}
