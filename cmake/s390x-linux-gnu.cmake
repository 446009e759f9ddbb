# Cross build for IBM Z Linux (s390x, big-endian) with Debian's
# g++-s390x-linux-gnu and the C and C++ libraries of its cross packages in
# /usr/s390x-linux-gnu (script/setup --s390x installs them).  Debian's
# multiarch s390x libraries cannot be installed beside the machine's own
# (its security archive carries no s390x), so this build has no SDL (the
# preset sets PI_WITH_SDL=OFF), builds GoogleTest from its sources and has no
# MPFR.  The tests run under qemu-s390x.
set(PI_CROSS_PROCESSOR s390x)
set(PI_CROSS_TRIPLET s390x-linux-gnu)
set(PI_CROSS_LIBRARIES /usr/s390x-linux-gnu)
set(PI_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
