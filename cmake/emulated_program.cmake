# A cross build writes `loncalc-emulated` beside its program: a script that
# runs that program through the emulator, so that the end-to-end tests, built
# for the build machine, can run it (LONCALC_PROGRAM). The emulator is named
# by its full path because those tests start the program with an environment
# that has no PATH.
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator_name)
find_program(LONCALC_EMULATOR ${emulator_name} REQUIRED)
set(emulator_command ${CMAKE_CROSSCOMPILING_EMULATOR})
list(REMOVE_AT emulator_command 0)
list(PREPEND emulator_command ${LONCALC_EMULATOR})
list(JOIN emulator_command " " emulator_command)
set(emulator_environment "")
if(WIN32)
  # That environment has no HOME either: wine gets the prefix the caller
  # names, or the build's own, and keeps its diagnostics to itself.
  string(CONCAT emulator_environment
         "WINEPREFIX=\"\${WINEPREFIX:-${CMAKE_BINARY_DIR}/wine-prefix}\"\n"
         "WINEDEBUG=-all\n" "export WINEPREFIX WINEDEBUG\n")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/loncalc-emulated
     CONTENT "#!/bin/sh\n${emulator_environment}exec ${emulator_command} \"$<TARGET_FILE:loncalc>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)
