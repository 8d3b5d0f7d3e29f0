// Demo tunnel engine: a stand-in for app-op.dll that records every call and
// lets tests steer its answers, so that each path of the host can be reached.
//
// Leaving exports out: define APP_OP_OMIT_<export> when compiling, e.g.
// -DAPP_OP_OMIT_op_install_driver builds a library without op_install_driver
// (any of the fifteen exports can be omitted this way, several at once).
//
// Record of calls: BRENVO_ENGINE_LOG names a file; each call appends one JSON
// line {"call":"<export>","args":[...]} at its start, and the load appends
// {"call":"load","args":[]}. The value of the "Token" option is recorded only
// as its digest (see record_line.h).
//
// Switches, read at each call:
//   BRENVO_ENGINE_RETURN_<export>=N  an int-returning export returns N
//   BRENVO_ENGINE_NULL_<export>=1    a text-returning export returns null
//   BRENVO_ENGINE_DELAY_<export>=MS  the export sleeps MS ms after recording
//   BRENVO_ENGINE_WAIT_<export>=PATH ... then waits until PATH exists (60 s)
//   BRENVO_ENGINE_CRASH_<export>=KIND ... then crashes the process: KIND is
//                                    access_violation, terminate or abort
//   BRENVO_ENGINE_LOAD_DELAY_MS=MS   the load itself sleeps MS ms
//   BRENVO_ENGINE_LOAD_DELAY_ONCE=1  ... but only the first load
//
// Built with APP_OP_WITH_HELPER (Windows), the library imports
// engine-helper.dll, and its load also records {"call":"helper","args":[P]}
// where P is the full path the system loaded that library from.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>

#include "standins/app_op/call_log.h"
#include "standins/app_op/record_line.h"
#include "standins/app_op/switches.h"

#ifdef APP_OP_WITH_HELPER
#include "standins/engine_helper/engine_helper.h"
#endif

#if defined(_WIN32)
#include <windows.h>
#define APP_OP_EXPORT extern "C" __declspec(dllexport)
#else
#define APP_OP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Record first, then the optional delay, wait and crash, so a slow call
// shows in the record while it is still running, and a crashing one after
// the crash (each line is written through at once).
void Enter(const char* name, std::initializer_list<const char*> args) {
  app_op::RecordCall(name, args);
  app_op::DelayIfAsked(name);
  app_op::WaitIfAsked(name);
  app_op::CrashIfAsked(name);
}

// `text` must outlive the call; the host copies it at once.
const char* TextResult(const char* name, const char* text) {
  return app_op::NullAnswer(name) ? nullptr : text;
}

void OnLoad() {
  app_op::RecordCall("load", {});
#ifdef APP_OP_WITH_HELPER
  app_op::RecordCall("helper", {engine_helper_location()});
#endif
  app_op::LoadDelayIfAsked();
}

}  // namespace

#ifndef APP_OP_OMIT_op_tunnel_init
APP_OP_EXPORT void op_tunnel_init(const char* app, const char* device_name,
                                  const char* device_brand,
                                  const char* device_model,
                                  const char* os_version,
                                  const char* data_path) {
  Enter(__func__,
        {app, device_name, device_brand, device_model, os_version, data_path});
}
#endif

#ifndef APP_OP_OMIT_op_install_driver
APP_OP_EXPORT int32_t op_install_driver() {
  Enter(__func__, {});
  return app_op::IntAnswer(__func__, 0);
}
#endif

#ifndef APP_OP_OMIT_op_tunnel_property
APP_OP_EXPORT const char* op_tunnel_property(const char* key) {
  Enter(__func__, {key});
  // Answers are kept for the life of the library, so a text stays valid
  // while overlapping calls from other threads come and go. (No
  // thread_local: its destructors do not mix well with unloading.)
  static std::mutex mutex;
  static std::set<std::string> answers;
  const std::string answer =
      std::string("property:") + (key != nullptr ? key : "");
  std::lock_guard<std::mutex> lock(mutex);
  return TextResult(__func__, answers.insert(answer).first->c_str());
}
#endif

#ifndef APP_OP_OMIT_op_tunnel_option
APP_OP_EXPORT void op_tunnel_option(const char* name, const char* value) {
  // The token is the user's secret: only its digest reaches the record.
  if (name != nullptr && value != nullptr && std::strcmp(name, "Token") == 0) {
    const std::string digest = app_op::SecretDigest(value);
    Enter(__func__, {name, digest.c_str()});
    return;
  }
  Enter(__func__, {name, value});
}
#endif

#ifndef APP_OP_OMIT_op_tunnel_and_proxy_loop
APP_OP_EXPORT void op_tunnel_and_proxy_loop() { Enter(__func__, {}); }
#endif

#ifndef APP_OP_OMIT_op_tunnel_exit
APP_OP_EXPORT void op_tunnel_exit() { Enter(__func__, {}); }
#endif

#ifndef APP_OP_OMIT_op_tunnel_on
APP_OP_EXPORT int32_t op_tunnel_on() {
  Enter(__func__, {});
  return app_op::IntAnswer(__func__, 0);
}
#endif

#ifndef APP_OP_OMIT_op_tunnel_off
APP_OP_EXPORT void op_tunnel_off() { Enter(__func__, {}); }
#endif

#ifndef APP_OP_OMIT_op_proxy_on
APP_OP_EXPORT void op_proxy_on() { Enter(__func__, {}); }
#endif

#ifndef APP_OP_OMIT_op_proxy_off
APP_OP_EXPORT void op_proxy_off() { Enter(__func__, {}); }
#endif

#ifndef APP_OP_OMIT_op_device_id
APP_OP_EXPORT const char* op_device_id() {
  Enter(__func__, {});
  return TextResult(__func__, "demo-device-0001");
}
#endif

#ifndef APP_OP_OMIT_op_version
APP_OP_EXPORT const char* op_version() {
  Enter(__func__, {});
  return TextResult(__func__, "demo-1.0.0");
}
#endif

#ifndef APP_OP_OMIT_op_detect_vm
APP_OP_EXPORT int32_t op_detect_vm(const char* fields) {
  Enter(__func__, {fields});
  return app_op::IntAnswer(__func__, 0);
}
#endif

#ifndef APP_OP_OMIT_op_repair_network
APP_OP_EXPORT void op_repair_network() { Enter(__func__, {}); }
#endif

#ifndef APP_OP_OMIT_op_uninstall_driver
APP_OP_EXPORT int32_t op_uninstall_driver() {
  Enter(__func__, {});
  return app_op::IntAnswer(__func__, 0);
}
#endif

#if defined(_WIN32)

// Kept to the load record and the optional delay: this runs under the
// loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) OnLoad();
  return TRUE;
}

#else

namespace {

// Constructed when the shared object is loaded.
struct LoadHook {
  LoadHook() { OnLoad(); }
} load_hook;

}  // namespace

#endif
