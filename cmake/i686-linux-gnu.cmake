# Cross build for 32-bit x86 Linux (Debian's i386) with Debian's
# g++-i686-linux-gnu, against the i386 libraries of Debian's multiarch
# packages (script/setup --i386 installs them).  The tests run under
# qemu-i386.
set(PI_CROSS_PROCESSOR i686)
set(PI_CROSS_TRIPLET i686-linux-gnu)
set(PI_CROSS_LIBRARIES multiarch:i386-linux-gnu)
set(PI_CROSS_EMULATOR qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
