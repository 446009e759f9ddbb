// A program in a browser has its own thread only (threads_available is
// false): the helpers' work is done on it, and no helper is ever started.
#include "platform/posix/quiet_thread.hpp"

std::thread start_quiet_thread(std::function<void()>) { return std::thread(); }

int usable_processors() { return 1; }
