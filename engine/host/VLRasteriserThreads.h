#pragma once

// Mesa's software rasteriser (llvmpipe) draws on threads of its own, one a core, unless LP_NUM_THREADS says
// otherwise. Debian 12's driver (22.3) frees a fence as soon as its count shows that every thread has
// signalled it, without taking its mutex, while the last of those threads may still be letting go of that
// mutex: a write into freed heap, which now and then crashed the program in the allocator frames later. The
// programs' own pthread_mutex_destroy takes and lets go of a mutex before destroying it, which waits such a
// thread out; where that destroy is the one the driver's calls reach, the driver keeps its threads.
class VLRasteriserThreads {
public:
    // True when a mutex destroyed in this process, by the GL driver too, first waits for the thread that
    // holds it: this program's destroy is the one every library's call binds to. False under
    // ThreadSanitizer, whose runtime keeps the destroy its own.
    static bool destroyWaitsForTheHolder();
    // Before any thread starts: the driver keeps its threads where the destroy waits, and rasterises on the
    // calling thread (LP_NUM_THREADS=0) where it does not; a value the player set is kept either way.
    static void choose();
};
