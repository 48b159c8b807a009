// Export macros of libswde20. The shared library is built with hidden visibility; only classes marked
// SWDE20_API are visible to a host. The static variant (SWDE20_STATIC) needs no decoration.
// SWDE20_NODISCARD_API marks an exported class whose values must not be ignored.
#pragma once

#if defined(SWDE20_STATIC)
#define SWDE20_API
#define SWDE20_NODISCARD_API [[nodiscard]]
#elif defined(_WIN32) && defined(_MSC_VER) && !defined(__clang__)
#if defined(SWDE20_BUILDING)
#define SWDE20_API __declspec(dllexport)
#else
#define SWDE20_API __declspec(dllimport)
#endif
#define SWDE20_NODISCARD_API [[nodiscard]] SWDE20_API
#elif defined(_WIN32)
// GCC takes no __declspec after a standard attribute; both go in one attribute list instead.
#if defined(SWDE20_BUILDING)
#define SWDE20_API __declspec(dllexport)
#define SWDE20_NODISCARD_API [[nodiscard, gnu::dllexport]]
#else
#define SWDE20_API __declspec(dllimport)
#define SWDE20_NODISCARD_API [[nodiscard, gnu::dllimport]]
#endif
#else
#define SWDE20_API __attribute__((visibility("default")))
#define SWDE20_NODISCARD_API [[nodiscard, gnu::visibility("default")]]
#endif

/// Marks a class nested in an exported one that stays inside the library.
#if defined(__GNUC__) && !defined(_WIN32)
#define SWDE20_LOCAL __attribute__((visibility("hidden")))
#else
#define SWDE20_LOCAL
#endif
