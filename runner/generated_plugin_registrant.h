#ifndef RUNNER_GENERATED_PLUGIN_REGISTRANT_H_
#define RUNNER_GENERATED_PLUGIN_REGISTRANT_H_

#include "flutter/flutter_engine.h"

namespace brenvo {

// Registers every Flutter plugin the interface uses with the engine, in a
// fixed order.
void RegisterAllPlugins(flutter::FlutterEngine* engine);

}  // namespace brenvo

#endif  // RUNNER_GENERATED_PLUGIN_REGISTRANT_H_
