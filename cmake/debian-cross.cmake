# The common part of the cross builds for Linux with Debian's cross compilers.
# The toolchain file of a processor sets, before it includes this one:
#   PI_CROSS_PROCESSOR  CMAKE_SYSTEM_PROCESSOR of the target
#   PI_CROSS_TRIPLET    the GNU triplet of the cross compiler
#   PI_CROSS_LIBRARIES  where the target's libraries and headers are:
#                       "multiarch:<dir>" for Debian's multiarch packages
#                       installed beside the machine's own (/usr/lib/<dir>),
#                       or a folder that holds them (the cross packages' own
#                       C library, /usr/<triplet>)
#   PI_CROSS_EMULATOR   the user-mode emulator that runs the tests (qemu-*)
# Programs (the emulator, Python, tmux) come from the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${PI_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${PI_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PI_CROSS_TRIPLET}-g++)

if(PI_CROSS_LIBRARIES MATCHES "^multiarch:(.*)$")
  # The libraries and headers in the multiarch directories of /, which is
  # also the emulator's library root.
  set(CMAKE_LIBRARY_ARCHITECTURE ${CMAKE_MATCH_1})
  set(CMAKE_FIND_ROOT_PATH /)
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_MATCH_1}/pkgconfig:/usr/share/pkgconfig)
  set(PI_CROSS_LIBRARY_ROOT /)
else()
  # Only the C and C++ libraries of the cross packages: no pkg-config files,
  # nothing of the machine's own /usr/lib.
  set(CMAKE_FIND_ROOT_PATH ${PI_CROSS_LIBRARIES})
  set(ENV{PKG_CONFIG_LIBDIR} ${PI_CROSS_LIBRARIES}/lib/pkgconfig)
  set(PI_CROSS_LIBRARY_ROOT ${PI_CROSS_LIBRARIES})
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${PI_CROSS_EMULATOR} -L ${PI_CROSS_LIBRARY_ROOT})
