# Draws the icon anew and fails unless it equals the committed one.
execute_process(COMMAND "${PYTHON3}" "${SCRIPT}" "${OUT}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make_icon.py failed")
endif()
file(SHA256 "${ICON}" committed)
file(SHA256 "${OUT}" drawn)
if(NOT committed STREQUAL drawn)
  message(FATAL_ERROR "${ICON} is not what ${SCRIPT} draws: run it again")
endif()
