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

// Builds and hands over spectrum files on a thread of its own, in the order they were
// given, while the caller reads the next records: a catch-up then takes about as long as
// the file system needs for its files. Outcomes are taken in the same order. After a job
// fails for its folder or disk (anything but a record_fault) the jobs behind it are not
// begun: the caller ends its step at that failure and cancels them.
class delivery_queue {
public:
    delivery_queue() = default;
    ~delivery_queue();
    delivery_queue(const delivery_queue&) = delete;
    delivery_queue& operator=(const delivery_queue&) = delete;

    // A ticket for the job's outcome; tickets count up from the last cancel.
    std::uint64_t submit(spectrum_job job);
    // Whether the outcome of `ticket` is there without waiting.
    bool ready(std::uint64_t ticket);
    // Waits for the outcome of the oldest ticket not taken yet, which must be `ticket`.
    spectrum_outcome take(std::uint64_t ticket);
    // Drops the jobs not begun and waits for the one under way; nothing is left to take.
    void cancel();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
    std::deque<spectrum_job> jobs_;
    std::deque<spectrum_outcome> outcomes_;
    std::uint64_t submitted_ = 0;        // tickets given
    std::uint64_t taken_ = 0;            // outcomes taken
    std::atomic<std::uint64_t> done_{0}; // outcomes made
    // Who waits for the other: a wake-up costs a system call, so it is sent only then.
    bool worker_waits_ = false;
    bool taker_waits_ = false;
    std::size_t taker_wants_ = 0; // outcomes the waiting taker is woken for
    bool busy_ = false;
    bool broken_ = false;
    bool stopping_ = false;

    void work();
    // Under the lock.
    void put(spectrum_outcome outcome);
};
