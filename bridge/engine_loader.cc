#include "bridge/engine_loader.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "bridge/engine_library.h"
#include "bridge/engine_shutdown.h"
#include "bridge/worker.h"
#include "platform/platform.h"

namespace brenvo {
namespace {

const char kLibraryName[] = "app-op.dll";
// ERROR_INSUFFICIENT_BUFFER: the executable's path could not be read whole.
constexpr uint32_t kPathUnreadable = 122;

std::atomic<std::chrono::milliseconds::rep> load_timeout_ms{
    std::chrono::milliseconds(kEngineLoadTimeout).count()};

struct LoadResult {
  void* module = nullptr;
  uint32_t error = 0;
};

// Shared by the waiting worker and the loading thread; either may end first.
struct EngineLoadJob {
  std::string path;
  std::promise<LoadResult> result;
  // Taken by whichever comes first: the loader with its result in, or the
  // waiter giving up. The second learns from it what the first did, so a
  // load that ends just as the wait times out is still freed.
  std::atomic<bool> taken{false};
};

// The folder is everything up to and including the last separator.
std::string FolderOf(const std::string& file) {
  const size_t last = file.find_last_of("\\/");
  return last == std::string::npos ? std::string() : file.substr(0, last + 1);
}

void RunLoad(const std::shared_ptr<EngineLoadJob>& job) {
  LoadResult result;
  result.module = platform::LoadSharedLibrary(job->path, &result.error);
  job->result.set_value(result);
  const bool waiter_gave_up = job->taken.exchange(true);
  if (waiter_gave_up && result.module != nullptr) {
    platform::FreeSharedLibrary(result.module);
  }
}

void ReplyNotFound(const EngineReply& reply, const std::string& path,
                   uint32_t error) {
  ReplyError(reply, "file_not_found",
             path + " not found. Error code: " + std::to_string(error));
}

}  // namespace

void LoadEngineLibrary(const EngineReply& reply) {
  if (EngineLoaded()) {
    EngineShutdown();
    ReplySuccess(reply);
    return;
  }
  const std::optional<std::string> executable = platform::ExecutablePath();
  if (!executable) {
    // A truncated path would name another folder: load nothing rather than
    // the wrong file.
    ReplyNotFound(reply, kLibraryName, kPathUnreadable);
    return;
  }
  auto job = std::make_shared<EngineLoadJob>();
  job->path = FolderOf(*executable) + kLibraryName;
  std::future<LoadResult> pending = job->result.get_future();
  if (!StartDetached([job] { RunLoad(job); })) {
    ReplyError(reply, kThreadStartFailedCode, kThreadStartFailedMessage);
    return;
  }
  const std::chrono::milliseconds timeout(load_timeout_ms.load());
  if (pending.wait_for(timeout) != std::future_status::ready &&
      !job->taken.exchange(true)) {
    ReplyError(reply, "timeout", "DLL load timed out");
    return;
  }
  const LoadResult loaded = pending.get();
  if (loaded.module == nullptr) {
    ReplyNotFound(reply, job->path, loaded.error);
    return;
  }
  PublishEngineLibrary(loaded.module);
  ReplySuccess(reply);
}

#if defined(BRENVO_TEST_HOOKS)
void SetEngineLoadTimeoutForTesting(std::chrono::milliseconds timeout) {
  load_timeout_ms = timeout.count();
}
#endif

}  // namespace brenvo
