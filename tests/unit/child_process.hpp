// Runs a piece of code in a child process and returns how it ended and what
// it wrote on its standard output: for the paths that end a program.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

struct ChildResult {
  int exit_code;  // -1 when it did not exit normally
  std::string output;
  int signal = 0;  // the signal that ended it, if one did
};

template <typename Body>
ChildResult run_in_child(Body body) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, {}};
  // What the test has buffered is the test's: not the child's output too.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    body();
    _exit(0);
  }
  close(fds[1]);
  ChildResult result{-1, {}};
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Keeps the compiler from folding a value known at compile time.
template <typename T>
T opaque(T value) {
  asm volatile("" : "+m"(value));
  return value;
}
