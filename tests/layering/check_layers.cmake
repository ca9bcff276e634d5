# Fails when a file of a layer includes, directly, a header of a layer it must not see, or when
# a file of reminder/ includes a system header for I/O. The layers see, besides themselves:
# platform nothing, console the platform, reminder the console, app everything. A file of
# platform/portable/ is what a port to another system keeps: it includes no system header for
# I/O, terminals or sound, and nothing of platform/ outside portable/.
#
#   cmake -DROOT=<tree> -P check_layers.cmake
#   cmake -DROOT=<tree> -DEXPECT=<file> -P check_layers.cmake
#
# With EXPECT, it succeeds when the crossings found are exactly the lines of that file.

cmake_minimum_required(VERSION 3.25)

set(sees_platform platform)
set(sees_console platform console)
set(sees_reminder console reminder)
set(sees_app platform console reminder app)
set(layers platform console reminder app)

# The reminder is pure logic over the Console: it reads no file and writes no stream itself.
set(io_headers cstdio stdio.h fstream iostream istream ostream filesystem fcntl.h unistd.h
               dirent.h poll.h termios.h)

# What a portable file must not include besides those: the Linux terminal, sound and process
# interfaces.
set(system_headers ${io_headers} pty.h term.h termcap.h curses.h ncurses.h signal.h csignal
                   pthread.h)
set(system_header_folders "^(sys|alsa|ncursesw|linux|asm)/")

set(crossings "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      string(REGEX MATCH "^[a-z_]+/" top "${header}")
      string(REGEX REPLACE "/$" "" top "${top}")
      if(top IN_LIST layers AND NOT top IN_LIST sees_${layer})
        list(APPEND crossings "${source} includes ${header}")
      elseif(layer STREQUAL "reminder" AND (header IN_LIST io_headers OR header MATCHES "^sys/"))
        list(APPEND crossings "${source} includes ${header}")
      elseif(source MATCHES "^platform/portable/" AND
             (header IN_LIST system_headers OR header MATCHES "${system_header_folders}" OR
              (header MATCHES "^platform/" AND NOT header MATCHES "^platform/portable/")))
        list(APPEND crossings "${source} includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(DEFINED EXPECT)
  file(STRINGS ${EXPECT} expected)
  if(NOT crossings STREQUAL expected)
    list(JOIN crossings "\n  " found)
    list(JOIN expected "\n  " wanted)
    message(FATAL_ERROR "crossings found:\n  ${found}\nexpected:\n  ${wanted}")
  endif()
  message(STATUS "every expected crossing found, and no other")
elseif(crossings)
  list(JOIN crossings "\n  " found)
  message(FATAL_ERROR "includes across the layers:\n  ${found}")
endif()
