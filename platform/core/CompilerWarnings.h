#pragma once

// GCC 12's optimiser reports bounds faults from deep inside the standard library, in the memcpy of a vector's
// or string's growth path that it has inlined, for calls that are sound; silencing one of these warnings
// only brings out its sibling from a later pass. WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN and _END silence the family
// around the code that triggers it, with the reason on the line above; other compilers see nothing.
#if defined(__GNUC__) && !defined(__clang__)
#define WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN                                                                     \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Warray-bounds\"")                      \
        _Pragma("GCC diagnostic ignored \"-Wstringop-overflow\"")                                            \
            _Pragma("GCC diagnostic ignored \"-Wstringop-overread\"")                                        \
                _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define WKL_GCC_BOUNDS_FALSE_ALARM_END _Pragma("GCC diagnostic pop")
#else
#define WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
#define WKL_GCC_BOUNDS_FALSE_ALARM_END
#endif
