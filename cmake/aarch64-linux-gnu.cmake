# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, against
# the arm64 libraries of Debian's multiarch packages (script/setup --aarch64
# installs them).  The tests run under qemu-aarch64.
set(PI_CROSS_PROCESSOR aarch64)
set(PI_CROSS_TRIPLET aarch64-linux-gnu)
set(PI_CROSS_LIBRARIES multiarch:aarch64-linux-gnu)
set(PI_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
