/*
 * Each worker body makes one engine call and passes the outcome to the reply functions. Entry
 * points are called without a null test, so an unresolved one must be turned away before the body
 * starts.
 */
#include "bridge/engine_queries.h"

#include "bridge/engine_library.h"

namespace brenvo {
namespace {

// The engine owns returned text: copy it at once.
void ReplyText(const EngineReply& reply, const char* text, const char* code,
               const char* message) {
  if (text == nullptr) {
    ReplyError(reply, code, message);
  } else {
    // The string is built before the answer is queued, so the queued task does not read the
    // engine's buffer.
    ReplySuccess(reply, flutter::EncodableValue(std::string(text)));
  }
}

}  // namespace

void InstallDriverWork(const EngineReply& reply) {
  ReplySuccess(reply,
               flutter::EncodableValue(Entry(Engine().install_driver)()));
}

void TunnelPropertyWork(const EngineReply& reply, const std::string& key) {
  const char* text = Entry(Engine().tunnel_property)(key.c_str());
  // Unlike the device id and version, a null property is answered as a success with an empty
  // string.
  ReplySuccess(
      reply, flutter::EncodableValue(std::string(text == nullptr ? "" : text)));
}

void DeviceIdWork(const EngineReply& reply) {
  ReplyText(reply, Entry(Engine().device_id)(), "device_id_not_found",
            "Device ID not found");
}

void TunnelVersionWork(const EngineReply& reply) {
  ReplyText(reply, Entry(Engine().version)(), "version_not_found",
            "Tunnel version not found");
}

void DetectVmWork(const EngineReply& reply, const std::string& fields) {
  ReplySuccess(reply, flutter::EncodableValue(
                          Entry(Engine().detect_vm)(fields.c_str())));
}

void RepairNetworkWork(const EngineReply& reply) {
  Entry(Engine().repair_network)();
  // The export returns nothing, so success says only that the call came back.
  ReplySuccess(reply);
}

void UninstallDriverWork(const EngineReply& reply) {
  ReplySuccess(reply,
               flutter::EncodableValue(Entry(Engine().uninstall_driver)()));
}

}  // namespace brenvo
