// bridge-harness: hosts the tunnel and debug channels without a window and
// talks to the interface driver over standard input and output.

#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/standard_method_codec.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "bridge/engine_shutdown.h"
#include "bridge/main_thread_queue.h"
#include "bridge/vpn_channel.h"
#include "diagnostics/debug_channel.h"
#include "driver/interface_driver.h"
#include "harness/harness_messenger.h"
#include "platform/platform.h"
#include "testing/main_loop.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#endif

namespace {

void UseBinaryStreams() {
#ifdef _WIN32
  // Events are lines ending in "\n" alone, whatever the platform.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
}

}  // namespace

int main() {
  platform::RestrictLibrarySearch();
  UseBinaryStreams();
#ifdef _WIN32
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
  brenvo_test::MainLoop loop;
  harness::HarnessMessenger messenger(&loop);
  brenvo::MainThreadQueue::SetTargetWindow(loop.window());
  const auto* codec = &flutter::StandardMethodCodec::GetInstance();
  flutter::MethodChannel<flutter::EncodableValue>(
      &messenger, brenvo::kVpnChannelName, codec)
      .SetMethodCallHandler(brenvo::VpnChannel);
  flutter::MethodChannel<flutter::EncodableValue>(
      &messenger, brenvo::kDebugChannelName, codec)
      .SetMethodCallHandler(brenvo::DebugChannelHandler);

  driver::InterfaceDriver interface_driver(&messenger, &std::cout);
  std::thread commands([&] {
    interface_driver.Run(std::cin);
    loop.Quit();
  });
  loop.Run();
  commands.join();

  // The host's way out: deliver what is queued, then leave no tunnel on.
  brenvo::MainThreadQueue::SetTargetWindow(nullptr);
  brenvo::MainThreadQueue::RunPending();
  brenvo::EngineShutdown();
  std::cout.flush();
  std::fflush(stdout);
  // Workers may still be inside the engine: end without running static
  // destructors under their feet.
  std::_Exit(0);
}
