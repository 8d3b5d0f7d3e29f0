#ifndef STANDINS_COMMON_CRASH_H_
#define STANDINS_COMMON_CRASH_H_

#include <cstdlib>
#include <exception>
#include <string_view>

// The faults a test can make the stand-ins commit, so that the host's
// last-chance guard can be seen at work: "access_violation" (a write
// through a null pointer), "terminate" (std::terminate, as an uncaught C++
// exception ends) and "abort" (abort()). Header only: the demo engine and
// the stand-in Flutter engine each compile it in.
namespace standins {

inline bool IsCrashKind(std::string_view kind) {
  return kind == "access_violation" || kind == "terminate" || kind == "abort";
}

// Does not return for a kind IsCrashKind accepts; nothing otherwise.
inline void CrashAs(std::string_view kind) {
  if (kind == "access_violation") {
    // Volatile, so that the compiler can neither prove it null nor turn the
    // write into a trap of another kind.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
  } else if (kind == "terminate") {
    std::terminate();
  } else if (kind == "abort") {
    std::abort();
  }
}

}  // namespace standins

#endif  // STANDINS_COMMON_CRASH_H_
