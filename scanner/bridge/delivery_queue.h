#pragma once

#include "scanner/bridge/delivery.h"
#include "scanner/bridge/xy_file.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

// One spectrum file to build and hand over.
struct spectrum_job {
    destination where;
    QString name; // without folder
    QString wavelengths;
    QString values;
    xy_fields fields = xy_fields::unchanged;
};

// What became of a job: as deliver_file returned, or what it raised.
struct spectrum_outcome {
    delivery result = delivery::written;
    std::exception_ptr error;
};

// Builds and hands over spectrum files on a thread of its own while the caller reads the
// next records, so that a catch-up takes about as long as the file system needs for its
// files. Outcomes are taken in the order the jobs were given. A caller that waits for an
// outcome hands files over itself meanwhile instead of sleeping. Two jobs for the same file
// are never under way at once and are begun in their order, so the later one is the file
// that stays. After a job fails for its folder or disk (anything but a record_fault) the
// jobs not begun yet are not begun: the caller ends its step at that failure and cancels
// them.
class delivery_queue {
public:
    delivery_queue() = default;
    ~delivery_queue();
    delivery_queue(const delivery_queue&) = delete;
    delivery_queue& operator=(const delivery_queue&) = delete;

    // A ticket for the job's outcome; tickets count up from the last cancel.
    std::uint64_t submit(spectrum_job job);
    // Whether the outcome of `ticket`, the oldest not taken, is there without waiting.
    bool ready(std::uint64_t ticket);
    // The outcome of the oldest ticket not taken yet, which must be `ticket`.
    spectrum_outcome take(std::uint64_t ticket);
    // Drops the jobs not begun and waits for the one under way; nothing is left to take.
    void cancel();

private:
    struct queued {
        std::uint64_t ticket = 0;
        spectrum_job job;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
    std::deque<queued> jobs_;
    // One place per ticket not taken yet, filled when its job is done.
    std::deque<std::optional<spectrum_outcome>> outcomes_;
    std::uint64_t submitted_ = 0; // tickets given
    std::uint64_t taken_ = 0;     // outcomes taken
    // Tickets below this have their outcomes: read without the lock for every record.
    std::atomic<std::uint64_t> done_before_{0};
    // The jobs under way, by the worker and by a waiting taker.
    const spectrum_job* worker_job_ = nullptr;
    const spectrum_job* taker_job_ = nullptr;
    // Who waits for the other: a wake-up costs a system call, so it is sent only then.
    bool worker_waits_ = false;
    bool taker_waits_ = false;
    bool broken_ = false;
    bool stopping_ = false;

    void work();
    // Under the lock: whether the front job may begin beside `other` (under way, or null).
    bool may_begin(const spectrum_job* other) const;
    // Runs the front job, unlocking meanwhile; `mine` tells the others what is under way.
    void run_front(std::unique_lock<std::mutex>& lock, const spectrum_job*& mine);
};
