// The messenger's lifetime and lock: it is counted, so that a holder may
// keep it past the engine, and it is available only while the engine lives.

#include "standins/flutter_sdk/engine/internal.h"

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(
    FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->references.fetch_add(1);
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr && messenger->references.fetch_sub(1) == 1) {
    delete messenger;
  }
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  if (messenger == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
  return messenger->engine != nullptr;
}

// A lock held across calls of the C API, so no scope can own it here: the
// caller pairs each Lock with an Unlock (the wrapper does, around answers
// from other threads). While it is held the engine cannot go away.
FlutterDesktopMessengerRef FlutterDesktopMessengerLock(
    FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->mutex.lock();
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->mutex.unlock();
}
