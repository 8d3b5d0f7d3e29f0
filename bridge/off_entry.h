#ifndef BRIDGE_OFF_ENTRY_H_
#define BRIDGE_OFF_ENTRY_H_

#include "bridge/engine_library.h"

namespace brenvo {

// The engine's off entry point of a mode (proxy or tunnel), for every path
// that switches a mode off; null when the library lacks it. Reads one atomic
// and takes no lock, so a crashing process may call it too.
inline VoidFn OffEntry(bool proxy) {
  return Entry(proxy ? Engine().proxy_off : Engine().tunnel_off);
}

}  // namespace brenvo

#endif  // BRIDGE_OFF_ENTRY_H_
