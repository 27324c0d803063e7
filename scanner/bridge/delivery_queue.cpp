/*
 * Runs spectrum deliveries on one worker thread and also on the thread that takes outcomes,
 * whenever that thread would otherwise wait. submit queues a job beside an empty outcome place.
 * run_front, called by either thread under the mutex, pops the front job, delivers it with the
 * lock released and fills its place. take hands places back strictly in ticket order. The first
 * submit starts the worker and the destructor joins it.
 */
#include "scanner/bridge/delivery_queue.h"

#include "scanner/bridge/record_cursor.h"

#include <stdexcept>
#include <utility>

namespace {

// The worker is woken for this many jobs at a time, not for each.
constexpr std::size_t wake_batch = 16;

// Any exception from building or writing the file is kept in the outcome rather than leaving the
// thread, so take hands it to the caller.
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

bool same_file(const spectrum_job& a, const spectrum_job& b) {
    return a.name == b.name && a.where.folder == b.where.folder;
}

} // namespace

// A delivery under way finishes before the worker sees stopping_ and returns, so join waits for at
// most one file.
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
        // Ticket t has its outcome place at t - taken_ in outcomes_, because tickets and places
        // grow together.
        ticket = submitted_++;
        jobs_.push_back(queued{ticket, std::move(job)});
        outcomes_.emplace_back();
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
        // Below wake_batch queued jobs a waiting worker sleeps on; take wakes it once take must
        // wait itself.
        wake = worker_waits_ && jobs_.size() >= wake_batch;
    }
    if (wake)
        changed_.notify_all();
    return ticket;
}

bool delivery_queue::ready(std::uint64_t ticket) {
    return ticket == taken_ && ticket < done_before_.load(std::memory_order_acquire);
}

bool delivery_queue::may_begin(const spectrum_job* other) const {
    return !jobs_.empty() && !(other && same_file(jobs_.front().job, *other));
}

void delivery_queue::run_front(std::unique_lock<std::mutex>& lock, const spectrum_job*& mine) {
    // Only the front job is ever begun, so jobs for one file start in submit order.
    queued next = std::move(jobs_.front());
    jobs_.pop_front();
    spectrum_outcome outcome;
    // After a failure that is not a record fault, each later job gets this error without running,
    // until cancel clears broken_.
    if (broken_) {
        // Behind a failure of the folder or disk: left for the step that comes next.
        outcome.error = std::make_exception_ptr(
            std::runtime_error("The file was not written after an earlier failure."));
    } else {
        mine = &next.job;
        lock.unlock();
        outcome = deliver(next.job);
        lock.lock();
        mine = nullptr;
        if (outcome.error && !is_record_fault(outcome.error))
            broken_ = true;
    }
    // A cancel meanwhile has dropped the place (only the worker runs jobs past it).
    if (next.ticket >= taken_ && next.ticket - taken_ < outcomes_.size()) {
        outcomes_[next.ticket - taken_] = std::move(outcome);
        // Worked example: taken_ 3 with places for 3, 4 and 5, where 4 and 5 are filled and 3 is
        // filled now; done moves from 3 to 6.
        std::uint64_t done = done_before_.load(std::memory_order_relaxed);
        while (done - taken_ < outcomes_.size() && outcomes_[done - taken_].has_value())
            ++done;
        done_before_.store(done, std::memory_order_release);
    }
    // The other one may wait for this outcome, or for this file to be done.
    if (taker_waits_ || worker_waits_)
        changed_.notify_all();
}

spectrum_outcome delivery_queue::take(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket != taken_)
        throw std::logic_error("delivery_queue: outcomes are taken in order");
    if (ticket >= submitted_)
        throw std::logic_error("delivery_queue: no such job");
    // The taker runs whatever front job may begin, which may carry a later ticket than the wanted
    // one; places still fill in ticket order.
    while (!outcomes_.front().has_value()) {
        if (may_begin(worker_job_)) {
            run_front(lock, taker_job_);
            continue;
        }
        // The job wanted, or the file of the next one, is under way on the worker.
        if (worker_waits_)
            changed_.notify_all();
        taker_waits_ = true;
        changed_.wait(lock,
                      [this] { return outcomes_.front().has_value() || may_begin(worker_job_); });
        taker_waits_ = false;
    }
    spectrum_outcome outcome = std::move(*outcomes_.front());
    outcomes_.pop_front();
    ++taken_;
    return outcome;
}

void delivery_queue::cancel() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    taker_waits_ = true;
    // Jobs were dropped first, so the worker begins nothing new while this waits; the reset below
    // then meets no outcome of the worker's job.
    changed_.wait(lock, [this] { return worker_job_ == nullptr; });
    taker_waits_ = false;
    outcomes_.clear();
    broken_ = false;
    submitted_ = 0;
    taken_ = 0;
    done_before_.store(0, std::memory_order_release);
}

void delivery_queue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        worker_waits_ = true;
        // taker_job_ is null unless the taker is delivering, so the worker is held back only by a
        // job for the same file.
        changed_.wait(lock, [this] { return stopping_ || may_begin(taker_job_); });
        worker_waits_ = false;
        if (stopping_)
            return;
        run_front(lock, worker_job_);
    }
}
