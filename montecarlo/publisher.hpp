// The refreshes of a run, published off the sampling thread.
//
// At a refresh the sampling thread only notes the counts and the points
// that landed on the text edge (see display.hpp) and goes on sampling.  The
// notes travel in chunks to formatting threads, which make the log lines and
// the texts; one writing thread then appends the lines to the log, in order,
// and follows the text edge from refresh to refresh.  A frame for the window
// is a copy the sampling thread takes right after a refresh; the writing
// thread completes it with the texts of that refresh and hands it on.  So
// every frame shown and every line logged is the one the sampling one
// sample at a time has at that refresh, while the sampling thread spends a
// few nanoseconds per refresh.
//
// The threads meet under one mutex: a chunk changes hands a few hundred
// times a second at full speed, and the sampling thread takes the lock once
// a refresh only to ask whether the window wants a frame.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "montecarlo/display.hpp"
#include "montecarlo/refresh.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"

struct RefreshNote {
  std::int64_t inside, total;
  std::uint64_t edge_points;  // points on the text edge since the previous refresh
};

// A frame on its way to the window.
struct Snapshot {
  enum class State : std::uint8_t { free, travelling, composed, shown };
  Frame frame;
  std::int64_t total = 0;         // the samples it shows
  std::uint64_t edge_points = 0;  // points on the text edge since the latest refresh
  State state = State::free;      // under the publisher's mutex
};

struct Chunk {
  static constexpr int capacity = 1024;
  RefreshNote notes[capacity];
  int count = 0;
  Snapshot* snapshot = nullptr;  // taken after the last note
  // Made by a formatting thread:
  char lines[capacity * log_line_length];
  std::uint64_t covers[capacity];
  ValueTexts texts;  // of the last note
  bool formatted = false;  // under the mutex
};

struct Publisher {
  static constexpr int chunk_count = 8;
  static constexpr int snapshot_count = 3;
  Chunk chunks[chunk_count];
  Snapshot snapshots[snapshot_count];
  Log* log = nullptr;
  int edge = 0;

  // The sampling thread's own: the number of the chunk it fills, whether
  // that chunk's place is free yet, when its first note came, and the error
  // of a failed log write as last seen.
  std::uint64_t filling = 0;
  bool chunk_open = false;
  std::int64_t chunk_started_ns = 0;
  int error_seen = 0;

  // Chunk numbers: handed on by the sampling thread, claimed by a formatting
  // thread, written by the writing thread.  All under `mutex`.
  std::mutex mutex;
  std::condition_variable chunk_published;  // for the formatting threads
  std::condition_variable chunk_formatted;  // for the writing thread
  std::condition_variable chunk_written;    // for the sampling thread and the end
  std::uint64_t published = 0, claimed = 0, written = 0;
  bool stopping = false;
  int threads_running = 0;
  int write_error = 0;
  bool frame_wanted = false;    // the window asks for a frame
  Snapshot* composed = nullptr;  // the latest frame completed, not yet taken

  // The writing thread's own: the error of a failed log write, and the
  // texts and the text edge of the latest refresh written.
  int log_error = 0;
  ValueTexts texts;
  std::uint64_t cover = 0;
  EdgePixels edge_state;

  std::vector<std::thread> threads;
};

// Starts the threads.  `frame` is the picture as the sampling starts (the
// figures, the labels and the pi text; `texts` as draw_labels_and_pi left
// them); lines go to `log`.
void start_publisher(Publisher& p, const Frame& frame, int edge, const ValueTexts& texts, Log& log,
                     int formatting_threads);

// Whether the next note has a place, waiting at most `wait` for one while
// the formatting and the writing are behind.
bool publisher_has_room(Publisher& p, std::chrono::nanoseconds wait);
// At a refresh: notes the counts and the edge points (and resets them);
// takes a frame when one is wanted.  Waits for a place when there is none.
void publish_refresh_note(Publisher& p, const MonteCarlo& m, Frame& frame);
// Between refreshes: takes a frame when one is wanted (the edge points are
// noted but left for the next refresh).
void offer_frame(Publisher& p, const MonteCarlo& m, Frame& frame);

// The longest the end of a program waits for the publisher.
constexpr std::chrono::seconds publisher_end_wait{2};

// Every note so far is formatted and its line written; false when that took
// longer than `wait`.
bool drain_publisher(Publisher& p, std::chrono::nanoseconds wait = std::chrono::nanoseconds::max());
// Ends the sampling: drains, and `frame` becomes the frame the sampling
// leaves, with the latest texts.  Returns 0 or the error of a failed log
// write.
int finish_publisher(Publisher& p, Frame& frame);
// Stops the threads; those that do not end within `wait` (a log write that
// never returns) are left to the end of the program, and the result is
// false.
bool stop_publisher(Publisher& p, std::chrono::nanoseconds wait = std::chrono::nanoseconds::max());

// The error of a failed log write, as the sampling thread last saw it, or 0
// (and the log's failure with it: the lock it was seen under orders them).
inline int publisher_error(const Publisher& p) { return p.error_seen; }

// For the window: asks for frames, takes the latest one completed (nullptr
// when there is none new) and gives it back once shown.
void want_frame(Publisher& p);
Snapshot* take_frame(Publisher& p);
void give_back_frame(Publisher& p, Snapshot* snapshot);

// The number of formatting threads for this machine: one for each processor
// the process may use beyond the sampling and the writing threads, at least
// one, at most four.
int formatting_threads_for_this_machine();
