// The keyboard buffer: keys in the order they came.  Read code by code, a key
// without a character gives 0 and then, at the next read, its scan code.
#pragma once

#include <cstdint>

#include "foundation/keys.hpp"

struct KeyQueue {
  static constexpr int capacity = 64;
  Key keys[capacity];
  int first = 0, count = 0;
  bool scan_next = false;  // the first key's 0 has been read, its scan code not yet
};

// A full buffer drops the key, as the PC's does.
void queue_push(KeyQueue& queue, Key key);
inline void queue_push_code(KeyQueue& queue, std::uint8_t code) { queue_push(queue, Key{code, 0}); }
inline void queue_push_scan(KeyQueue& queue, std::uint8_t scan) { queue_push(queue, Key{key_code::none, scan}); }

// True when a code waits: a key, or the scan code of one whose 0 was read.
inline bool queue_has_code(const KeyQueue& queue) { return queue.count > 0; }
std::uint8_t queue_take_code(KeyQueue& queue);
// The next whole key (its 0 not yet read).
Key queue_take_key(KeyQueue& queue);

// Discards the waiting keys; a scan code whose 0 was already read stays.
void queue_discard(KeyQueue& queue);
