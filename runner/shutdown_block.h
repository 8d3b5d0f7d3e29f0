#ifndef RUNNER_SHUTDOWN_BLOCK_H_
#define RUNNER_SHUTDOWN_BLOCK_H_

namespace brenvo {

// The reason Windows shows while the tunnel closes at the end of a session,
// in Chinese for a user locale beginning "zh", in English otherwise. The
// text lives as long as the process.
const wchar_t* ShutdownBlockText();

}  // namespace brenvo

#endif  // RUNNER_SHUTDOWN_BLOCK_H_
