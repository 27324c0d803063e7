#include "scanner/bridge/delivery_queue.h"

#include "scanner/bridge/record_cursor.h"

#include <stdexcept>
#include <utility>

namespace {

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
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ticket = submitted_++;
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
    }
    changed_.notify_all();
    return ticket;
}

bool delivery_queue::ready(std::uint64_t ticket) {
    const std::lock_guard lock(mutex_);
    return ticket == taken_ && !outcomes_.empty();
}

spectrum_outcome delivery_queue::take(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket != taken_)
        throw std::logic_error("delivery_queue: outcomes are taken in order");
    if (ticket >= submitted_)
        throw std::logic_error("delivery_queue: no such job");
    changed_.wait(lock, [this] { return !outcomes_.empty(); });
    spectrum_outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    ++taken_;
    return outcome;
}

void delivery_queue::cancel() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    changed_.wait(lock, [this] { return !busy_; });
    outcomes_.clear();
    broken_ = false;
    submitted_ = 0;
    taken_ = 0;
}

void delivery_queue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        spectrum_job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (broken_) {
            // Behind a failure of the folder or disk: left for the step that comes next.
            spectrum_outcome skipped;
            skipped.error = std::make_exception_ptr(
                std::runtime_error("The file was not written after an earlier failure."));
            outcomes_.push_back(std::move(skipped));
            changed_.notify_all();
            continue;
        }
        busy_ = true;
        lock.unlock();
        spectrum_outcome outcome = deliver(job);
        lock.lock();
        busy_ = false;
        if (outcome.error && !is_record_fault(outcome.error))
            broken_ = true;
        outcomes_.push_back(std::move(outcome));
        changed_.notify_all();
    }
}
