#include "platform/posix/quiet_thread.hpp"

#include <sched.h>
#include <signal.h>

std::thread start_quiet_thread(std::function<void()> body) {
  // A new thread starts with the signal mask of the one that makes it.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return thread;
}

int usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}
