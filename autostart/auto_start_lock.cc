/*
 * Hands out one process-wide mutex, built on the first call.
 */
#include <mutex>

#include "autostart/auto_start.h"

namespace brenvo {

std::mutex& AutoStartLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace brenvo
