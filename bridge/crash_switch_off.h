#ifndef BRIDGE_CRASH_SWITCH_OFF_H_
#define BRIDGE_CRASH_SWITCH_OFF_H_

#include "bridge/engine_library.h"

namespace brenvo {

// For a process that is crashing: takes the switch state over in one step,
// so that from then on no "on", "off" or worker switches anything, and
// returns the off entry point that the mode it found needs: the mode that
// was on, being switched off, or inside the engine's switch-on. Null when
// nothing is on, when a switch-on had not reached the engine yet (it never
// will), or when the library lacks that entry point. Takes no lock, wakes
// no waiter and allocates nothing: the faulting thread may hold anything.
VoidFn TakeOverSwitchForCrash();

}  // namespace brenvo

#endif  // BRIDGE_CRASH_SWITCH_OFF_H_
