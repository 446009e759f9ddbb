/*
 * Keeps the keys in a ring: first is the oldest, and positions wrap at capacity.
 */
#include "foundation/key_queue.hpp"

void queue_push(KeyQueue& q, Key key) {
  if (q.count == KeyQueue::capacity) return;
  q.keys[(q.first + q.count) % KeyQueue::capacity] = key;
  ++q.count;
}

// Call only when count is above 0; it is not checked here.
Key queue_take_key(KeyQueue& q) {
  const Key key = q.keys[q.first];
  q.first = (q.first + 1) % KeyQueue::capacity;
  --q.count;
  q.scan_next = false;
  return key;
}

std::uint8_t queue_take_code(KeyQueue& q) {
  const Key key = q.keys[q.first];
  if (key.code == key_code::none && !q.scan_next) {
    q.scan_next = true;
    return key_code::none;
  }
  queue_take_key(q);
  return key.code == key_code::none ? key.scan : key.code;
}

void queue_discard(KeyQueue& q) {
  if (q.scan_next) {
    // The half-read key is still at first, so that stays put.
    q.count = 1;
  } else {
    q.first = 0;
    q.count = 0;
  }
}
