# Makes the embedded database that the 32-bit host test logs on to,
# replacing the one of an earlier run: with the linux build's database tool
# when it has been built (TOOL), else with this build's own helper (HELPER,
# run under EMULATOR, whose arguments are separated by "|").
# The passwords come from RASTREABILIDADE_PASSWORD and
# RASTREABILIDADE_ROLE_PASSWORD in the environment, never from a command line.
#
#   cmake -DDB=<file> -DUSER=<name> -DTOOL=<tool> -DHELPER=<exe> -DEMULATOR=<a|b|c>
#         -P create_test_database.cmake
foreach(var DB USER HELPER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not given")
  endif()
endforeach()

file(REMOVE "${DB}" "${DB}-wal" "${DB}-shm" "${DB}-journal")
if(DEFINED TOOL AND EXISTS "${TOOL}")
  set(command "${TOOL}" create "${DB}" --user "${USER}")
else()
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  set(command ${emulator} "${HELPER}" "${DB}" "${USER}")
endif()
list(JOIN command " " shown)
message(STATUS "${shown}")
execute_process(COMMAND ${command} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not create the test database (${rc})")
endif()
