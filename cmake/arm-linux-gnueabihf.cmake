# Cross build for 32-bit ARM Linux with the hardware floating point (Debian's
# armhf, Raspberry Pi OS in 32 bits) with Debian's g++-arm-linux-gnueabihf,
# against the armhf libraries of Debian's multiarch packages (script/setup
# --armhf installs them).  The tests run under qemu-arm.
set(PI_CROSS_PROCESSOR arm)
set(PI_CROSS_TRIPLET arm-linux-gnueabihf)
set(PI_CROSS_LIBRARIES multiarch:arm-linux-gnueabihf)
set(PI_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
