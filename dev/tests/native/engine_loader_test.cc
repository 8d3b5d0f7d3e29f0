// The engine library loader against the demo engine built beside this
// program, as the host loads it from its own folder.
#include "bridge/engine_loader.h"

#include <link.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bridge/engine_library.h"
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

// Whether the demo engine is mapped into this process. Unlike dlopen with
// RTLD_NOLOAD, walking the loaded objects takes no reference of its own.
bool DemoEngineMapped() {
  static const char kSuffix[] = "/app-op.dll";
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const size_t length = std::strlen(info->dlpi_name);
        const size_t suffix = sizeof(kSuffix) - 1;
        if (length >= suffix &&
            std::strcmp(info->dlpi_name + length - suffix, kSuffix) == 0) {
          *static_cast<bool*>(data) = true;
        }
        return 0;
      },
      &found);
  return found;
}

// A slow load and a short wait for it, for the life of the object.
class SlowLoad {
 public:
  SlowLoad(const char* delay_ms, std::chrono::milliseconds timeout) {
    setenv("BRENVO_ENGINE_LOAD_DELAY_MS", delay_ms, 1);
    brenvo::SetEngineLoadTimeoutForTesting(timeout);
  }
  ~SlowLoad() {
    brenvo::SetEngineLoadTimeoutForTesting(brenvo::kEngineLoadTimeout);
    unsetenv("BRENVO_ENGINE_LOAD_DELAY_MS");
  }
  SlowLoad(const SlowLoad&) = delete;
  SlowLoad& operator=(const SlowLoad&) = delete;
};

// "access" gives up on a load after its time-out; the load that ends later
// is not published, and its library is freed.
TEST_F(BridgeTest, ALoadThatEndsAfterTheTimeOutIsFreed) {
  ASSERT_FALSE(DemoEngineMapped()) << "the demo engine is loaded already";
  {
    const SlowLoad slow("1000", std::chrono::milliseconds(50));
    const Answer answer = Run("access");
    EXPECT_EQ(answer.code, "timeout");
    EXPECT_EQ(answer.message, "DLL load timed out");
    // The load is still in the library's start-up, which takes a second.
    EXPECT_TRUE(WaitFor(DemoEngineMapped));
    // Once the loading thread has ended, its library is gone again.
    EXPECT_TRUE(Settle());
  }
  EXPECT_FALSE(brenvo::EngineLoaded());
  EXPECT_FALSE(DemoEngineMapped());
}

}  // namespace
}  // namespace brenvo_test
