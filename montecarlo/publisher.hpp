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
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "montecarlo/display.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"

struct RefreshNote {
  std::int64_t inside, total;
  std::uint64_t edge_points;  // points on the text edge since the previous refresh
};

// A frame on its way to the window.
struct Snapshot {
  Frame frame;
  std::int64_t total = 0;          // the samples it shows
  std::uint64_t edge_points = 0;   // points on the text edge since the latest refresh
  std::atomic<int> state{0};       // free, travelling, composed, being shown
};

struct Chunk {
  static constexpr int capacity = 1024;
  RefreshNote notes[capacity];
  int count = 0;
  Snapshot* snapshot = nullptr;  // taken after the last note
  // Made by a formatting thread:
  char lines[capacity * log_line_length];
  std::uint64_t covers[capacity];
  ValueTexts texts;              // of the last note
  std::atomic<std::uint64_t> formatted{0};  // the chunk's number plus one, once formatted
};

struct Publisher {
  static constexpr int chunk_count = 8;
  static constexpr int snapshot_count = 3;
  Chunk chunks[chunk_count];
  Snapshot snapshots[snapshot_count];
  Log* log = nullptr;
  int edge = 0;
  std::int64_t chunk_started_ns = 0;

  // Chunk numbers: filled by the sampling thread, claimed by a formatting
  // thread, written by the writing thread.
  std::uint64_t filling = 0;
  std::atomic<std::uint64_t> published{0};
  std::atomic<std::uint64_t> claimed{0};
  std::atomic<std::uint64_t> written{0};
  std::atomic<std::uint64_t> formatted_events{0};
  std::atomic<bool> stopping{false};
  std::atomic<int> write_error{0};

  // The window asks for a frame; the latest completed one waits here.
  std::atomic<bool> frame_wanted{false};
  std::atomic<Snapshot*> composed{nullptr};

  // Kept by the writing thread.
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

// At a refresh: notes the counts and the edge points (and resets them);
// takes a frame when one is wanted.
void publish_refresh_note(Publisher& p, const MonteCarlo& m, Frame& frame);
// Between refreshes: takes a frame when one is wanted (the edge points are
// noted but left for the next refresh).
void offer_frame(Publisher& p, const MonteCarlo& m, Frame& frame);

// Every note so far is formatted and its line written.
void drain_publisher(Publisher& p);
// Ends the sampling: drains, and `frame` becomes the frame the sampling
// leaves, with the latest texts.  Returns 0 or the error of a failed log
// write.
int finish_publisher(Publisher& p, Frame& frame);
// Stops the threads (after finish_publisher, or at any end of the program).
void stop_publisher(Publisher& p);

// The error of a failed log write so far, or 0 (and the log's failure
// with it).
inline int publisher_error(const Publisher& p) { return p.write_error.load(std::memory_order_acquire); }

// For the window: asks for frames, takes the latest one completed (nullptr
// when there is none new) and gives it back once shown.
void want_frame(Publisher& p);
Snapshot* take_frame(Publisher& p);
void give_back_frame(Publisher& p, Snapshot* snapshot);

// The number of formatting threads for this machine: one for each processor
// the process may use beyond the sampling and the writing threads, at least
// one, at most four.
int formatting_threads_for_this_machine();
