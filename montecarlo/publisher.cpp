/*
 * Moves formatting and log writing off the sampling thread through a ring of chunks known by
 * ever-growing numbers. The sampler fills a chunk and publishes it, formatters claim numbers and
 * may finish out of order, and a single writer takes the chunks strictly by number, then frees
 * their slots by raising `written`. Snapshots for the window ride on the chunks and are completed
 * by the writer. Without threads the same steps run inline at each hand-over.
 */
#include "montecarlo/publisher.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/monotonic_clock.hpp"
#include "platform/posix/quiet_thread.hpp"

namespace {

// The state names the owner: the sampler while travelling, the window once shown. A composed frame
// that a newer one replaces goes straight back to free.
enum SnapshotState { snapshot_free, snapshot_travelling, snapshot_composed, snapshot_shown };

// A chunk is handed on when it is full, when it carries a frame, and when
// its first note is this old: the log is never far behind.
constexpr std::int64_t longest_chunk_ns = 100'000'000;

Chunk& filling_chunk(Publisher& p) { return p.chunks[p.filling % Publisher::chunk_count]; }

// The next chunk to fill, once the writing thread is done with its slot.
void open_chunk(Publisher& p) {
  for (;;) {
    const std::uint64_t written = p.written.load(std::memory_order_acquire);
    // Chunk 8 reuses the slot of chunk 0, so it must wait until `written` is at least 1: 1 + 8 >
    // 8.
    if (written + Publisher::chunk_count > p.filling) break;
    p.written.wait(written, std::memory_order_acquire);
  }
  Chunk& c = filling_chunk(p);
  c.count = 0;
  c.snapshot = nullptr;
  p.chunk_started_ns = monotonic_ns();
}

// A copy of the frame for the window, when one is wanted and a buffer is free.
bool take_snapshot(Publisher& p, const MonteCarlo& m, Frame& frame, std::uint64_t edge_points) {
  if (!p.frame_wanted.load(std::memory_order_relaxed)) return false;
  for (Snapshot& s : p.snapshots) {
    int expected = snapshot_free;
    // Acquire pairs with the release that freed the buffer, so its last reader is done before the
    // copy overwrites it. With no free buffer the request stays set and a later call tries again.
    if (!s.state.compare_exchange_strong(expected, snapshot_travelling, std::memory_order_acquire)) continue;
    std::memcpy(s.frame.pixels, frame.pixels, sizeof frame.pixels);
    s.total = m.total;
    s.edge_points = edge_points;
    filling_chunk(p).snapshot = &s;
    p.frame_wanted.store(false, std::memory_order_relaxed);
    return true;
  }
  return false;
}

// The log lines and texts of chunk `number`.
void format_chunk(Publisher& p, std::uint64_t number) {
  Chunk& c = p.chunks[number % Publisher::chunk_count];
  for (int i = 0; i < c.count; ++i) {
    const RefreshValues values = refresh_values(c.notes[i].inside, c.notes[i].total);
    format_log_line(c.lines + i * log_line_length, values.estimate, values.error);
    c.covers[i] = edge_cover(values.texts);
    if (i + 1 == c.count) c.texts = values.texts;
  }
  // The number marks the lap: slot 0 holds 1 after chunk 0 and 9 after chunk 8, so a leftover
  // value is not taken for the new chunk.
  c.formatted.store(number + 1, std::memory_order_release);
}

void format_chunks(Publisher& p) {
  for (;;) {
    // A number is claimed before its chunk exists; the loop below waits for it to be published.
    const std::uint64_t number = p.claimed.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
      const std::uint64_t published = p.published.load(std::memory_order_acquire);
      // Tested after `published` is read: stop_publisher raises `stopping` first, so whoever sees
      // the final huge count also sees the stop and formats no chunk that was not handed on.
      if (p.stopping.load(std::memory_order_acquire)) return;
      if (published > number) break;
      p.published.wait(published, std::memory_order_acquire);
    }
    format_chunk(p, number);
    p.formatted_events.fetch_add(1, std::memory_order_release);
    p.formatted_events.notify_all();
  }
}

// The edge as the window shows it: points since the latest refresh over it.
EdgePixels edge_with_points(const EdgePixels& edge, std::uint64_t points) {
  return {edge.white & ~points, edge.grey | points};
}

// Chunk `number`, formatted, into the log, the texts and the edge; its frame
// completed.
void write_chunk(Publisher& p, std::uint64_t number) {
  Chunk& c = p.chunks[number % Publisher::chunk_count];
  // After the first failed write later lines are dropped, but texts and edge are still followed
  // and slots still freed, so the sampler does not block.
  if (c.count > 0 && p.write_error.load(std::memory_order_relaxed) == 0) {
    const int error = write_log(*p.log, std::string_view(c.lines, static_cast<std::size_t>(c.count) * log_line_length));
    if (error != 0) p.write_error.store(error, std::memory_order_release);
  }
  // Every note is replayed in order, because each edge state builds on the one before and on the
  // previous cover.
  for (int i = 0; i < c.count; ++i) {
    refresh_edge(p.edge_state, c.notes[i].edge_points, p.cover, c.covers[i]);
    p.cover = c.covers[i];
  }
  // A chunk without notes, handed on only for its frame or by a drain, keeps the earlier texts.
  if (c.count > 0) p.texts = c.texts;
  if (Snapshot* s = c.snapshot) {
    draw_values_and_edge(s->frame, p.edge, p.texts, edge_with_points(p.edge_state, s->edge_points));
    s->state.store(snapshot_composed, std::memory_order_release);
    if (Snapshot* older = p.composed.exchange(s, std::memory_order_acq_rel)) {
      older->state.store(snapshot_free, std::memory_order_release);
    }
  }
  // Gives the slot back to the sampler; the chunk must not be touched after this.
  p.written.store(number + 1, std::memory_order_release);
}

void write_chunks(Publisher& p) {
  for (std::uint64_t number = 0;; ++number) {
    Chunk& c = p.chunks[number % Publisher::chunk_count];
    for (;;) {
      // Read before the test of `formatted`: a chunk finished in between changes the counter, and
      // the wait returns at once.
      const std::uint64_t events = p.formatted_events.load(std::memory_order_acquire);
      if (c.formatted.load(std::memory_order_acquire) == number + 1) break;
      if (p.stopping.load(std::memory_order_acquire)) return;
      p.formatted_events.wait(events, std::memory_order_acquire);
    }
    write_chunk(p, number);
    p.written.notify_all();
  }
}

// Without helper threads the chunk is formatted and written at once.
void hand_on_chunk(Publisher& p) {
  // `published` is a count: handing on chunk 0 makes it 1, and the chunk just handed on is filling
  // - 1.
  p.published.store(++p.filling, std::memory_order_release);
  if constexpr (threads_available) {
    p.published.notify_all();
  } else {
    format_chunk(p, p.filling - 1);
    write_chunk(p, p.filling - 1);
  }
}

}  // namespace

// All shared state is set before the first thread starts, so the threads find it complete.
void start_publisher(Publisher& p, const Frame& frame, int edge, const ValueTexts& texts, Log& log,
                     int formatting_threads) {
  p.log = &log;
  p.edge = edge;
  p.texts = texts;
  p.cover = edge_cover(texts);
  p.edge_state = edge_pixels(frame, edge);
  open_chunk(p);
  if constexpr (!threads_available) return;
  p.threads.push_back(start_quiet_thread([&p] { write_chunks(p); }));
  for (int i = 0; i < formatting_threads; ++i) p.threads.push_back(start_quiet_thread([&p] { format_chunks(p); }));
}

void publish_refresh_note(Publisher& p, const MonteCarlo& m, Frame& frame) {
  Chunk& c = filling_chunk(p);
  c.notes[c.count++] = {m.inside, m.total, edge_points(frame, p.edge, true)};
  // The snapshot is tried first, so a full chunk can still carry a frame. Its edge points are 0
  // because the note has just taken them. The clock is read only at every 64th note.
  if (take_snapshot(p, m, frame, 0) || c.count == Chunk::capacity ||
      ((c.count & 63) == 0 && monotonic_ns() - p.chunk_started_ns >= longest_chunk_ns)) {
    hand_on_chunk(p);
    open_chunk(p);
  }
}

void offer_frame(Publisher& p, const MonteCarlo& m, Frame& frame) {
  // Between refreshes the rate is capped: notes come slowly, and a chunk is
  // handed on by its age too.
  const bool wanted = p.frame_wanted.load(std::memory_order_relaxed);
  if ((wanted && take_snapshot(p, m, frame, edge_points(frame, p.edge, false))) ||
      (filling_chunk(p).count > 0 && monotonic_ns() - p.chunk_started_ns >= longest_chunk_ns)) {
    hand_on_chunk(p);
    open_chunk(p);
  }
}

void drain_publisher(Publisher& p) {
  // With the threads gone nobody would raise `written`, and the wait below would not end.
  if ((threads_available && p.threads.empty()) || p.stopping.load(std::memory_order_relaxed)) return;
  hand_on_chunk(p);
  for (;;) {
    const std::uint64_t written = p.written.load(std::memory_order_acquire);
    if (written == p.filling) break;
    p.written.wait(written, std::memory_order_acquire);
  }
  open_chunk(p);
}

// Once drained, the writer has nothing left to do, so its texts and edge state can be read here.
int finish_publisher(Publisher& p, Frame& frame) {
  drain_publisher(p);
  draw_values_and_edge(frame, p.edge, p.texts, edge_with_points(p.edge_state, edge_points(frame, p.edge, false)));
  return p.write_error.load(std::memory_order_relaxed);
}

// Chunks not yet written may be lost, so drain first. A second call finds no threads and returns.
void stop_publisher(Publisher& p) {
  if (p.threads.empty()) return;
  p.stopping.store(true, std::memory_order_release);
  p.published.store(std::numeric_limits<std::uint64_t>::max(), std::memory_order_release);
  p.published.notify_all();
  p.formatted_events.fetch_add(1, std::memory_order_release);
  p.formatted_events.notify_all();
  for (std::thread& t : p.threads) t.join();
  p.threads.clear();
}

void want_frame(Publisher& p) { p.frame_wanted.store(true, std::memory_order_relaxed); }

// The exchange hands out a completed frame once only. The caller must give it back, or its buffer
// stays out of use.
Snapshot* take_frame(Publisher& p) {
  Snapshot* s = p.composed.exchange(nullptr, std::memory_order_acq_rel);
  if (s != nullptr) s->state.store(snapshot_shown, std::memory_order_relaxed);
  return s;
}

void give_back_frame(Publisher&, Snapshot* snapshot) {
  if (snapshot != nullptr) snapshot->state.store(snapshot_free, std::memory_order_release);
}

// 2 processors give 1 thread, 4 give 2, 16 give 4.
int formatting_threads_for_this_machine() { return std::clamp(usable_processors() - 2, 1, 4); }
