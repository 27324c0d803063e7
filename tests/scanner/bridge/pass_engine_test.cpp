/*
 * Runs pass_engine against an in-memory record source and a scratch installation tree, and checks
 * which files each pass writes and how the source's progress (index, handled, set_aside, gaps,
 * health) and the message board follow. The fixture builds the tree, the channel and nickname
 * tables and one clock that both the board and the engine read. Each test fills a memory_source,
 * makes a source_progress, calls run_step one or more times and inspects the channel folders.
 * take_files empties a folder after each look, so the next look shows only what later passes
 * wrote. Faults are made by putting a folder where a record's file goes, giving a record an
 * overlong name, renaming the tree, or hooking on_wavelengths so it fires partway through a pass.
 */
#include "scanner/bridge/pass_engine.h"
#include "scanner/bridge/set_aside_file.h"
#include "scanner/bridge/source_progress.h"
#include "shared/basics/sprachen.h"
#include "shared/message_board/message_board.h"
#include "tests/scanner/bridge/memory_source.h"
#include "tests/support/scratch_fixture.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

// Keeps every text given to new_error_kind, so a test can count how many error kinds were
// reported; the environment test expects one per kind, not one per pass.
class error_boxes final : public pass_observer {
public:
    QStringList shown;
    void new_error_kind(const QString& text) override { shown << text; }
};

// The engine on a KALIX installation in the scratch directory, with product DemoCoating,
// channels T, RF and RC, and a clock the test moves.
class pass_engine_test : public scratch_fixture {
protected:
    // Board and engine both read the time through a lambda that returns clock_, so moving clock_
    // moves both. The members are declared so that clock_ and boxes_ are constructed before board_
    // and engine_, which take them.
    pass_engine_test()
        : board_(QString(), [this] { return clock_; }),
          engine_(board_, boxes_, [this] { return clock_; }) {
        // folder() appends "database/..." to kalix_ with no separator, and other tests address the
        // same tree as path("kalix/database/..."), so the returned path ends in a separator.
        kalix_ = make_kalix_installation(
            QStringLiteral("kalix"), QStringLiteral("DemoCoating"),
            {QStringLiteral("T"), QStringLiteral("RF"), QStringLiteral("RC")});
        // Sheet-resistance records are looked for in this folder rather than a channel folder, so
        // it is made up front.
        QDir().mkpath(results_folder());
        // Each row maps a display name to its channel folder (ovix_) and to its nickname
        // (nicknames_); the sheet-resistance row goes to RC but has the nickname R_sq.
        for (auto [name, channel, nickname] : {std::tuple{"Transmission", "T", "T"},
                                               {"Reflection Film", "RF", "RF"},
                                               {"Sheet Resistance", "RC", "R_sq"}}) {
            add_word(ovix_, name, channel);
            add_word(nicknames_, name, nickname);
        }
        // The site holds pointers to the fixture's tables, which are declared before engine_ and
        // so outlive it.
        engine_.site.kalix_path = kalix_;
        engine_.site.ovix_assignment = &ovix_;
        engine_.site.spectrum_nickname = &nicknames_;
        engine_.product = QStringLiteral("DemoCoating");
        QDir().mkpath(path(QStringLiteral("logs")));
        // Set-aside records are appended to this CSV; set_aside_text reads it back whole.
        engine_.set_aside_file = path(QStringLiteral("logs/records_not_delivered.csv"));
    }

    // anzahl_vokabeln_plus adds a row, and the new row, taken as the last of meine_liste, gets the
    // name in column 0 and the mapped text in column 1.
    static void add_word(sprachen& table, const char* name, const char* mapped) {
        table.anzahl_vokabeln_plus();
        table.meine_liste.back()[0] = QString::fromUtf8(name);
        table.meine_liste.back()[1] = QString::fromUtf8(mapped);
    }

    // Every call makes a fresh progress object over the same two ini files, so one made after
    // another has stored can load() what the first left; the restart test relies on this. Every
    // source gets the same name, so board texts carry that name whatever the kind.
    std::unique_ptr<source_progress> progress(source_kind kind) const {
        return std::make_unique<source_progress>(QStringLiteral("Lumotrax Q"), kind,
                                                 path(QStringLiteral("program/index.ini")),
                                                 path(QStringLiteral("program/handled.ini")));
    }

    // For example, "T" gives kalix_ followed by
    // "database/products/DemoCoating/measurements/T/new".
    QString folder(const char* channel) const {
        return kalix_ + QStringLiteral("database/products/DemoCoating/measurements/") +
               QLatin1String(channel) + QStringLiteral("/new");
    }
    QString results_folder() const {
        return kalix_ + QStringLiteral("database/products/DemoCoating/measurements/new_results");
    }
    // Lists folders as well as files, so a folder left in a record's place still shows up.
    QStringList files(const QString& where) const {
        return QDir(where).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Takes every file out of the folder, as KALIX does; returns what was there.
    QStringList take_files(const QString& where) const {
        const QStringList names = QDir(where).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            QFile::remove(where + u'/' + name);
        return names;
    }
    // The position is the point times ten, so q_name(3) ends in "___30___0___0.xy", matching what
    // add_q gives record 3.
    static QString q_name(int point) {
        return QStringLiteral("L1___T___%1___0___0.xy").arg(point * 10);
    }
    QString set_aside_text() const { return QString::fromUtf8(read_file(engine_.set_aside_file)); }
    bool board_has(const QString& text) const {
        for (const QString& line : board_.lines())
            if (line.contains(text))
                return true;
        return false;
    }

    // Q records 1..n of load L1, one measurement point each, 10 mm apart.
    void add_q(memory_source& db, int first, int last) {
        // Record id gets point id and position id * 10.0, so its file is q_name(id).
        for (int id = first; id <= last; ++id)
            db.add(id, QStringLiteral("L1"), id, id * 10.0);
    }

    // Fixed start time; the set-aside test expects this time unchanged in the CSV stamp because no
    // test there moves the clock.
    QDateTime clock_{QDate(2026, 12, 11), QTime(8, 0)};
    QString kalix_;
    sprachen ovix_;
    sprachen nicknames_;
    board::message_board board_;
    error_boxes boxes_;
    pass_engine engine_;
};

// A folder blocks record 3, so the first pass writes 1, 2, 4 and 5, but index stops at 2. Records
// 4 and 5 are kept apart from the index, and the second pass delivers only 3, moves index to 5 and
// empties handled.
TEST_F(pass_engine_test, a_record_failing_once_is_delivered_at_the_next_pass_and_no_other_again) {
    memory_source db(source_kind::lumotrax_q);
    add_q(db, 1, 5);
    auto q = progress(source_kind::lumotrax_q);
    // A folder in the place of record 3's file.
    QDir().mkpath(folder("T") + u'/' + q_name(3));
    engine_.run_step(*q, db);
    EXPECT_EQ(take_files(folder("T")), (QStringList{q_name(1), q_name(2), q_name(4), q_name(5)}));
    // Index stays below the failed record; later delivered records must be held elsewhere, since
    // the next pass does not write them again.
    EXPECT_EQ(q->index, 2);

    QDir().rmdir(folder("T") + u'/' + q_name(3));
    engine_.run_step(*q, db);
    EXPECT_EQ(take_files(folder("T")), QStringList{q_name(3)});
    EXPECT_EQ(q->index, 5);
    EXPECT_TRUE(q->handled.empty());
    EXPECT_TRUE(q->set_aside.empty());

    engine_.run_step(*q, db);
    EXPECT_TRUE(files(folder("T")).isEmpty());
}

// Record 2 fails on every pass: index stays at 1 for two passes, and on the third the record is
// set aside and index jumps past it to 4.
TEST_F(pass_engine_test, a_record_that_always_fails_is_set_aside_after_three_passes) {
    memory_source db(source_kind::lumotrax_q);
    add_q(db, 1, 4);
    auto q = progress(source_kind::lumotrax_q);
    QDir().mkpath(folder("T") + u'/' + q_name(2));
    QStringList delivered;
    for (int pass = 1; pass <= 3; ++pass) {
        engine_.run_step(*q, db);
        delivered += take_files(folder("T"));
        EXPECT_EQ(q->index, pass < 3 ? 1 : 4) << "pass " << pass;
    }
    EXPECT_EQ(delivered, (QStringList{q_name(1), q_name(3), q_name(4)}));
    EXPECT_TRUE(q->set_aside.contains(2));
    EXPECT_TRUE(
        board_has(QStringLiteral("Record 2 of Lumotrax Q (load L1, Transmission) set aside")));
    // The CSV uses CRLF line ends and holds the header plus exactly one row for the set-aside
    // record.
    const QStringList lines = set_aside_text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], set_aside_header());
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("2026-12-11 08:00:00,Lumotrax Q,2,L1,Transmission,")))
        << lines[1].toStdString();
    // Nothing more happens to it, and the pass asks for nothing below the index.
    engine_.run_step(*q, db);
    // Only the blocking folder is there; no file was written for record 2.
    EXPECT_TRUE(files(folder("T")) == QStringList{q_name(2)});
    // Still two newlines: the extra pass appended no second row.
    EXPECT_EQ(set_aside_text().count(u'\n'), 2);
}

// Every source sets a record aside at once when its name cannot exist, and delivers the
// others once.
TEST_F(pass_engine_test, a_name_the_file_system_cannot_hold_is_set_aside_at_once) {
    // 300 characters in the load alone puts the file name past the 255-character limit of common
    // file systems, so no retry could succeed.
    const QString long_load(300, u'x');
    for (source_kind kind :
         {source_kind::lumotrax_q, source_kind::lumotrax_p, source_kind::sheet_resistance}) {
        SCOPED_TRACE(static_cast<int>(kind));
        memory_source db(kind);
        db.add(1, QStringLiteral("L1"), 1, 100, 100);
        db.add(2, long_load, 2, 200, 100);
        db.add(3, QStringLiteral("L1"), 3, 300, 100);
        auto source = progress(kind);
        engine_.run_step(*source, db);
        // Sheet-resistance files go to the results folder, the other kinds to channel T.
        const QString where =
            kind == source_kind::sheet_resistance ? results_folder() : folder("T");
        EXPECT_EQ(take_files(where).size(), 2);
        EXPECT_EQ(source->index, 3);
        EXPECT_TRUE(source->set_aside.contains(2));
        EXPECT_TRUE(set_aside_text().contains(QStringLiteral(",2,") + long_load + u','));
        // Each kind starts with no set-aside file.
        QFile::remove(engine_.set_aside_file);
    }
}

// Record 2 is blocked by a folder for three passes; record 3 has a 300-character load id and is
// set aside at once. retry_set_aside then hands both back for one pass: 2 is delivered and 3 stays
// set aside.
TEST_F(pass_engine_test, records_set_aside_are_tried_again_on_the_operators_word) {
    memory_source db(source_kind::lumotrax_q);
    add_q(db, 1, 3);
    db.row(3).fields[QStringLiteral("loadid")] = QString(300, u'y');
    auto q = progress(source_kind::lumotrax_q);
    QDir().mkpath(folder("T") + u'/' + q_name(2));
    for (int pass = 0; pass < 3; ++pass)
        engine_.run_step(*q, db);
    // Consecutive ids are listed as one range, so ids 2 and 3 show as "2-3".
    ASSERT_EQ(q->set_aside.lines(), QStringList{QStringLiteral("2-3")});
    QDir().rmdir(folder("T") + u'/' + q_name(2));
    // Drops record 1's file, written in the first pass, so the retry's output is seen alone.
    take_files(folder("T"));

    engine_.retry_set_aside(*q);
    engine_.run_step(*q, db);
    EXPECT_EQ(take_files(folder("T")), QStringList{q_name(2)});
    EXPECT_EQ(q->set_aside.lines(), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(
        board_has(QStringLiteral("Record 2 of Lumotrax Q set aside before is delivered now.")));
    EXPECT_TRUE(board_has(QStringLiteral("Record 3 of Lumotrax Q still cannot be delivered")));
    // The list of the file keeps both.
    EXPECT_EQ(set_aside_text().count(u'\n'), 3);
    // A retry is one pass: the next asks for nothing.
    const int asked = db.restricted_queries;
    engine_.run_step(*q, db);
    EXPECT_EQ(db.restricted_queries, asked);
}

// Ids 1, 2 and 4 arrive first, so index reaches 4 with 3 kept as a gap. When record 3 appears five
// seconds later, the next pass fetches it through the gap, delivers it and counts it in
// late_delivered.
TEST_F(pass_engine_test, a_record_committed_late_is_delivered_once) {
    memory_source db(source_kind::lumotrax_q);
    db.add(1, QStringLiteral("L1"), 1, 10);
    db.add(2, QStringLiteral("L1"), 2, 20);
    db.add(4, QStringLiteral("L1"), 4, 40);
    auto q = progress(source_kind::lumotrax_q);
    engine_.run_step(*q, db);
    EXPECT_EQ(q->index, 4);
    EXPECT_EQ(q->all_gaps().lines(), QStringList{QStringLiteral("3")});
    take_files(folder("T"));

    // Five seconds is well inside the fifteen minutes after which the next test shows a gap
    // dropped.
    clock_ = clock_.addSecs(5);
    db.add(3, QStringLiteral("L1"), 3, 30);
    engine_.run_step(*q, db);
    EXPECT_EQ(take_files(folder("T")), QStringList{q_name(3)});
    EXPECT_TRUE(board_has(QStringLiteral("Late record 3 delivered.")));
    EXPECT_EQ(q->late_delivered, 1);

    // No gap left, no further question.
    const int asked = db.restricted_queries;
    engine_.run_step(*q, db);
    EXPECT_EQ(db.restricted_queries, asked);
    EXPECT_TRUE(files(folder("T")).isEmpty());
}

// Each pass with the gap open asks one restricted query, so after two passes the count is 2. After
// 14 minutes plus 61 seconds the gap is more than fifteen minutes old and is dropped without being
// asked for, so two more passes leave the count at 2.
TEST_F(pass_engine_test, a_gap_never_filled_is_forgotten_after_fifteen_minutes) {
    memory_source db(source_kind::lumotrax_q);
    db.add(1, QStringLiteral("L1"), 1);
    db.add(3, QStringLiteral("L1"), 3);
    auto q = progress(source_kind::lumotrax_q);
    engine_.run_step(*q, db);
    clock_ = clock_.addSecs(14 * 60);
    engine_.run_step(*q, db);
    EXPECT_EQ(db.restricted_queries, 2);
    clock_ = clock_.addSecs(61);
    engine_.run_step(*q, db);
    engine_.run_step(*q, db);
    EXPECT_EQ(db.restricted_queries, 2);
    EXPECT_TRUE(q->all_gaps().empty());
}

// A server that restarts jumps its identity by a thousand: the Ids between are asked for
// in one range, one question a pass.
TEST_F(pass_engine_test, an_identity_jump_costs_one_question_a_pass) {
    // Ids 1, 2, 1003 and 1004 leave the gap 3 to 1002. Each pass makes one record query and one
    // restricted query covering the whole range, never one query per id.
    memory_source db(source_kind::lumotrax_p);
    for (int id : {1, 2, 1003, 1004})
        db.add(id, QStringLiteral("L1"), id, id * 20.0);
    auto p = progress(source_kind::lumotrax_p);
    for (int pass = 1; pass <= 3; ++pass) {
        engine_.run_step(*p, db);
        EXPECT_EQ(db.record_queries, pass);
        EXPECT_EQ(db.restricted_queries, pass);
    }
    EXPECT_EQ(db.last_restriction.lines(), QStringList{QStringLiteral("3-1002")});
    EXPECT_EQ(p->index, 1004);
}

// Records 1 to 100 get ids 1 to 100 and records 101 to 250 get ids 100 to 249, so id 100 is used
// twice. The first pass reads through id 100, both records included, for 101 files. The second
// reads ids 101 to 200, for 100 files, and the third reads 201 to 249, for 49 files, ending at
// index 249. Each record has its own load, so no two names clash.
TEST_F(pass_engine_test, p_records_come_a_hundred_a_pass_and_equal_ids_stay_together) {
    memory_source db(source_kind::lumotrax_p);
    for (int n = 1; n <= 250; ++n)
        db.add(n <= 100 ? n : n - 1, QStringLiteral("L%1").arg(n), 1, 20.0 * n);
    auto p = progress(source_kind::lumotrax_p);
    engine_.run_step(*p, db);
    // Records 100 and 101 share Id 100: both are read in the first pass.
    EXPECT_EQ(take_files(folder("T")).size(), 101);
    EXPECT_EQ(p->index, 100);
    engine_.run_step(*p, db);
    EXPECT_EQ(take_files(folder("T")).size(), 100);
    engine_.run_step(*p, db);
    EXPECT_EQ(take_files(folder("T")).size(), 49);
    EXPECT_EQ(p->index, 249);
    // Ids run without a hole, so no gap is ever asked for.
    EXPECT_EQ(db.restricted_queries, 0);
}

// Faults of the environment are waited out: nothing is counted handled, nothing set aside,
// one board line counts the passes, and the records come once it is back.
TEST_F(pass_engine_test, environment_faults_are_waited_out) {
    // make breaks the environment before the passes, and mend restores it before the final pass.
    struct fault {
        const char* what;
        std::function<void(pass_engine_test&, memory_source&)> make;
        std::function<void(pass_engine_test&, memory_source&)> mend;
    };
    const QString tree = path(QStringLiteral("kalix"));
    const QString away = path(QStringLiteral("kalix_away"));
    const QString marker = path(QStringLiteral("kalix/database/current_product/DemoCoating"));
    // The three faults: the tree renamed away, the product marker removed, and the database
    // reported down.
    const std::vector<fault> faults{
        {"tree renamed away", [&](auto&, auto&) { QDir().rename(tree, away); },
         [&](auto&, auto&) { QDir().rename(away, tree); }},
        {"product marker missing",
         [&](auto&, auto&) {
             QFile::remove(marker);
             engine_.product.clear(); // as the window composes it for the pass
         },
         [&](auto&, auto&) {
             // Recreates the marker file under the scratch folder at the path the fixture's tree
             // uses.
             write_file(QStringLiteral("kalix/database/current_product/DemoCoating"));
             engine_.product = QStringLiteral("DemoCoating");
         }},
        {"database down", [](auto&, memory_source& db) { db.down = true; },
         [](auto&, memory_source& db) { db.down = false; }},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Each fault is tried for a Q source and for a sheet-resistance source.
        for (source_kind kind : {source_kind::lumotrax_q, source_kind::sheet_resistance}) {
            memory_source db(kind);
            add_q(db, 1, 3);
            auto source = progress(kind);
            // boxes_ keeps its texts across every round, so the count is taken relative to where
            // this round starts.
            const qsizetype boxes_before = boxes_.shown.size();
            f.make(*this, db);
            for (int pass = 0; pass < 4; ++pass)
                engine_.run_step(*source, db);
            EXPECT_EQ(source->index, 0);
            EXPECT_TRUE(source->handled.empty());
            EXPECT_TRUE(source->set_aside.empty());
            EXPECT_TRUE(source->health.failing());
            // One box for the kind of error, not one a pass.
            EXPECT_EQ(boxes_.shown.size(), boxes_before + 1);
            // Four failing passes give one board line followed by a note that it repeated three
            // times.
            EXPECT_TRUE(board_.lines().last().endsWith(QStringLiteral("(repeated 3 times)")))
                << board_.lines().last().toStdString();
            f.mend(*this, db);
            engine_.run_step(*source, db);
            const QString where =
                kind == source_kind::sheet_resistance ? results_folder() : folder("T");
            EXPECT_EQ(take_files(where).size(), 3);
            EXPECT_EQ(source->index, 3);
            EXPECT_TRUE(board_has(QStringLiteral("Lumotrax Q working again.")));
            // The board is cleared so the next round's last-line and "working again" checks see
            // only its own lines.
            board_.clear();
        }
    }
}

// The product marker is renamed from DemoCoating to Other while record 1 is being read. Record 1
// lands under DemoCoating, records 2 and 3 under Other, and the engine ends with product Other.
TEST_F(pass_engine_test, a_product_switched_between_two_records_of_a_pass_takes_the_next_one) {
    const QString markers = path(QStringLiteral("kalix/database/current_product"));
    const QString other = kalix_ + QStringLiteral("database/products/Other/measurements/T/new");
    QDir().mkpath(other);
    // The marker folder settled long ago (its listing may be kept) or changed a moment ago.
    for (const bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "settled" : "fresh");
        take_files(folder("T"));
        take_files(other);
        // Undoes the previous round's rename, so each round starts on DemoCoating with a freshly
        // written marker folder; the settled round then sets the folder's time an hour back.
        QDir(markers).removeRecursively();
        write_file(QStringLiteral("kalix/database/current_product/DemoCoating"));
#ifndef Q_OS_WIN
        // (Windows lists the marker folder for every name: nothing to settle.)
        if (settled)
            std::filesystem::last_write_time(std::filesystem::path(markers.toStdU16String()),
                                             std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::hours(1));
#endif
        memory_source db(source_kind::lumotrax_q);
        add_q(db, 1, 3);
        // The hook runs while the result of record 1 is read, so the switch falls after record 1
        // and before record 2.
        db.on_wavelengths = [&](const QString& result_id) {
            if (result_id == QLatin1String("{R-1}")) {
                // A fatal assertion inside the lambda returns only from the lambda; the test goes
                // on and fails through the later checks.
                ASSERT_TRUE(QFile::rename(markers + QStringLiteral("/DemoCoating"),
                                          markers + QStringLiteral("/Other")));
            }
        };
        auto q = progress(source_kind::lumotrax_q);
        engine_.run_step(*q, db);
        EXPECT_EQ(files(folder("T")), QStringList{q_name(1)});
        EXPECT_EQ(files(other), (QStringList{q_name(2), q_name(3)}));
        EXPECT_EQ(engine_.product, QStringLiteral("Other"));
    }
}

// A database lost midway, or a program killed midway: what was delivered is not written
// again, also after a restart from the stored files.
TEST_F(pass_engine_test, records_delivered_before_a_break_are_not_written_again) {
    // The hook throws while record 4 is read, so the pass ends after records 1 to 3. Those are
    // stored as handled while index stays 0. A restarted progress loads them and delivers only 4
    // to 6, after which index reaches 6 and handled is empty.
    memory_source db(source_kind::lumotrax_q);
    add_q(db, 1, 6);
    db.on_wavelengths = [](const QString& result_id) {
        if (result_id == QLatin1String("{R-4}"))
            throw std::runtime_error("The connection was lost.");
    };
    auto q = progress(source_kind::lumotrax_q);
    engine_.run_step(*q, db);
    EXPECT_EQ(take_files(folder("T")), (QStringList{q_name(1), q_name(2), q_name(3)}));
    EXPECT_EQ(q->index, 0);

    // A new run reads what the first stored.
    auto restarted = progress(source_kind::lumotrax_q);
    restarted->load();
    EXPECT_EQ(restarted->handled.lines(), QStringList{QStringLiteral("1-3")});
    db.on_wavelengths = nullptr;
    engine_.run_step(*restarted, db);
    EXPECT_EQ(take_files(folder("T")), (QStringList{q_name(4), q_name(5), q_name(6)}));
    EXPECT_EQ(restarted->index, 6);
    EXPECT_TRUE(restarted->handled.empty());
}

// Record 2's result name has no row in the channel table, so there is no folder for it. It still
// counts as handled, leaving health fine, and post_unwritten_folders reports the count on the
// board.
TEST_F(pass_engine_test, a_channel_the_product_lacks_counts_as_handled) {
    memory_source db(source_kind::lumotrax_q);
    add_q(db, 1, 2);
    db.row(2).fields[QStringLiteral("resultname")] = QStringLiteral("Unknown");
    auto q = progress(source_kind::lumotrax_q);
    engine_.run_step(*q, db);
    engine_.post_unwritten_folders();
    EXPECT_EQ(take_files(folder("T")), QStringList{q_name(1)});
    EXPECT_EQ(q->index, 2);
    EXPECT_FALSE(q->health.failing());
    EXPECT_TRUE(board_has(QStringLiteral("1 records not written: folder")));
}

// Fields that do not convert are the record's fault: the others of the pass get through.
TEST_F(pass_engine_test, records_with_fields_that_do_not_convert_are_set_aside) {
    // Values that cannot convert: a word for an index, NaN for a position, and a comma decimal.
    const std::vector<std::pair<const char*, const char*>> bad{
        {"measpointindex", "seven"},
        {"longitudinalpositionrelativemm", "NaN"},
        {"lateralpositionrelativemm", "12,5"},
    };
    for (source_kind kind :
         {source_kind::lumotrax_q, source_kind::lumotrax_p, source_kind::sheet_resistance}) {
        for (const auto& [column, value] : bad) {
            SCOPED_TRACE(std::string(column) + " " + std::to_string(static_cast<int>(kind)));
            if (kind == source_kind::lumotrax_p && QLatin1String(column) == "measpointindex")
                continue; // P names files by the record's own position alone
            memory_source db(kind);
            add_q(db, 1, 3);
            db.row(2).fields[QString::fromLatin1(column)] = QString::fromLatin1(value);
            auto source = progress(kind);
            // Three passes are enough whether the record is set aside at once or after repeated
            // failure.
            for (int pass = 0; pass < 3; ++pass)
                engine_.run_step(*source, db);
            const QString where =
                kind == source_kind::sheet_resistance ? results_folder() : folder("T");
            EXPECT_EQ(take_files(where).size(), 2);
            EXPECT_EQ(source->index, 3);
            EXPECT_EQ(source->set_aside.lines(), QStringList{QStringLiteral("2")});
        }
    }
}

} // namespace

// Files are handed over while the next records are read: a fault far into a long walk,
// with many records read ahead of their files, still counts no record whose file is not
// there, and the next pass delivers the rest, each file once. A temporary file whose rename
// failed because the tree went away is removed once the tree is back.
TEST_F(pass_engine_test, a_fault_in_a_long_walk_counts_only_records_whose_files_are_there) {
    // Two runs over 300 records: one fault is in the environment (the tree renamed at record 150),
    // the other belongs to one record (a folder where record 100's file goes).
    const QString tree = path(QStringLiteral("kalix"));
    const QString away = path(QStringLiteral("kalix_away"));
    struct fault {
        const char* what;
        std::function<void(memory_source&)> make;
        std::function<void()> mend;
        // Whether health should report failing after the first pass.
        bool environment;
    };
    const std::vector<fault> faults{
        {"tree renamed away at record 150",
         [&](memory_source& db) {
             db.on_wavelengths = [&](const QString& result_id) {
                 if (result_id == QLatin1String("{R-150}"))
                     QDir().rename(tree, away);
             };
         },
         [&] { QDir().rename(away, tree); }, true},
        {"a folder in the place of record 100's file",
         [&](memory_source&) { QDir().mkpath(folder("T") + u'/' + q_name(100)); },
         [&] { QDir().rmdir(folder("T") + u'/' + q_name(100)); }, false},
    };
    constexpr int records = 300;
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        take_files(folder("T"));
        memory_source db(source_kind::lumotrax_q);
        add_q(db, 1, records);
        auto q = progress(source_kind::lumotrax_q);
        f.make(db);
        engine_.run_step(*q, db);
        // The tree is put back before the check, since written files are looked for at their usual
        // path.
        f.mend();
        // Cleared so the second pass runs without the fault.
        db.on_wavelengths = nullptr;
        for (int id = 1; id <= records; ++id) {
            // A record counts as delivered when it is at or below index or in handled; each such
            // record must have its file.
            const bool counted = id <= q->index || q->handled.contains(id);
            EXPECT_TRUE(!counted || QFile::exists(folder("T") + u'/' + q_name(id))) << id;
        }
        EXPECT_EQ(q->health.failing(), f.environment);
        if (!f.environment) {
            EXPECT_EQ(q->index, 99);
            // All but record 100; mend has removed the blocking folder, so the 299 entries are
            // files.
            EXPECT_EQ(files(folder("T")).size(), records - 1);
        }

        engine_.run_step(*q, db);
        EXPECT_EQ(q->index, records);
        EXPECT_TRUE(q->handled.empty());
        EXPECT_TRUE(q->set_aside.empty());
        const QStringList there = files(folder("T"));
        EXPECT_EQ(there.size(), records);
        // Every entry ends in ".xy", so no temporary file is left behind.
        for (const QString& name : there)
            EXPECT_TRUE(name.endsWith(QStringLiteral(".xy"))) << name.toStdString();
    }
}
