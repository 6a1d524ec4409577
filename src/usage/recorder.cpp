/*
 * Passes observations from callers to one writing thread. Submit queues under the mutex, Run takes
 * the whole queue as a batch and calls Write without the lock, and the counts submitted_ and done_
 * let Flush wait for what was queued before it. pending_ and checked_ are touched by the recorder
 * thread alone and so need no lock.
 */
#include "usage/recorder.h"

#include <chrono>
#include <utility>

namespace usage {

Recorder::Recorder(std::string path, OutcomeFn on_outcome)
    : path_(std::move(path)), on_outcome_(std::move(on_outcome)), thread_([this] { Run(); }) {}

Recorder::~Recorder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Run leaves its loop only once the queue is empty, so joining waits for the last batch.
    thread_.join();
}

void Recorder::Submit(Observation observation) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(observation));
        ++submitted_;
    }
    changed_.notify_all();
}

void Recorder::Flush() {
    std::unique_lock lock(mutex_);
    // Fixed at the call, so later submissions cannot prolong the wait.
    const std::uint64_t wanted = submitted_;
    changed_.wait(lock, [&] { return done_ >= wanted; });
}

void Recorder::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, with everything written
        std::vector<Observation> batch(std::make_move_iterator(queue_.begin()),
                                       std::make_move_iterator(queue_.end()));
        const std::uint64_t taken = queue_.size();
        queue_.clear();
        // Unlocked while writing, so Submit is not held up by the disk.
        lock.unlock();
        const Outcome outcome = Write(batch);
        if (on_outcome_) on_outcome_(outcome);
        lock.lock();
        // Counted after the callback returns, so the callback must not call Flush: it would wait
        // for its own batch.
        done_ += taken;
        changed_.notify_all();
    }
}

Recorder::Outcome Recorder::Write(std::vector<Observation>& batch) {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    // Earlier failures stay in front, which keeps the observations in the order they were
    // submitted.
    pending_.insert(pending_.end(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
    // A damaged or foreign file is kept aside once, and a new store begun in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<Store> store = Store::Open(path_, Store::Mode::kWrite, &outcome.error);
        if (store && !checked_) {
            checked_ = true;
            store->QuickCheck(&outcome.error);
        }
        if (store && !outcome.error) {
            RecordResult r = store->Record(pending_);
            outcome.error = r.error;
            outcome.warnings = std::move(r.warnings);
        }
        const bool replaceable = outcome.error.fault == StoreFault::kDamaged ||
                                 outcome.error.fault == StoreFault::kNotAStore;
        if (!replaceable || attempt > 0 || pending_.empty()) break;
        // The database is closed before its file is moved away.
        store.reset();
        outcome.set_aside = SetAside(path_, pending_.back().wall_time);
        if (outcome.set_aside.empty()) break;
        checked_ = true;  // the new file needs no check
    }
    // On an error the list stays for the next write; Record undid its transaction, so nothing is
    // counted twice.
    if (!outcome.error) pending_.clear();
    TrimPending(pending_, kMostPending);
    outcome.write_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

void TrimPending(std::vector<Observation>& pending, std::size_t most) {
    // With days A, A, B and room for two, the first A goes. Within one boot the later A is
    // measured from the same kept counters, so it takes in that growth.
    while (pending.size() > most) {
        std::size_t drop = 0;
        for (std::size_t i = 0; i + 1 < pending.size(); ++i) {
            if (pending[i].date == pending[i + 1].date) {
                drop = i;
                break;
            }
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

}  // namespace usage
