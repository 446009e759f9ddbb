// The language of a program in the browser page: its own, Polish.
#include "platform/host.hpp"

Translation host_translation() { return untranslated; }
