#ifndef BRIDGE_TUNNEL_OPTIONS_H_
#define BRIDGE_TUNNEL_OPTIONS_H_

#include <flutter/encodable_value.h>

#include <string>
#include <vector>

#include "bridge/engine_reply.h"
#include "bridge/option_cache.h"

namespace brenvo {

// Argument key -> engine option name, in the order the options are read and
// sent.
struct OptionKey {
  const char* argument;
  const char* option;
};

// The keys of an option method ("set_hive", "set_token", "set_force_routing",
// "set_rules", "set_process_rules", "set_adapter_rules"); null for any other
// name.
const std::vector<OptionKey>* OptionKeysOf(const std::string& method);

// Worker body of "set_hive", "set_token", "set_force_routing", "set_rules",
// "set_process_rules" and "set_adapter_rules": sends the options of `keys`
// whose values changed, and answers once the engine has them.
void SetOptionsWork(const std::vector<OptionKey>& keys,
                    const flutter::EncodableMap& arguments,
                    const EngineReply& reply);

// Worker body of "set_cidr_rules": only stores the rules for the next "on".
void SetCidrRulesWork(const flutter::EncodableMap& arguments,
                      const EngineReply& reply);

// Calls op_tunnel_option with the pair; the entry must be resolved.
void SendOption(const OptionChange& option);

}  // namespace brenvo

#endif  // BRIDGE_TUNNEL_OPTIONS_H_
