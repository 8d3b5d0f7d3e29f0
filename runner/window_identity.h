#ifndef RUNNER_WINDOW_IDENTITY_H_
#define RUNNER_WINDOW_IDENTITY_H_

// The names by which a second start finds the running instance.
namespace brenvo {

inline constexpr wchar_t kWindowClassName[] = L"FLUTTER_VOSK_WIN32_WINDOW";
// In the session's namespace: one instance per Windows session.
inline constexpr wchar_t kInstanceMutexName[] = L"vosk.mutex";
inline constexpr wchar_t kGlobalMutexName[] = L"Global\\vosk.mutex";

}  // namespace brenvo

#endif  // RUNNER_WINDOW_IDENTITY_H_
