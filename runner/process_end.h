#ifndef RUNNER_PROCESS_END_H_
#define RUNNER_PROCESS_END_H_

namespace brenvo {

// The last step of every way out but a crash, once the tunnel is shut down
// and COM is left: flushes what the process wrote, then ends it at once
// with code 0. No DLL's detach code runs and nothing waits for the loader,
// whatever another thread holds (a library still in its DllMain, a worker
// inside the engine).
[[noreturn]] void EndProcess();

// For a thread that must not go on while another thread ends the process.
[[noreturn]] void AwaitProcessEnd();

}  // namespace brenvo

#endif  // RUNNER_PROCESS_END_H_
