// Writes observations to the store on a thread of its own, so that a slow disk or another
// instance's transaction never holds up the window. What could not be written is written, in
// order, with the next observation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "usage/counting.h"
#include "usage/store.h"

namespace usage {

class Recorder {
  public:
    struct Outcome {
        StoreError error;               // why this write failed (it is tried again next time)
        std::vector<Warning> warnings;  // thresholds newly reached
        std::string set_aside;          // where a damaged or foreign file was moved
        double write_ms = 0;            // how long the write took
    };
    // Called on the recorder's thread after each write.
    using OutcomeFn = std::function<void(const Outcome&)>;

    Recorder(std::string path, OutcomeFn on_outcome);
    ~Recorder();  // writes what was submitted, then ends its thread
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Submit(Observation observation);
    // Returns once everything submitted so far has been tried.
    void Flush();

    // Failed observations kept for the next write; beyond this the oldest of a day go first,
    // so each day keeps its last one.
    static constexpr std::size_t kMostPending = 64;

  private:
    void Run();
    Outcome Write(std::vector<Observation>& batch);

    const std::string path_;
    const OutcomeFn on_outcome_;
    bool checked_ = false;  // the file was checked for damage this run
    std::vector<Observation> pending_;  // the recorder thread's own

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Observation> queue_;
    std::uint64_t submitted_ = 0;
    std::uint64_t done_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is ready
};

// Drops observations beyond kMostPending: the oldest of a day that has a later one, else the oldest.
void TrimPending(std::vector<Observation>& pending, std::size_t most);

}  // namespace usage
