// A program on Linux runs in the terminal of the system.
#include "platform/host.hpp"

#include "platform/posix/terminal.hpp"

Terminal& host_terminal(TerminalUse use) { return posix_terminal(use); }
