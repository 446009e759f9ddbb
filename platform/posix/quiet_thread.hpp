// Helper threads that take no signals: the program's signal handlers (the
// break key, the ends) always run on its own thread.
#pragma once

#include <functional>
#include <thread>

// Whether the build can start threads at all: the browser's cannot, and its
// programs do the helpers' work on their own thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool threads_available = false;
#else
constexpr bool threads_available = true;
#endif

std::thread start_quiet_thread(std::function<void()> body);

// The processors this process may run on (fewer than the machine's when it
// is confined to some).
int usable_processors();
