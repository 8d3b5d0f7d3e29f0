#ifndef RUNNER_UTILS_H_
#define RUNNER_UTILS_H_

#include <string>
#include <vector>

namespace brenvo {

// Gives the process a console of its own and routes standard output and
// error to it, the engine's included. For a run under a debugger without a
// parent console. False when no console could be made.
bool AttachDebugConsole();

// The process's arguments after the program name, as UTF-8; an argument that
// is not valid UTF-16 becomes empty in its place.
std::vector<std::string> CommandLineArgumentsUtf8();

// UTF-16 to UTF-8; empty for null or invalid text (a lone surrogate).
std::string ToUtf8(const wchar_t* text);

}  // namespace brenvo

#endif  // RUNNER_UTILS_H_
