// Kept for builds that still list this file: its code now lives in
// core_implementations.cc. Compile one or the other, never both.
#include "core_implementations.cc"
