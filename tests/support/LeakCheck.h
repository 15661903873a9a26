#pragma once

// ZEL_LEAK_CHECK is 1 where AddressSanitizer, and with it the leak checker, is built in: GCC
// says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZEL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_LEAK_CHECK 1
#endif
#endif
