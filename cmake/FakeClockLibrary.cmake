# Finds libfaketime, which sets the wall clock of the programs the tests and scripts/screenshot
# start. Included by the test support; run as `cmake -P cmake/FakeClockLibrary.cmake`, it prints
# the library's path.
find_file(VEMRA_FAKETIME_LIBRARY libfaketime.so.1
          PATHS /usr/lib/x86_64-linux-gnu/faketime /usr/lib/faketime /usr/local/lib/faketime
          REQUIRED)
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${VEMRA_FAKETIME_LIBRARY}")
endif()
