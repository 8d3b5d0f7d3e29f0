#include "bridge/tunnel_options.h"

#include <map>

#include "bridge/arguments.h"
#include "bridge/engine_library.h"
#include "bridge/sync_point.h"

namespace brenvo {

const std::vector<OptionKey>* OptionKeysOf(const std::string& method) {
  static const std::map<std::string, std::vector<OptionKey>> tables = {
      {"set_hive",
       {{"ip", "HiveIP"},
        {"port", "HivePort"},
        {"hive", "Hive"},
        {"dnsProtocol", "DNSProtocol"},
        {"uploadSpeedLimit", "LinkupLimit"},
        {"downloadSpeedLimit", "LinkdownLimit"},
        {"ipv6Enable", "IPv6"}}},
      {"set_token",
       {{"app", "App"},
        {"uid", "UID"},
        {"token", "Token"},
        {"device", "Device"},
        {"version", "Version"}}},
      {"set_force_routing", {{"state", "ForceRouting"}}},
      {"set_rules", {{"rules", "DomainRules"}}},
      {"set_process_rules", {{"processRules", "ProcessRules"}}},
      {"set_adapter_rules", {{"adapterRules", "AdapterRules"}}}};
  auto found = tables.find(method);
  // Points into the static table, so it stays valid for a worker that outlives this call.
  return found == tables.end() ? nullptr : &found->second;
}

void SendOption(const OptionChange& option) {
  BRENVO_SYNC_POINT("options.call_option", sync::kOptions | sync::kEngine);
  Entry(Engine().tunnel_option)(option.first.c_str(), option.second.c_str());
}

void SetOptionsWork(const std::vector<OptionKey>& keys,
                    const flutter::EncodableMap& arguments,
                    const EngineReply& reply) {
  // Tested before the cache is touched, because SendOption calls the entry without a test of its
  // own.
  if (Entry(Engine().tunnel_option) == nullptr) {
    ReplyError(reply, "symbol_not_found",
               "Failed to lookup TunnelOption symbols");
    return;
  }
  std::vector<OptionChange> wanted;
  wanted.reserve(keys.size());
  for (const OptionKey& key : keys) {
    wanted.emplace_back(key.option, GetStringArgument(arguments, key.argument));
  }
  // Blocks until the engine has these values. A repeated "set_hive" in which only the port differs
  // adds one change, "HivePort".
  OptionCache::SendChanges(wanted, SendOption);
  ReplySuccess(reply);
}

void SetCidrRulesWork(const flutter::EncodableMap& arguments,
                      const EngineReply& reply) {
  OptionCache::SetCidrRulesText(GetStringArgument(arguments, "cidrRules"));
  ReplySuccess(reply);
}

}  // namespace brenvo
