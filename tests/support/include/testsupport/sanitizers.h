#pragma once
// Whether the build runs under AddressSanitizer, which takes over some
// signals and the way a crash ends: GCC names it one way, clang another.

#if defined(__SANITIZE_ADDRESS__)
#define QH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QH_ADDRESS_SANITIZER 1
#endif
#endif
