#ifndef BRIDGE_ENGINE_QUERIES_H_
#define BRIDGE_ENGINE_QUERIES_H_

#include <string>

#include "bridge/engine_reply.h"

namespace brenvo {

// Worker bodies of the one-shot engine calls. The dispatcher has already
// checked that each entry point is resolved.
void InstallDriverWork(const EngineReply& reply);
void TunnelPropertyWork(const EngineReply& reply, const std::string& key);
void DeviceIdWork(const EngineReply& reply);
void TunnelVersionWork(const EngineReply& reply);
void DetectVmWork(const EngineReply& reply, const std::string& fields);
void RepairNetworkWork(const EngineReply& reply);
void UninstallDriverWork(const EngineReply& reply);

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_QUERIES_H_
