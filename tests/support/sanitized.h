#pragma once
// Whether this build runs under AddressSanitizer: loops that measure or repeat a lot run fewer
// rounds there, and time and memory figures are not held to the normal build's bounds.

namespace sg::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace sg::test
