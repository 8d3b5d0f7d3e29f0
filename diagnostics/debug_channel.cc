#include "diagnostics/debug_channel.h"

#include "bridge/arguments.h"
#include "platform/platform.h"

namespace brenvo {

void DebugChannelHandler(
    const flutter::MethodCall<flutter::EncodableValue>& call,
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result) {
  const flutter::EncodableMap arguments = BuildArgumentMap(call.arguments());
  if (call.method_name() != "OutputDebugString") {
    result->NotImplemented();
    return;
  }
  // Written as it came, without a line end; an empty text is still written.
  platform::WriteDebugOutput(
      Utf8ToUtf16(GetStringArgument(arguments, "message")));
  result->Success();
}

}  // namespace brenvo
