#include "montecarlo/publisher.hpp"

#include <algorithm>
#include <cstring>

#include "foundation/monotonic_clock.hpp"
#include "platform/posix/quiet_thread.hpp"

namespace {

using State = Snapshot::State;

// A chunk is handed on when it is full, when it carries a frame, and when
// its first note is this old: the log is never far behind.
constexpr std::int64_t longest_chunk_ns = 100'000'000;

Chunk& chunk_of(Publisher& p, std::uint64_t number) { return p.chunks[number % Publisher::chunk_count]; }

// Waits for `done` under `lock`, at most `wait` (nanoseconds::max(): for as
// long as it takes); false when the time ran out first.
template <typename Done>
bool wait_at_most(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds wait,
                  Done done) {
  if (wait == std::chrono::nanoseconds::max()) {
    changed.wait(lock, done);
    return true;
  }
  return changed.wait_for(lock, wait, done);
}

// ---- the sampling thread ----------------------------------------------

// Under the mutex: the place of the chunk to fill is free once the writing
// thread is done with the chunk that had it.
bool place_free(const Publisher& p) { return p.written + Publisher::chunk_count > p.filling; }

void open_chunk(Publisher& p) {
  Chunk& c = chunk_of(p, p.filling);
  c.count = 0;
  c.snapshot = nullptr;
  p.chunk_open = true;
  p.chunk_started_ns = monotonic_ns();
}

void format_chunk(Publisher& p, std::uint64_t number);
void write_chunk(Publisher& p, std::uint64_t number);

void hand_on_chunk(Publisher& p) {
  p.chunk_open = false;
  if constexpr (!threads_available) {
    // Without helper threads the chunk is formatted and written at once.
    format_chunk(p, p.filling);
    write_chunk(p, p.filling);
    ++p.filling;
    p.error_seen = p.write_error;
    open_chunk(p);
    return;
  }
  bool free;
  {
    std::lock_guard lock(p.mutex);
    p.published = ++p.filling;
    p.error_seen = p.write_error;
    free = place_free(p);
  }
  p.chunk_published.notify_one();
  if (free) open_chunk(p);
}

// A copy of the frame for the window, when one is wanted and a buffer is
// free; between refreshes with the edge points so far.
bool take_snapshot(Publisher& p, const MonteCarlo& m, Frame& frame, bool between_refreshes) {
  Snapshot* s = nullptr;
  {
    std::lock_guard lock(p.mutex);
    if (!p.frame_wanted) return false;
    for (Snapshot& candidate : p.snapshots) {
      if (candidate.state == State::free) {
        s = &candidate;
        break;
      }
    }
    if (s == nullptr) return false;
    s->state = State::travelling;
    p.frame_wanted = false;
  }
  // Until its chunk is handed on, the snapshot is the sampling thread's.
  std::memcpy(s->frame.pixels, frame.pixels, sizeof frame.pixels);
  s->total = m.total;
  s->edge_points = between_refreshes ? edge_points(frame, p.edge, false) : 0;
  chunk_of(p, p.filling).snapshot = s;
  return true;
}

bool chunk_old(const Publisher& p) { return monotonic_ns() - p.chunk_started_ns >= longest_chunk_ns; }

// ---- the formatting threads --------------------------------------------

// The log lines and texts of chunk `number`.
void format_chunk(Publisher& p, std::uint64_t number) {
  Chunk& c = chunk_of(p, number);
  for (int i = 0; i < c.count; ++i) {
    const FormattedRefresh refresh = format_refresh(c.notes[i].inside, c.notes[i].total, c.lines + i * log_line_length);
    c.covers[i] = refresh.cover;
    if (i + 1 == c.count) c.texts = refresh.texts;
  }
}

void thread_ends(Publisher& p) {
  {
    std::lock_guard lock(p.mutex);
    --p.threads_running;
  }
  p.chunk_written.notify_all();
}

void format_chunks(Publisher& p) {
  std::unique_lock lock(p.mutex);
  for (;;) {
    p.chunk_published.wait(lock, [&p] { return p.stopping || p.claimed < p.published; });
    if (p.stopping) break;
    const std::uint64_t number = p.claimed++;
    lock.unlock();
    format_chunk(p, number);
    lock.lock();
    chunk_of(p, number).formatted = true;
    p.chunk_formatted.notify_one();
  }
  lock.unlock();
  thread_ends(p);
}

// ---- the writing thread ------------------------------------------------

// The edge as the window shows it: points since the latest refresh over it.
EdgePixels edge_with_points(const EdgePixels& edge, std::uint64_t points) {
  return {edge.white & ~points, edge.grey | points};
}

// Chunk `number`, formatted, into the log, the texts and the edge; its frame
// completed.
void write_chunk(Publisher& p, std::uint64_t number) {
  Chunk& c = chunk_of(p, number);
  int error = 0;
  if (c.count > 0 && p.log_error == 0) {
    error = write_log(*p.log, std::string_view(c.lines, static_cast<std::size_t>(c.count) * log_line_length));
    p.log_error = error;
  }
  for (int i = 0; i < c.count; ++i) {
    refresh_edge(p.edge_state, c.notes[i].edge_points, p.cover, c.covers[i]);
    p.cover = c.covers[i];
  }
  if (c.count > 0) p.texts = c.texts;
  if (Snapshot* s = c.snapshot) {
    draw_values_and_edge(s->frame, p.edge, p.texts, edge_with_points(p.edge_state, s->edge_points));
  }
  {
    std::lock_guard lock(p.mutex);
    if (error != 0) p.write_error = error;
    c.formatted = false;
    if (Snapshot* s = c.snapshot) {
      s->state = State::composed;
      if (p.composed != nullptr) p.composed->state = State::free;  // never shown: a newer one replaces it
      p.composed = s;
    }
    p.written = number + 1;
  }
  p.chunk_written.notify_all();
}

void write_chunks(Publisher& p) {
  for (std::uint64_t number = 0;; ++number) {
    {
      std::unique_lock lock(p.mutex);
      Chunk& c = chunk_of(p, number);
      p.chunk_formatted.wait(lock, [&] { return p.stopping || c.formatted; });
      if (p.stopping) break;
    }
    write_chunk(p, number);
  }
  thread_ends(p);
}

}  // namespace

void start_publisher(Publisher& p, const Frame& frame, int edge, const ValueTexts& texts, Log& log,
                     int formatting_threads) {
  p.log = &log;
  p.edge = edge;
  p.texts = texts;
  p.cover = edge_cover(texts);
  p.edge_state = edge_pixels(frame, edge);
  open_chunk(p);
  if constexpr (!threads_available) return;
  p.threads_running = 1 + formatting_threads;
  p.threads.push_back(start_quiet_thread([&p] { write_chunks(p); }));
  for (int i = 0; i < formatting_threads; ++i) p.threads.push_back(start_quiet_thread([&p] { format_chunks(p); }));
}

bool publisher_has_room(Publisher& p, std::chrono::nanoseconds wait) {
  if (p.chunk_open) return true;
  {
    std::unique_lock lock(p.mutex);
    if (!wait_at_most(p.chunk_written, lock, wait, [&p] { return place_free(p); })) return false;
  }
  open_chunk(p);
  return true;
}

void publish_refresh_note(Publisher& p, const MonteCarlo& m, Frame& frame) {
  publisher_has_room(p, std::chrono::nanoseconds::max());
  Chunk& c = chunk_of(p, p.filling);
  c.notes[c.count++] = {m.inside, m.total, edge_points(frame, p.edge, true)};
  if (take_snapshot(p, m, frame, false) || c.count == Chunk::capacity || ((c.count & 63) == 0 && chunk_old(p))) {
    hand_on_chunk(p);
  }
}

void offer_frame(Publisher& p, const MonteCarlo& m, Frame& frame) {
  // Between refreshes the rate is capped: notes come slowly, and a chunk is
  // handed on by its age too.
  if (!p.chunk_open) return;
  if (take_snapshot(p, m, frame, true) || (chunk_of(p, p.filling).count > 0 && chunk_old(p))) hand_on_chunk(p);
}

bool drain_publisher(Publisher& p, std::chrono::nanoseconds wait) {
  if (threads_available && p.threads.empty()) return true;
  if (p.chunk_open && (chunk_of(p, p.filling).count > 0 || chunk_of(p, p.filling).snapshot != nullptr)) {
    hand_on_chunk(p);
  }
  std::unique_lock lock(p.mutex);
  return wait_at_most(p.chunk_written, lock, wait, [&p] { return p.written == p.filling; });
}

int finish_publisher(Publisher& p, Frame& frame) {
  drain_publisher(p);
  draw_values_and_edge(frame, p.edge, p.texts, edge_with_points(p.edge_state, edge_points(frame, p.edge, false)));
  std::lock_guard lock(p.mutex);
  return p.write_error;
}

bool stop_publisher(Publisher& p, std::chrono::nanoseconds wait) {
  if (p.threads.empty()) return true;
  {
    std::lock_guard lock(p.mutex);
    p.stopping = true;
  }
  p.chunk_published.notify_all();
  p.chunk_formatted.notify_all();
  bool ended;
  {
    std::unique_lock lock(p.mutex);
    ended = wait_at_most(p.chunk_written, lock, wait, [&p] { return p.threads_running == 0; });
  }
  for (std::thread& t : p.threads) ended ? t.join() : t.detach();
  p.threads.clear();
  return ended;
}

void want_frame(Publisher& p) {
  std::lock_guard lock(p.mutex);
  p.frame_wanted = true;
}

Snapshot* take_frame(Publisher& p) {
  std::lock_guard lock(p.mutex);
  Snapshot* s = p.composed;
  p.composed = nullptr;
  if (s != nullptr) s->state = State::shown;
  return s;
}

void give_back_frame(Publisher& p, Snapshot* snapshot) {
  if (snapshot == nullptr) return;
  std::lock_guard lock(p.mutex);
  snapshot->state = State::free;
}

int formatting_threads_for_this_machine() { return std::clamp(usable_processors() - 2, 1, 4); }
