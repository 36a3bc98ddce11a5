// The address sanitizer's settings that every program of the sanitizer build needs, however it is started
// (ctest, by hand, CI from any folder). ASAN_OPTIONS in the environment still overrides them flag by flag.
//
// intercept_tls_get_addr=0: the runtime's hook on __tls_get_addr guesses where a loaded library's dynamic
// TLS block lies and how big it is. Whenever the block starts 16 bytes into a page it takes the 16 bytes
// before it for an old glibc's {size, start} header; our glibc takes those blocks from malloc, so that is
// the allocator's own chunk header, and the leak check at exit then scans a made-up range and dies with
// "Tracer caught signal 11". Mesa's llvmpipe loads LLVM, whose TLS block lands wherever the heap happens
// to be, so any change in earlier allocations (down to the length of the bundle path) can set it off.
// Without the hook the leak check still sees through those blocks: the runtime counts allocations made
// by __tls_get_addr as reachable and scans them, and our own thread_locals live in static TLS anyway.
//
// quarantine_size_mb=32, allocator_release_to_os_interval_ms=-1: freed memory waits in a quarantine before it
// is used again, so that a use after free reads poisoned memory. The default 256 MB quarantine, with memory
// handed back to the system as it leaves, made every frame of the GL driver (whose allocations pass through
// the sanitizer too) fault its buffers in afresh: half of a test run went to page faults and TLB flushes.
// 32 MB still holds what a test frees for many frames.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0:quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1";
}
