// A program on Linux runs in the terminal of the system.
#include "platform/host.hpp"

#include "platform/posix/terminal.hpp"
#include "platform/posix/translation.hpp"

Terminal& host_terminal(TerminalUse use) { return posix_terminal(use); }

Translation host_translation() { return posix_translation(); }
