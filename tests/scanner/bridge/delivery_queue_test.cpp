/*
 * Tests the delivery queue with jobs writing spectrum files below a scratch folder. Outcomes are
 * taken by ticket in submission order and classified as written, folder missing, a record fault or
 * an environment fault. The first test mixes folders to show that a record fault spares the jobs
 * behind it while an environment fault stops those not yet begun; the second writes one file forty
 * times to show the last job wins; the third cancels with outcomes still untaken.
 */
#include "scanner/bridge/delivery_queue.h"
#include "scanner/bridge/record_cursor.h"
#include "tests/support/scratch_fixture.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

class delivery_queue_test : public scratch_fixture {
protected:
    // All jobs share one payload, which the queue writes as tab-separated lines ending in CR LF,
    // as checked for a.xy.
    spectrum_job job(const QString& folder, const QString& name) const {
        spectrum_job j;
        j.where.folder = path(folder);
        j.where.root = path(QStringLiteral("kalix"));
        j.name = name;
        j.wavelengths = QStringLiteral("400;500");
        j.values = QStringLiteral("1;2");
        return j;
    }
    // An outcome without error is written or folder missing; an error is rethrown to tell a
    // record_fault from any other std::exception.
    static QString error_of(const spectrum_outcome& outcome) {
        try {
            if (outcome.error)
                std::rethrow_exception(outcome.error);
        } catch (const record_fault&) {
            return QStringLiteral("record");
        } catch (const std::exception&) {
            return QStringLiteral("environment");
        }
        return outcome.result == delivery::written ? QStringLiteral("written")
                                                   : QStringLiteral("folder missing");
    }
};

// Outcomes come in the order of the jobs; a record's fault leaves the jobs behind it alone,
// the folder's fault stops those not begun until the queue is cancelled.
TEST_F(delivery_queue_test, outcomes_in_order_and_nothing_begun_behind_a_failing_folder) {
    // A folder named b.xy stands where b.xy's file would go, which makes that job a record fault.
    QDir().mkpath(path(QStringLiteral("kalix/T/new/b.xy")));
    QDir().mkpath(path(QStringLiteral("kalix/RF/new")));
    delivery_queue queue;
    std::vector<std::pair<spectrum_job, QString>> jobs{
        {job(QStringLiteral("kalix/T/new"), QStringLiteral("a.xy")), QStringLiteral("written")},
        {job(QStringLiteral("kalix/T/new"), QStringLiteral("b.xy")), QStringLiteral("record")},
        {job(QStringLiteral("kalix/T/gone"), QStringLiteral("c.xy")),
         QStringLiteral("folder missing")},
        {job(QStringLiteral("kalix/RF/new"), QStringLiteral("d.xy")), QStringLiteral("written")},
        {[&] {
             // Neither this root nor its folder exists, and the outcome expected is an environment
             // fault, whereas kalix/T/gone under an existing root only reports its folder missing.
             spectrum_job away = job(QStringLiteral("elsewhere/T/new"), QStringLiteral("e.xy"));
             away.where.root = path(QStringLiteral("elsewhere"));
             return away;
         }(),
         QStringLiteral("environment")},
    };
    // At most one job can be under way beside the failing one; the rest are not begun.
    for (int i = 0; i < 10; ++i)
        jobs.emplace_back(job(QStringLiteral("kalix/RF/new"), QStringLiteral("f%1.xy").arg(i)),
                          i == 0 ? QString() : QStringLiteral("environment"));
    std::vector<std::uint64_t> tickets;
    for (const auto& [j, expected] : jobs)
        tickets.push_back(queue.submit(j));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const QString outcome = error_of(queue.take(tickets[i]));
        // f0 may be written or stopped, since one job can be under way beside the failing one; f1
        // to f9 must report the environment fault.
        if (jobs[i].second.isEmpty())
            EXPECT_TRUE(outcome == u"written" || outcome == u"environment") << i;
        else
            EXPECT_EQ(outcome, jobs[i].second) << i;
    }
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("kalix/RF/new/d.xy"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("kalix/RF/new/f1.xy"))));
    EXPECT_EQ(read_file(path(QStringLiteral("kalix/T/new/a.xy"))),
              QByteArray("400\t1\r\n500\t2\r\n"));

    // After a cancel the queue works again, tickets from the start.
    queue.cancel();
    const std::uint64_t again =
        queue.submit(job(QStringLiteral("kalix/RF/new"), QStringLiteral("g.xy")));
    // Ticket numbering restarts at 0 after a cancel.
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(error_of(queue.take(again)), QStringLiteral("written"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("kalix/RF/new/g.xy"))));
}

// The caller hands files over too while it waits, but two jobs for one file keep their
// order: the last one given is the file that stays.
TEST_F(delivery_queue_test, the_last_job_for_a_file_is_the_file_that_stays) {
    QDir().mkpath(path(QStringLiteral("kalix/T/new")));
    for (int round = 0; round < 20; ++round) {
        delivery_queue queue;
        std::vector<std::uint64_t> tickets;
        for (int i = 0; i < 40; ++i) {
            spectrum_job j = job(QStringLiteral("kalix/T/new"), QStringLiteral("same.xy"));
            // Each job carries a distinct value, so the surviving file shows which job wrote last;
            // twenty rounds give the order of the writers many chances to differ.
            j.values = QString::number(i);
            j.wavelengths = QStringLiteral("400");
            tickets.push_back(queue.submit(j));
        }
        for (const std::uint64_t ticket : tickets)
            EXPECT_EQ(error_of(queue.take(ticket)), QStringLiteral("written"));
        EXPECT_EQ(read_file(path(QStringLiteral("kalix/T/new/same.xy"))), QByteArray("400\t39\r\n"))
            << round;
    }
    // No temporary file is left beside same.xy after all rounds.
    EXPECT_EQ(QDir(path(QStringLiteral("kalix/T/new"))).entryList(QDir::Files),
              QStringList{QStringLiteral("same.xy")});
}

TEST_F(delivery_queue_test, a_cancel_leaves_nothing_to_take_and_outcomes_are_taken_in_order) {
    QDir().mkpath(path(QStringLiteral("kalix/T/new")));
    delivery_queue queue;
    for (int i = 0; i < 50; ++i)
        queue.submit(job(QStringLiteral("kalix/T/new"), QStringLiteral("%1.xy").arg(i)));
    // Taking ticket 1 before ticket 0 throws, because outcomes must be taken in ticket order.
    EXPECT_THROW(queue.take(1), std::logic_error);
    queue.cancel();
    // After a cancel not even the first ticket can be taken.
    EXPECT_THROW(queue.take(0), std::logic_error);
    // No temporary file is left by a cancel.
    for (const QString& name : QDir(path(QStringLiteral("kalix/T/new"))).entryList(QDir::Files))
        EXPECT_TRUE(name.endsWith(QStringLiteral(".xy"))) << name.toStdString();
}

} // namespace
