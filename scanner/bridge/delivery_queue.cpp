#include "scanner/bridge/delivery_queue.h"

#include "scanner/bridge/record_cursor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The threads wake each other for this many jobs or outcomes at a time, not for each.
constexpr std::size_t wake_batch = 16;

spectrum_outcome deliver(const spectrum_job& job) {
    spectrum_outcome outcome;
    try {
        outcome.result = deliver_file(job.where, job.name,
                                      xy_file_content(job.wavelengths, job.values, job.fields));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

} // namespace

delivery_queue::~delivery_queue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::uint64_t delivery_queue::submit(spectrum_job job) {
    std::uint64_t ticket = 0;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ticket = submitted_++;
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
        wake = worker_waits_ && jobs_.size() >= wake_batch;
    }
    if (wake)
        changed_.notify_all();
    return ticket;
}

bool delivery_queue::ready(std::uint64_t ticket) {
    return ticket == taken_ && ticket < done_.load(std::memory_order_acquire);
}

spectrum_outcome delivery_queue::take(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket != taken_)
        throw std::logic_error("delivery_queue: outcomes are taken in order");
    if (ticket >= submitted_)
        throw std::logic_error("delivery_queue: no such job");
    if (outcomes_.empty()) {
        // The jobs given so far are wanted now, also fewer than a batch.
        if (worker_waits_)
            changed_.notify_all();
        taker_wants_ = std::min<std::uint64_t>(wake_batch, submitted_ - taken_);
        taker_waits_ = true;
        changed_.wait(lock, [this] { return outcomes_.size() >= taker_wants_; });
        taker_waits_ = false;
    }
    spectrum_outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    ++taken_;
    return outcome;
}

void delivery_queue::cancel() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    taker_wants_ = 0;
    taker_waits_ = true;
    changed_.wait(lock, [this] { return !busy_; });
    taker_waits_ = false;
    outcomes_.clear();
    broken_ = false;
    submitted_ = 0;
    taken_ = 0;
    done_.store(0, std::memory_order_release);
}

void delivery_queue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        worker_waits_ = true;
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        worker_waits_ = false;
        if (stopping_)
            return;
        spectrum_job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (broken_) {
            // Behind a failure of the folder or disk: left for the step that comes next.
            spectrum_outcome skipped;
            skipped.error = std::make_exception_ptr(
                std::runtime_error("The file was not written after an earlier failure."));
            put(std::move(skipped));
            continue;
        }
        busy_ = true;
        lock.unlock();
        spectrum_outcome outcome = deliver(job);
        lock.lock();
        busy_ = false;
        if (outcome.error && !is_record_fault(outcome.error))
            broken_ = true;
        put(std::move(outcome));
    }
}

void delivery_queue::put(spectrum_outcome outcome) {
    outcomes_.push_back(std::move(outcome));
    done_.fetch_add(1, std::memory_order_release);
    if (taker_waits_ && outcomes_.size() >= taker_wants_)
        changed_.notify_all();
}
