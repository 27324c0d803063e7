/*
 * Walks the records a record_source returns for one source and turns each record into files.
 * Lumotrax Q and P spectra go to a delivery_queue, while sheet-resistance results are written at
 * once. handle composes a record and queues it as pending, and settle_front later takes its file
 * outcomes by ticket and updates source_progress through delivered or failed. Bookkeeping
 * therefore follows record order while files are written ahead. run_step reads new records, moves
 * the source's index with finish, then asks for gaps and retried Ids, and a walk_guard empties the
 * queue whenever a walk ends.
 */
#include "scanner/bridge/pass_engine.h"

#include "scanner/bridge/delivery_queue.h"
#include "scanner/bridge/hand_over.h"
#include "scanner/bridge/record_cursor.h"
#include "scanner/bridge/set_aside_file.h"
#include "scanner/bridge/sheetresistance_file.h"
#include "scanner/bridge/source_progress.h"
#include "scanner/bridge/spectrum_names.h"
#include "scanner/bridge/xy_file.h"
#include "shared/basics/number_text.h"
#include "shared/basics/sprachen.h"
#include "shared/basics/text_fields.h"
#include "shared/message_board/message_board.h"
#include "shared/platform/file_ops.h"
#include "shared/platform/paths.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace {

const QString id_column = QStringLiteral("Id");
const QString load_column = QStringLiteral("LoadID");
const QString point_column = QStringLiteral("MeasPointIndex");
const QString result_name_column = QStringLiteral("resultname");
const QString longitudinal_column = QStringLiteral("LongitudinalPositionRelativeMm");
const QString lateral_column = QStringLiteral("LateralPositionRelativeMm");

// Lines left on the board when it is trimmed after each 2,000 processed records.
constexpr int board_lines_kept = 100;
constexpr qint64 store_interval_ms = 1000;
constexpr qint64 progress_interval_ms = 500;
// Records read ahead of the last one whose files are handed over.
constexpr std::size_t records_in_flight = 64;

// The Id of a record identifies it for everything that follows: a record without a
// usable one cannot be set aside, so its step fails as the environment's.
std::int64_t record_id(const record_cursor& records) {
    try {
        return records.integer(id_column);
    } catch (const record_fault& fault) {
        // As a plain runtime_error it leaves the walk at once, and the catch of record_fault in
        // settle_front never sees it; run_step counts it against the source's health.
        throw std::runtime_error(fault.what());
    }
}

// The Ids in first..last that `seen` does not hold.
id_ranges unseen_between(const id_ranges& seen, std::int64_t first, std::int64_t last) {
    // Needs seen.ranges() in ascending order, as the breaks rely on. Worked example: seen {3-5,
    // 8-9} with first 1 and last 10 gives {1-2, 6-7, 10}.
    id_ranges missing;
    std::int64_t next = first;
    for (const auto& [a, b] : seen.ranges()) {
        if (b < next)
            continue;
        if (a > last)
            break;
        if (a > next)
            missing.insert(next, std::min(a - 1, last));
        // Overlapping ranges only move next forward, never back.
        next = std::max(next, b + 1);
        if (next > last)
            break;
    }
    if (next <= last)
        missing.insert(next, last);
    return missing;
}

} // namespace

// The default hooks do nothing, so an observer overrides only what it shows.
pass_observer::~pass_observer() = default;
void pass_observer::product_read(const QString&) {}
void pass_observer::progress(const QString&) {}
void pass_observer::new_error_kind(const QString&) {}
void pass_observer::spectrum_written(const QString&, const QString&, const QString&,
                                     const QString&) {}

enum class walk_mode { new_records, late_records, rerun };

// One loop over one record set.
struct pass_engine::walk {
    walk_mode mode = walk_mode::new_records;
    // The records come in Id order (P): those not read yet lie at or above the last one.
    bool ordered = false;
    int limit = 0; // records read at most (0: no limit)
    // "n records processed." every 20 records, the board trimmed every 2,000.
    bool count_lines = false;
    bool trim_board = false;

    bool complete = false;
    // Every record given to handle, skipped ones included; the P limit compares against it.
    int read = 0;
    // Records not skipped, which the count lines and the summary report.
    int processed = 0;
    id_ranges seen;
    std::int64_t max_seen = -1;
    // Lowest Id of a new-records walk that failed without being set aside; finish keeps the index
    // below it so it is read again.
    std::optional<std::int64_t> min_unhandled;
    // Set while a record settles and reset after, so a walk that throws there still tells finish
    // which Id it stopped at.
    std::optional<std::int64_t> in_progress;
    std::optional<std::int64_t> last_done;
    // Id of the first record a P walk left unread because of its limit.
    std::optional<std::int64_t> next_unread;
};

struct pass_engine::record_meta {
    std::int64_t id = 0;
    QString load_id;
    QString result_name;
    QString destination;
};

// A spectrum file given to the delivery queue, and what the plot is told once it is there.
struct pass_engine::pending_file {
    std::uint64_t ticket = 0;
    QString full_name;
    QString folder;
    QString channel;
    QString wavelengths;
    QString values;
};

struct pass_engine::pending_record {
    source_progress* source = nullptr;
    record_meta meta;
    bool skipped = false; // delivered by an earlier pass
    // Raised while it was read or its files were composed; comes after its files' faults.
    std::exception_ptr error;
    std::vector<pending_file> files;
    int count_line = 0; // "n records processed." after it (0: none)
    bool trim = false;
};

struct pass_engine::in_flight {
    delivery_queue queue;
    std::deque<pending_record> records;
    // The files of the record being composed.
    std::vector<pending_file>* files = nullptr;
};

// Whatever way a walk ends, nothing of it is left in flight for the next one: files not
// handed over yet are given up with their records, which are read again.
class pass_engine::walk_guard {
public:
    explicit walk_guard(in_flight& f) : f_(f) {}
    ~walk_guard() {
        // The queue is cancelled before records go, because tickets restart at zero after a cancel
        // and tickets left in records would no longer match.
        f_.queue.cancel();
        f_.records.clear();
    }
    walk_guard(const walk_guard&) = delete;
    walk_guard& operator=(const walk_guard&) = delete;

private:
    in_flight& f_;
};

pass_engine::pass_engine(board::message_board& board, pass_observer& observer, clock now)
    : board_(board), observer_(observer), now_(std::move(now)), in_flight_(new in_flight) {
    // Both timers run from construction, so the first store or progress line comes only after its
    // interval.
    since_store_.start();
    since_progress_.start();
}

pass_engine::~pass_engine() = default;

QDateTime pass_engine::now() const {
    return now_ ? now_() : QDateTime::currentDateTime();
}

void pass_engine::run_step(source_progress& source, record_source& database) {
    // The channel cache and the folders of the step start empty each step.
    channels_.clear();
    step_folders_.clear();
    source.expire_gaps(now().toMSecsSinceEpoch());
    walk w;
    w.ordered = source.kind == source_kind::lumotrax_p;
    // Only Lumotrax P reads a limited number of records per pass; 0 lets the other kinds read to
    // the end.
    w.limit = source.kind == source_kind::lumotrax_p ? p_records_per_pass : 0;
    bool walked = false;
    try {
        database.connect();
        record_cursor& records = database.new_records(source.index);
        // finish runs on failure only once the walk has begun, since before that nothing was read.
        walked = true;
        walk_records(&source, database, records, w);
        // An exception after this point finds w.complete set, so the catch does not run finish a
        // second time.
        finish(source, w);
        if (source.kind != source_kind::lumotrax_p)
            summary(&source, w, source.index);
        ask_late_records(source, database);
        source.health.succeeded(board_, now());
        sweep_folders();
    } catch (const std::exception& error) {
        // Folders this step touched are swept of own temporary files in a later step that
        // succeeds, once they exist.
        folders_to_sweep_.unite(step_folders_);
        if (walked && !w.complete)
            finish(source, w);
        if (source.health.failed(board_, QString::fromUtf8(error.what()), now()))
            observer_.new_error_kind(QString::fromUtf8(error.what()));
    }
    // The database step end and the store of progress run whether the step failed or not.
    database.step_done();
    store(source);
}

void pass_engine::rerun_q(record_source& database, record_cursor& records, std::int64_t index) {
    channels_.clear();
    walk w;
    w.mode = walk_mode::rerun;
    const walk_guard guard(*in_flight_);
    // With no source, every error reaches the caller through settle_front and nothing is recorded
    // as handled or failed.
    walk_q(nullptr, database, records, w);
    summary(nullptr, w, index);
}

void pass_engine::walk_records(source_progress* source, record_source& database,
                               record_cursor& records, walk& w) {
    // One guard covers new, late and Q rerun walks, empty on the way out even when they throw.
    const walk_guard guard(*in_flight_);
    switch (source->kind) {
    case source_kind::lumotrax_q:
        walk_q(source, database, records, w);
        break;
    case source_kind::lumotrax_p:
        walk_p(source, database, records, w);
        break;
    case source_kind::sheet_resistance:
        walk_sheetresistance(source, records, w);
        break;
    }
}

void pass_engine::walk_q(source_progress* source, record_source& database, record_cursor& records,
                         walk& w) {
    // All spectra of a measurement point carry the position of its first record; a point
    // whose first record has no usable position takes that of its next record.
    QString current_load;
    std::int64_t current_point = 0;
    bool latched = false;
    const auto latch_point = [&] {
        // latched is cleared first, so a field that fails midway leaves the point unlatched and
        // the next record of that point latches again.
        latched = false;
        current_point = records.integer(point_column);
        point_longitudinal = static_cast<float>(records.number(longitudinal_column));
        point_lateral = static_cast<float>(records.number(lateral_column));
        latched = true;
    };
    bool first = true;
    // Late-record walks post no count lines and never trim the board.
    w.count_lines = w.mode != walk_mode::late_records;
    w.trim_board = w.count_lines;
    while (!records.eof()) {
        record_meta meta;
        meta.id = record_id(records);
        std::optional<record_fault> fault;
        try {
            meta.load_id = records.text(QStringLiteral("LoadId"));
            meta.result_name = records.text(result_name_column);
            // A new load always latches; within a load a changed point, or a latch that failed
            // before, latches again.
            if (first || meta.load_id != current_load) {
                current_load = meta.load_id;
                latch_point();
            } else if (!latched || records.integer(point_column) != current_point) {
                latch_point();
            }
        } catch (const record_fault& error) {
            fault = error;
        }
        first = false;
        // The lambda runs only for a record neither skipped nor faulted, and whatever it throws
        // becomes the record's error.
        handle(source, w, meta, fault, [&] {
            const bool postbake = is_postbake_load(meta.load_id, site.postbake_key_phrase);
            const destination where =
                postbake ? postbake_destination(site) : channel(meta.result_name);
            const QString full = spectrum_file_name(
                where.folder, load_in_file_name(meta.load_id),
                file_name_part(site.spectrum_nickname->translation(meta.result_name, 1, QString())),
                position_field_1mm(point_longitudinal), position_field_1mm(point_lateral));
            write_xy(database, records, meta, where, full, false);
        });
        show_progress(u"Lumotrax Q", w.read);
        records.next();
    }
    settle_all(w);
    w.complete = true;
}

void pass_engine::walk_p(source_progress* source, record_source& database, record_cursor& records,
                         walk& w) {
    std::optional<std::int64_t> last_id;
    while (!records.eof()) {
        record_meta meta;
        meta.id = record_id(records);
        // Records of one Id are never split between passes.
        if (w.limit > 0 && w.read >= w.limit && meta.id != last_id) {
            // Settled before leaving while the queue still holds their files; complete stays
            // false, so finish takes next_unread minus one as the bound.
            settle_all(w);
            w.next_unread = meta.id;
            return;
        }
        last_id = meta.id;
        std::optional<record_fault> fault;
        double longitudinal = 0.0;
        double lateral = 0.0;
        try {
            meta.load_id = records.text(load_column);
            meta.result_name = records.text(result_name_column);
            longitudinal = records.number(longitudinal_column);
            lateral = records.number(lateral_column);
        } catch (const record_fault& error) {
            fault = error;
        }
        handle(source, w, meta, fault, [&] {
            const destination where = channel(meta.result_name);
            const QString load = load_in_file_name(meta.load_id);
            const QString nickname =
                file_name_part(site.spectrum_nickname->translation(meta.result_name, 1, QString()));
            write_xy(database, records, meta, where,
                     spectrum_file_name(where.folder, load, nickname,
                                        position_field_grid(longitudinal, 20),
                                        position_field_grid(lateral, 20)),
                     true);
            // A Reflection Film spectrum is written a second time, under positions shifted by the
            // site's probe-head offset on the grid of 10.
            if (meta.result_name == QLatin1String("Reflection Film")) {
                const double offset = site.offset_rfilm_probehead;
                write_xy(database, records, meta, where,
                         spectrum_file_name(where.folder, load, nickname,
                                            position_field_grid(longitudinal - offset, 10),
                                            position_field_grid(lateral - offset, 10)),
                         true);
            }
        });
        show_progress(u"Lumotrax P", w.read);
        records.next();
    }
    settle_all(w);
    w.complete = true;
}

void pass_engine::walk_sheetresistance(source_progress* source, record_cursor& records, walk& w) {
    const QString sheet_resistance = QStringLiteral("Sheet Resistance");
    sheetresistance_result result;
    result.nickname =
        site.spectrum_nickname->translation(sheet_resistance, 1, QStringLiteral("SR_test"));
    result.channel = site.ovix_assignment->translation(sheet_resistance, 1, QString());
    QString point_load;
    std::int64_t point_index = 0;
    bool latched = false;
    bool first = true;
    w.count_lines = w.mode != walk_mode::late_records;
    // latched is cleared first, as in walk_q, so a half-done latch is redone on the next record.
    const auto latch_point = [&](const QString& load) {
        latched = false;
        point_load = load;
        point_index = records.integer(point_column);
        point_longitudinal = static_cast<float>(records.number(longitudinal_column));
        point_lateral = static_cast<float>(records.number(lateral_column));
        latched = true;
    };
    while (!records.eof()) {
        record_meta meta;
        meta.id = record_id(records);
        meta.result_name = sheet_resistance;
        std::optional<record_fault> fault;
        double longitudinal = 0.0;
        double lateral = 0.0;
        try {
            meta.load_id = records.text(load_column);
            if (first || meta.load_id != point_load)
                latch_point(meta.load_id);
            else if (!latched || records.integer(point_column) != point_index)
                latch_point(meta.load_id);
            // The file name uses this record's own positions, while the result content carries the
            // latched point's.
            longitudinal = records.number(longitudinal_column);
            lateral = records.number(lateral_column);
            result.value = records.text(QStringLiteral("Value"));
        } catch (const record_fault& error) {
            fault = error;
        }
        first = false;
        handle(source, w, meta, fault, [&] {
            result.date_time = date_time_text();
            result.load_id = point_load;
            result.longitudinal = point_longitudinal;
            result.lateral = point_lateral;
            const QString folder = sheetresistance_folder(site.kalix_path, product);
            meta.destination = folder;
            // The folder is checked before writing; a missing one raises a runtime_error, not a
            // record fault, so handle ends the walk after settling.
            if (!platform::folder_exists(folder)) {
                destination where;
                where.root = site.kalix_path;
                where.product = product;
                where.product_checked = true;
                check_missing_folder(where);
                throw std::runtime_error(QStringLiteral("The folder %1 does not exist.")
                                             .arg(platform::native_path(folder))
                                             .toStdString());
            }
            const QString name =
                sheetresistance_file_name(load_in_file_name(meta.load_id), longitudinal, lateral);
            meta.destination = folder + name;
            // A result of that name is there already: it is kept.
            if (deliver_new_file(folder, name, sheetresistance_file_content(result)))
                written_files.add(folder + name);
        });
        show_progress(u"Sheet resistance", w.read);
        records.next();
    }
    settle_all(w);
    w.complete = true;
}

void pass_engine::handle(source_progress* source, walk& w, record_meta& meta,
                         const std::optional<record_fault>& fault,
                         const std::function<void()>& deliver) {
    // Counted before the skip check, so the P limit counts skipped records too.
    ++w.read;
    // Records that share an Id are all handled in the pass that meets the first of them.
    const bool met_in_this_walk = w.seen.contains(meta.id);
    w.seen.insert(meta.id);
    w.max_seen = std::max(w.max_seen, meta.id);
    pending_record record;
    record.source = source;
    // Only the first record of an Id in a new-records walk is checked against handled; later
    // records of that Id in the same walk are processed.
    if (source && w.mode == walk_mode::new_records && !met_in_this_walk &&
        source->handled.contains(meta.id)) {
        record.skipped = true; // delivered by an earlier pass that broke off
    } else {
        ++w.processed;
        // A field that did not convert fails the record where delivering it would.
        if (fault) {
            record.error = std::make_exception_ptr(*fault);
        } else {
            // The pointer targets the local record's files and is cleared before the record is
            // moved into the deque, so it never outlives it.
            in_flight_->files = &record.files;
            try {
                deliver();
            } catch (...) {
                record.error = std::current_exception();
            }
            in_flight_->files = nullptr;
        }
        if (w.count_lines && w.processed % 20 == 0)
            record.count_line = w.processed;
    }
    record.trim = w.trim_board && w.processed > 0 && w.processed % 2000 == 0;
    record.meta = meta;
    // A re-run hands every error to its caller, and a fault of the environment ends the
    // walk: both once the records before it are settled.
    const bool ends_walk = record.error && (!source || !is_record_fault(record.error));
    in_flight_->records.push_back(std::move(record));
    // settle_all rethrows the error once the records before it are settled, which ends the walk.
    if (ends_walk)
        settle_all(w);
    else
        settle_ready(w);
}

void pass_engine::settle_ready(walk& w) {
    auto& records = in_flight_->records;
    while (!records.empty()) {
        const pending_record& front = records.front();
        // Only the first file's outcome is checked. With more than records_in_flight records
        // pending, the front settles anyway and take delivers or waits for the rest.
        const bool ready = front.files.empty() || (records.size() > records_in_flight) ||
                           in_flight_->queue.ready(front.files.front().ticket);
        if (!ready)
            return;
        settle_front(w);
    }
}

void pass_engine::settle_all(walk& w) {
    while (!in_flight_->records.empty())
        settle_front(w);
}

void pass_engine::settle_front(walk& w) {
    pending_record record = std::move(in_flight_->records.front());
    in_flight_->records.pop_front();
    // The faults of its files came before anything raised after they were given away.
    std::exception_ptr error;
    for (const pending_file& file : record.files) {
        // Every ticket is taken even after an error, so the queue's taken_ stays in step with the
        // tickets of the following records.
        const spectrum_outcome outcome = in_flight_->queue.take(file.ticket);
        if (error)
            continue;
        if (outcome.error) {
            error = outcome.error;
        } else if (outcome.result == delivery::written) {
            written_files.add(file.full_name);
            observer_.spectrum_written(file.channel, file.full_name, file.wavelengths, file.values);
        } else {
            ++unwritten_[file.folder];
        }
    }
    // A record's own error counts only when none of its files failed.
    if (!error)
        error = record.error;
    const record_meta& meta = record.meta;
    if (record.skipped) {
        w.last_done = meta.id;
    } else if (!record.source) {
        w.in_progress = meta.id;
        if (error)
            std::rethrow_exception(error);
    } else {
        // in_progress is set before a possible rethrow, so finish on an ordered walk ends just
        // below this Id.
        w.in_progress = meta.id;
        try {
            if (error)
                std::rethrow_exception(error);
            delivered(*record.source, w, meta);
        } catch (const record_fault& fault) {
            // Only record faults are booked against the record; other errors leave this function
            // with last_done unchanged and end the walk.
            failed(*record.source, w, meta, fault);
        }
        w.last_done = meta.id;
        keep_stored(*record.source);
    }
    if (record.count_line > 0)
        board_.post(QString::number(record.count_line) + QStringLiteral(" records processed."));
    if (record.trim)
        board_.trim(board_lines_kept);
    w.in_progress.reset();
}

void pass_engine::delivered(source_progress& source, const walk& w, const record_meta& meta) {
    source.failures.erase(meta.id);
    source.delivered += 1;
    // Once per record: the UTC clock needs no look at the time zone.
    source.last_delivery = now_ ? now_() : QDateTime::currentDateTimeUtc();
    if (!meta.destination.isEmpty())
        source.last_file = meta.destination;
    if (w.mode == walk_mode::new_records) {
        // In a new-records walk the Id joins handled, so a later pass that rereads it skips it
        // until finish moves the index past it.
        source.handled.insert(meta.id);
        return;
    }
    if (source.retry.contains(meta.id)) {
        source.retry.erase(meta.id);
        source.set_aside.erase(meta.id);
        board_.post(QStringLiteral("Record %1 of %2 set aside before is delivered now.")
                        .arg(meta.id)
                        .arg(source.name));
        return;
    }
    // Neither a retried nor a new record, so a late one from a gap: its gap closes.
    source.remove_gap(meta.id);
    ++source.late_delivered;
    board_.post(QStringLiteral("Late record %1 delivered.").arg(meta.id));
}

void pass_engine::failed(source_progress& source, walk& w, const record_meta& meta,
                         const record_fault& fault) {
    const QString reason = QString::fromUtf8(fault.what());
    if (w.mode == walk_mode::late_records && source.retry.contains(meta.id)) {
        // Tried again on the operator's word: it stays set aside.
        source.retry.erase(meta.id);
        board_.post(QStringLiteral("Record %1 of %2 still cannot be delivered: %3")
                        .arg(meta.id)
                        .arg(source.name, reason));
        return;
    }
    // Each failure of an Id adds to its count, which delivered or set_aside clears.
    const int count = ++source.failures[meta.id];
    if (fault.hopeless() || count >= failures_before_set_aside) {
        set_aside(source, meta, reason);
        // A set-aside record is not read again: new walks mark it handled and late walks close its
        // gap.
        if (w.mode == walk_mode::new_records)
            source.handled.insert(meta.id);
        else
            source.remove_gap(meta.id);
        return;
    }
    if (w.mode == walk_mode::new_records)
        w.min_unhandled = std::min(w.min_unhandled.value_or(meta.id), meta.id);
}

void pass_engine::set_aside(source_progress& source, const record_meta& meta,
                            const QString& reason) {
    source.failures.erase(meta.id);
    source.set_aside.insert(meta.id);
    set_aside_record line;
    line.when = now();
    line.source = source.name;
    line.id = meta.id;
    line.load_id = meta.load_id;
    line.result_name = meta.result_name;
    line.destination = platform::native_path(meta.destination);
    line.reason = reason;
    const bool noted = append_set_aside_record(set_aside_file, line);
    board_.post(QStringLiteral("Record %1 of %2 (load %3, %4) set aside: %5")
                    .arg(meta.id)
                    .arg(source.name, meta.load_id, meta.result_name, reason));
    // The record stays set aside in source_progress even when its line could not be appended.
    if (!noted)
        board_.post_error(QStringLiteral("The list of records set aside %1 could not be written.")
                              .arg(platform::native_path(set_aside_file)));
}

void pass_engine::finish(source_progress& source, walk& w) {
    std::int64_t bound = source.index;
    if (w.complete) {
        // Worked example: index 100, a complete walk with max_seen 150 and min_unhandled 120 gives
        // bound 119; unseen Ids in 101..119 become gaps and the index moves to 119.
        bound = std::max(w.max_seen, source.index);
    } else if (w.ordered) {
        // Every record below the one being read has been read.
        if (w.next_unread)
            bound = *w.next_unread - 1;
        else if (w.in_progress)
            bound = *w.in_progress - 1;
        else if (w.last_done)
            bound = *w.last_done;
    }
    if (w.min_unhandled)
        bound = std::min(bound, *w.min_unhandled - 1);
    // The index never moves back. An unordered walk that broke off stays where it was.
    if (bound <= source.index)
        return;
    source.add_gaps(unseen_between(w.seen, source.index + 1, bound),
                    now().toMSecsSinceEpoch() + gap_lifetime_ms, gap_limit);
    source.index = bound;
    // Handled Ids at or below the new index are dropped, since the index already covers them.
    source.handled.erase_up_to(bound);
}

void pass_engine::ask_late_records(source_progress& source, record_source& database) {
    // Open gaps and Ids marked for retry are asked for together.
    id_ranges asked = source.all_gaps();
    for (const auto& [first, last] : source.retry.ranges())
        asked.insert(first, last);
    if (asked.empty())
        return;
    // What one query can ask for; the rest follows in later passes.
    id_ranges limited;
    int ranges = 0;
    for (const auto& [first, last] : asked.ranges()) {
        if (ranges++ >= ranges_per_query)
            break;
        limited.insert(first, last);
    }
    record_cursor& records = database.records_in(limited, ranges_per_query);
    walk w;
    w.mode = walk_mode::late_records;
    w.ordered = source.kind == source_kind::lumotrax_p;
    // Retried Ids are erased from retry after the walk, whether or not the query returned them.
    walk_records(&source, database, records, w);
    // Retried records the query returned have left the retry list already; those it did not
    // return are no longer in the database and stay set aside.
    for (const auto& [first, last] : limited.ranges())
        source.retry.erase(first, last);
}

void pass_engine::summary(const source_progress* source, const walk& w, std::int64_t index) {
    // A walk that processed nothing leaves the board untouched; a negative index leaves out the
    // index line.
    if (w.processed == 0)
        return;
    const bool sheet = source && source->kind == source_kind::sheet_resistance;
    board_.post(QString());
    board_.post(date_time_text());
    board_.post(QString::number(w.processed) +
                (sheet ? QStringLiteral(" Sheet resistance records processed.")
                       : QStringLiteral(" Lumotrax Q records processed.")));
    if (index >= 0)
        board_.post(QStringLiteral("Last processed index: ") + QString::number(index));
}

bool pass_engine::store(source_progress& source) {
    // The timer restarts even when the store fails, so keep_stored tries again only after another
    // interval.
    since_store_.restart();
    const bool stored = source.store(written_files);
    if (stored && index_files_failing_) {
        index_files_failing_ = false;
        board_.post(QStringLiteral("Index files working again."));
    } else if (!stored) {
        const bool first = !index_files_failing_;
        index_files_failing_ = true;
        board_.post_error(
            QStringLiteral("Index files: The processed-record index of %1 could not be written.")
                .arg(source.name),
            QStringLiteral("Index files"));
        // Only the first failure in a run of failures reaches the observer; each failure still
        // posts to the board.
        if (first)
            observer_.new_error_kind(
                QStringLiteral("The processed-record index files could not be written."));
    }
    return stored;
}

void pass_engine::keep_stored(source_progress& source) {
    // A crash in a long catch-up then writes again at most about a second of files.
    if (since_store_.elapsed() >= store_interval_ms)
        store(source);
}

void pass_engine::retry_set_aside(source_progress& source) {
    // Every set-aside range is put on the retry list, and the next late-record query asks for it;
    // set_aside keeps the Ids until they are delivered.
    for (const auto& [first, last] : source.set_aside.ranges())
        source.retry.insert(first, last);
}

void pass_engine::sweep_folders() {
    for (auto folder = folders_to_sweep_.begin(); folder != folders_to_sweep_.end();) {
        // Missing folders stay on the list for a later sweep; a folder is removed from the list
        // only once its temporary files are removed.
        if (!platform::folder_exists(*folder)) {
            ++folder; // not back yet
            continue;
        }
        remove_own_temp_files(*folder);
        folder = folders_to_sweep_.erase(folder);
    }
}

void pass_engine::post_unwritten_folders() {
    for (auto i = unwritten_.cbegin(); i != unwritten_.cend(); ++i)
        board_.post(QStringLiteral("%1 records not written: folder %2 does not exist")
                        .arg(i.value())
                        .arg(i.key()));
    // Counts are posted once per folder and then start again from zero.
    unwritten_.clear();
}

void pass_engine::show_progress(QStringView source, int records) {
    // Called for every record: the text is made only when it is shown.
    if (since_progress_.elapsed() < progress_interval_ms)
        return;
    since_progress_.restart();
    observer_.progress(source.toString() + QStringLiteral(": %1 records ...").arg(records));
}

destination pass_engine::channel(const QString& result_name) {
    // The marker is read for every file name: the product may change within a pass. The
    // folders it leads to are kept for the step, as the translation tables are.
    const QString current = marker_.read(site.kalix_path);
    // The cache is dropped when the product or the Kalix root changes, so no folder of another
    // product is reused.
    if (current != channels_product_ || site.kalix_path != channels_root_) {
        channels_.clear();
        channels_product_ = current;
        channels_root_ = site.kalix_path;
    }
    auto known = channels_.constFind(result_name);
    if (known == channels_.cend()) {
        known = channels_.insert(result_name, channel_destination(site, current, result_name));
        if (!known->folder.isEmpty())
            step_folders_.insert(known->folder);
    }
    // The product member follows the last channel looked up; the sheet-resistance folder is built
    // from it.
    product = known->product;
    observer_.product_read(known->product);
    return *known;
}

QString pass_engine::load_in_file_name(const QString& load_id) {
    const QString part = file_name_part(load_id);
    if (part != load_id && !renamed_loads_.contains(load_id)) {
        // The set is emptied when it grows past 10,000 loads, after which a renamed load may be
        // reported again.
        if (renamed_loads_.size() > 10000)
            renamed_loads_.clear();
        renamed_loads_.insert(load_id);
        board_.post(QStringLiteral("Load %1 holds characters a file name cannot hold; its files "
                                   "are named %2.")
                        .arg(load_id, part));
    }
    return part;
}

void pass_engine::write_xy(record_source& database, record_cursor& records, record_meta& meta,
                           const destination& where, const QString& full_name, bool trimmed) {
    // The destination is set before anything can fail, so a set-aside line names the file.
    meta.destination = full_name;
    const QString name = full_name.mid(full_name.lastIndexOf(platform::path_separator()) + 1);
    // No look at the folder beforehand: the create of the file tells a missing one. A name
    // too long is found by the delivery.
    if (where.folder.isEmpty()) {
        check_file_name(full_name);
        check_missing_folder(where);
        // When the checks above return, the file is counted as unwritten under the empty folder
        // key and no job is queued.
        ++unwritten_[where.folder];
        return;
    }
    pending_file file;
    file.wavelengths = database.wavelengths(records.text(QStringLiteral("ResultID")),
                                            records.text(QStringLiteral("Run_ID")));
    file.values = records.text(QStringLiteral("Values"));
    file.full_name = full_name;
    file.folder = where.folder;
    const QString channel = site.ovix_assignment
                                ? site.ovix_assignment->translation(meta.result_name, 1, QString())
                                : QString();
    // Without a channel translation the result name stands in as the plot channel.
    file.channel = channel.isEmpty() ? meta.result_name : channel;
    spectrum_job job;
    job.where = where;
    job.name = name;
    job.wavelengths = file.wavelengths;
    job.values = file.values;
    job.fields = trimmed ? xy_fields::trimmed : xy_fields::unchanged;
    // Must run inside handle's deliver call, where files points at the record being composed.
    file.ticket = in_flight_->queue.submit(std::move(job));
    in_flight_->files->push_back(std::move(file));
}
