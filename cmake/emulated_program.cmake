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
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/loncalc-emulated
     CONTENT "#!/bin/sh\nexec ${emulator_command} \"$<TARGET_FILE:loncalc>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)
