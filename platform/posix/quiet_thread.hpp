// Helper threads that take no signals: the program's signal handlers (the
// break key, the ends) always run on its own thread.
#pragma once

#include <functional>
#include <thread>

std::thread start_quiet_thread(std::function<void()> body);

// The processors this process may run on (fewer than the machine's when it
// is confined to some).
int usable_processors();
