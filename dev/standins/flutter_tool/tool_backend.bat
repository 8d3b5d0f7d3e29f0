#!/bin/sh
# The build backend of a Flutter root laid out from the stand-ins (see
# tool_backend.cmake). Called as the Flutter tool's backend is:
#   tool_backend.bat <target platform> <build mode>
exec cmake -DTARGET_PLATFORM="$1" -DBUILD_MODE="$2" \
  -P "$(dirname "$0")/tool_backend.cmake"
