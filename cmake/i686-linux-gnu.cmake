# Cross build for 32-bit x86 Linux (Debian's i386) with Debian's
# g++-i686-linux-gnu, against the i386 libraries of Debian's multiarch
# packages (script/setup --i386 installs them).  The tests run under
# qemu-i386.
set(PI_CROSS_PROCESSOR i686)
set(PI_CROSS_TRIPLET i686-linux-gnu)
set(PI_CROSS_LIBRARIES multiarch:i386-linux-gnu)
set(PI_CROSS_EMULATOR qemu-i386)
# qemu-i386 (Debian 12's 7.2) gives the thread that ran a signal handler the
# thread pointer of another of the program's threads: pthread_self() then
# names the other thread, and joining that one fails with EDEADLK.  The
# tests of signals that reach pi_montecarlo's threads are skipped under it
# (they pass with the same programs run by the kernel itself).
set(PI_CROSS_EMULATOR_SIGNAL_FAULT ON CACHE BOOL "The emulator loses a program's threads on a signal")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
