#include "platform/posix/quiet_thread.hpp"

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
