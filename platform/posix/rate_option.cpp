/*
 * Reads the options with getopt_long, then refuses leftover arguments; usage_error exits, so a
 * return means the whole line was accepted. A repeated --rate keeps the last value.
 */
#include "platform/posix/rate_option.hpp"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const usage = "uzycie: pi_montecarlo [--rate N]";

[[noreturn]] void usage_error(const char* what, const char* value) {
  std::fprintf(stderr, "pi_montecarlo: %s%s; %s\n", what, value, usage);
  std::exit(2);
}

}  // namespace

std::int64_t read_rate_option(int argc, char** argv) {
  static const option options[] = {{"rate", required_argument, nullptr, 'r'}, {nullptr, 0, nullptr, 0}};
  std::int64_t rate = 0;
  opterr = 0;
  for (;;) {
    const int found = getopt_long(argc, argv, "", options, nullptr);
    if (found == -1) break;
    // For --rate without its value getopt_long leaves the option's 'r' in optopt.
    if (found != 'r' && optopt == 'r') usage_error("brak wartosci opcji --rate", "");
    if (found != 'r') usage_error("nieznana opcja ", argv[optind - 1]);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(optarg, &end, 10);
    // Refuses text without digits, a tail as in 12x, zero, negatives, and overflow, which strtoll
    // reports only through errno.
    if (errno != 0 || end == optarg || *end != '\0' || value <= 0) usage_error("zla liczba probek na sekunde: ", optarg);
    rate = value;
  }
  if (optind < argc) usage_error("nieznany argument ", argv[optind]);
  return rate;
}
