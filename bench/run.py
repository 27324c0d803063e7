#!/usr/bin/env python3
"""Runs the benchmark workloads and their baselines on generated data and prints one table.

  run.py --build BUILD [--quick] [--readme bench/README.md]

Every workload runs on data generated afresh in a temporary folder (on /dev/shm where it
exists), every run's output is checked (file count, a sample compared byte for byte), and
every baseline runs in the same invocation on the same data, so a busy machine slows both
sides alike. --quick uses small sizes and only checks that the workloads work: no goals.
"""
import argparse
import datetime
import filecmp
import os
import platform
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHANNELS = {"Transmission": ("T", "T"), "Reflection Film": ("RF", "RF"),
            "Reflection Glass": ("RC", "RG")}
PRODUCT = "DemoCoating"


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


def run(cmd, **kw):
    cmd = [str(c) for c in cmd]
    result = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (" ".join(map(str, cmd)), result.returncode,
                                                 result.stdout[-2000:], result.stderr[-4000:]))
    return result.stdout


def figures(text):
    """The key=value lines of kalix_bench."""
    out = {}
    for line in text.splitlines():
        key, sep, value = line.partition("=")
        if sep:
            out[key] = float(value)
    return out


def timed(cmd, **kw):
    start = time.perf_counter()
    run(cmd, **kw)
    return time.perf_counter() - start


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode()


def files_below(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = path
    return found


def compare_sample(ours, theirs, what, every):
    """Same relative names; every `every`-th file (and the last) byte for byte."""
    check(len(ours) > 0, "%s: no files written" % what)
    check(sorted(ours) == sorted(theirs),
          "%s: %d files against %d, e.g. %s" % (what, len(ours), len(theirs),
                                               sorted(set(ours) ^ set(theirs))[:3]))
    names = sorted(ours)
    for name in names[::every] + names[-1:]:
        check(filecmp.cmp(ours[name], theirs[name], shallow=False),
              "%s: %s differs" % (what, name))


class Bench:
    def __init__(self, build, quick, work):
        self.build = build
        self.quick = quick
        self.work = work
        self.driver = os.path.join(build, "bench", "kalix_bench")
        self.rows = []
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    def drive(self, *args):
        return figures(run([self.driver] + [str(a) for a in args], env=self.env))

    def row(self, workload, ours, baseline, ratio, goal, met):
        self.rows.append((workload, ours, baseline, ratio, goal,
                          "-" if self.quick or met is None else ("yes" if met else "NO")))

    # ---- sites ---------------------------------------------------------------------------

    def site(self, name, q_db="", p_db=""):
        site = os.path.join(self.work, name)
        run([os.path.join(ROOT, "tools", "make-demo-site"), site])
        run([os.path.join(self.build, "tools", "make_demo_translation_tables"),
             os.path.join(site, "program")])
        q = "Provider=SQLite;Data Source=" + q_db if q_db else ""
        p = "Provider=SQLite;Data Source=" + p_db if p_db else ""
        with open(os.path.join(site, "kalix", "lumotrax_sql_spectrum_scanner.ini"), "wb") as f:
            f.write(crlf("Lumotrax Q connection string", q, "Lumotrax P connection string", p,
                         "Sheetresistance connection string", q))
        return site

    def q_site(self, name, loads, points):
        db = os.path.join(self.work, name + "_q.db")
        p_db = os.path.join(self.work, name + "_p.db")
        run([self.driver, "make-q-db", db, loads, points], env=self.env)
        run([self.driver, "make-q-db", p_db, 0, 1], env=self.env)
        return self.site(name, db, p_db), db

    def channels_root(self, site):
        # The baselines write below the same folders, so that their paths are as long as the
        # scanner's: every open and rename walks them.
        return os.path.join(site, "kalix", "database", "products", PRODUCT, "measurements")

    def channel_output(self, site):
        root = self.channels_root(site)
        out = {}
        for channel in ("T", "RF", "RC"):
            for rel, path in files_below(os.path.join(root, channel, "new")).items():
                out[os.path.join(channel, "new", rel)] = path
        return out

    # ---- W1, W6 --------------------------------------------------------------------------

    def w1_w6(self):
        loads, points = (2, 10) if self.quick else (30, 1111)
        site, db = self.q_site("w1", loads, points)
        records = loads * points * len(CHANNELS)
        ours = self.drive("catchup", site)
        check(ours["q_index"] == records, "W1: Q index %d, %d records" % (ours["q_index"], records))
        produced = self.channel_output(site)
        check(len(produced) == records, "W1: %d files of %d records" % (len(produced), records))

        python_root = self.channels_root(os.path.join(self.work, "w1_python"))
        for channel, _ in CHANNELS.values():
            os.makedirs(os.path.join(python_root, channel, "new"))
        raw = self.raw_write(produced, "w1")
        python = timed([sys.executable, os.path.join(HERE, "baselines", "catchup_sqlite.py"),
                        db, python_root])
        every = 1 if self.quick else 97
        compare_sample(produced, files_below(raw[1]), "W1 raw writer", every)
        compare_sample(produced, files_below(python_root), "W1 python", every)
        self.catchup_rows("W1 catch-up %d Q records" % records, ours, raw[0], python, records)

        # The floor of any catch-up that hands its files over as the scanner must (a look at
        # the product marker, a temporary name and a rename) and reads the stated record
        # query: both in C, nothing else. The scanner reads the next records while its files
        # are handed over, so the slower of the two bounds it: Python over that is the best
        # reachable ratio, and the floor over ours tells how near the file system's own pace
        # the catch-up runs.
        hand_over = self.drive("raw-hand-over", os.path.join(self.work, "w1_made"),
                               self.channels_root(os.path.join(self.work, "w1_hand_over")),
                               os.path.join(site, "kalix", "database", "current_product"))
        check(hand_over["files"] == records, "W1 floor: %d files" % hand_over["files"])
        query = self.drive("read-records", db)
        check(query["records"] == records, "W1 floor: %d records read" % query["records"])
        floor = max(hand_over["wall"], query["wall"])
        self.row("W1 floor: hand-over in C %.3f s, record query in C %.3f s beside it, vs Python"
                 % (hand_over["wall"], query["wall"]), secs(floor), secs(python),
                 python / floor, "info", None)
        self.row("W1 catch-up against that floor (1.00: the pace of the hand-over itself)",
                 secs(ours["wall"]), secs(floor), floor / ours["wall"], "info", None)

        passes = 10 if self.quick else 100
        idle = self.drive("idle", site, passes)
        self.row("W6 idle pass, 3 sources, median CPU of %d" % passes,
                 "%.2f ms" % (idle["median_cpu"] * 1e3), "-", "-", "<= 5 ms",
                 idle["median_cpu"] <= 0.005)

    def raw_write(self, produced, name):
        """The raw writer over the files a catch-up wrote: its figures and its output folder."""
        made = os.path.join(self.work, name + "_made")
        for rel, path in produced.items():
            os.makedirs(os.path.dirname(os.path.join(made, rel)), exist_ok=True)
            os.link(path, os.path.join(made, rel))
        out = self.channels_root(os.path.join(self.work, name + "_raw"))
        return self.drive("raw-write", made, out), out

    def catchup_rows(self, what, ours, raw, python, records):
        # Throughput ratios: the project's records per second over the baseline's.
        self.row("%s vs raw writer" % what, secs(ours["wall"]), secs(raw["wall"]),
                 raw["wall"] / ours["wall"], ">= 0.35", raw["wall"] / ours["wall"] >= 0.35)
        self.row("%s vs Python sqlite3" % what, secs(ours["wall"]), secs(python),
                 python / ours["wall"], ">= 3", python / ours["wall"] >= 3)
        per_1000 = ours["statements"] * 1000.0 / records
        self.row("%s: statements per 1,000 records" % what, "%.1f" % per_1000, "-", "-",
                 "<= 10", per_1000 <= 10)

    # ---- W1p -----------------------------------------------------------------------------

    def w1p(self):
        # 150 points over a pane: no two records of a name share a file name on the grids.
        loads, points = (2, 10) if self.quick else (111, 150)
        records = loads * points * len(CHANNELS)
        empty = os.path.join(self.work, "w1p_empty.db")
        p_db = os.path.join(self.work, "w1p_p.db")
        run([self.driver, "make-q-db", empty, 0, 1], env=self.env)
        run([self.driver, "make-q-db", p_db, loads, points], env=self.env)
        site = self.site("w1p", empty, p_db)
        ours = self.drive("catchup-p", site)
        check(ours["p_index"] == records, "W1p: P index %d, %d records" % (ours["p_index"], records))
        produced = self.channel_output(site)
        # Reflection Film is written twice: on the 20 mm grid and at the probe head's offset.
        files = records + records // len(CHANNELS)
        check(len(produced) == files, "W1p: %d files of %d records" % (len(produced), records))
        check(ours["passes"] >= records / 100, "W1p: %d passes for %d records" % (ours["passes"], records))
        python_root = self.channels_root(os.path.join(self.work, "w1p_python"))
        for channel, _ in CHANNELS.values():
            os.makedirs(os.path.join(python_root, channel, "new"))
        raw = self.raw_write(produced, "w1p")
        python = timed([sys.executable, os.path.join(HERE, "baselines", "catchup_p_sqlite.py"),
                        p_db, python_root, 109])
        every = 1 if self.quick else 97
        compare_sample(produced, files_below(raw[1]), "W1p raw writer", every)
        compare_sample(produced, files_below(python_root), "W1p python", every)
        self.catchup_rows("W1p catch-up %d P records, 100 a pass" % records, ours, raw[0],
                          python, records)

    # ---- W2 ------------------------------------------------------------------------------

    def w2(self):
        sizes = [(2, 5), (2, 50)] if self.quick else [(30, 333), (30, 3333)]
        rss = []
        for loads, points in sizes:
            site, _ = self.q_site("w2_%d" % points, loads, points)
            ours = self.drive("catchup", site)
            records = loads * points * len(CHANNELS)
            check(ours["q_index"] == records and len(self.channel_output(site)) == records,
                  "W2: catch-up of %d records incomplete" % records)
            rss.append((records, ours["peak_rss_kb"] / 1024.0))
            shutil.rmtree(site)
        (small, small_mb), (large, large_mb) = rss
        ratio = large_mb / small_mb
        self.row("W2 peak RSS catch-up %d vs %d records" % (large, small), "%.0f MB" % large_mb,
                 "%.0f MB" % small_mb, ratio, "<= 1.2 and <= 150 MB",
                 ratio <= 1.2 and large_mb <= 150)

    # ---- W3 ------------------------------------------------------------------------------

    def w3(self):
        count = 5 if self.quick else 1000
        site = self.site("w3")
        # xscan files of maintenance plates go to the maintenance product.
        os.makedirs(os.path.join(site, "kalix", "database", "products", PRODUCT + " maintenance",
                                 "measurements", "T", "new"))
        input_folder = os.path.join(site, "input")
        run([os.path.join(self.build, "tools", "make_demo_csv"), "--kind", "xscan",
             "--count", count, "--points", 125, "--blocks", 4, "--out", input_folder])
        csv_copy = os.path.join(self.work, "w3_csv")
        os.makedirs(csv_copy)
        for name in os.listdir(input_folder):
            if name.endswith(".csv"):
                shutil.copy2(os.path.join(input_folder, name), csv_copy)
        check(len(os.listdir(csv_copy)) == count, "W3: csv files not generated")
        ours = self.drive("csv", site)
        left = [n for n in os.listdir(input_folder) if n.endswith(".csv")]
        check(not left, "W3: %d csv files left in the input folder" % len(left))
        produced = {}
        for installation in ("kalix", "kalix_postbake"):
            products = os.path.join(site, installation, "database", "products")
            for rel, path in files_below(products).items():
                if os.sep + "new" + os.sep in rel and not rel.endswith(".xy"):
                    produced[os.path.basename(rel)] = path
        python_out = os.path.join(self.work, "w3_python")
        python = timed([sys.executable, os.path.join(HERE, "baselines", "csv_convert.py"),
                        csv_copy, python_out])
        theirs = {os.path.basename(rel): path for rel, path in files_below(python_out).items()}
        compare_sample(produced, theirs, "W3 csv", 1 if self.quick else 13)
        self.row("W3 csv step, %d files x 100 positions x 4 blocks" % count, secs(ours["wall"]),
                 secs(python), python / ours["wall"], ">= 10", python / ours["wall"] >= 10)

    # ---- W4, W4b -------------------------------------------------------------------------

    def day_folder(self, name, loads, channels, per_channel):
        day = os.path.join(self.work, name)
        contents = {}
        rng = random.Random(7)
        for load in range(1, loads + 1):
            for channel in channels:
                os.makedirs(os.path.join(day, channel), exist_ok=True)
                for k in range(per_channel):
                    file = "L%05d___%s___%d___0___0.xy" % (load, channel, 20 * k)
                    data = "".join("%.1f\t%.4f\r\n" % (380 + 5 * i, rng.random())
                                   for i in range(125)).encode()
                    with open(os.path.join(day, channel, file), "wb") as f:
                        f.write(data)
                    contents[(load, channel + "/" + file)] = data
        return day, contents

    def check_archives(self, day, contents, what, loads):
        archives = sorted(n for n in os.listdir(day) if n.endswith(".zip"))
        check(len(archives) == loads, "%s: %d archives for %d loads" % (what, len(archives), loads))
        check(not any(os.path.isfile(p) and not p.endswith(".zip")
                      for p in files_below(day).values()), "%s: files left unpacked" % what)
        sample = sorted(set(load for load, _ in contents))
        for load in sample[:: max(1, len(sample) // 10)]:
            with zipfile.ZipFile(os.path.join(day, "L%05d.zip" % load)) as z:
                entries = {n.replace("\\", "/"): z.read(n) for n in z.namelist()}
            expected = {name: data for (l, name), data in contents.items() if l == load}
            got = {name: entries.get(name, entries.get(name.split("/", 1)[1])) for name in expected}
            check(len(entries) == len(expected) and got == expected,
                  "%s: archive of load %d holds %s" % (what, load, sorted(entries)[:4]))

    def w4(self):
        loads, per = (4, 2) if self.quick else (100, 25)
        channels = ("T", "RF", "RC", "RG")
        # Best of three on both sides (see W4b): single runs of a second or two swing by a
        # third on this shared machine.
        ours_wall = zip_seconds = None
        for _ in range(1 if self.quick else 3):
            ours_day, contents = self.day_folder("w4_ours", loads, channels, per)
            zip_day, _ = self.day_folder("w4_zip", loads, channels, per)
            ours = self.drive("pack", ours_day)
            check(ours["files"] == len(contents), "W4: %d files packed" % ours["files"])
            self.check_archives(ours_day, contents, "W4 packing", loads)
            start = time.perf_counter()
            for load in range(1, loads + 1):
                names = ["%s/%s" % (c, n) for c in channels
                         for n in sorted(os.listdir(os.path.join(zip_day, c)))
                         if n.startswith("L%05d___" % load)]
                run(["zip", "-q", "-m", "L%05d.zip" % load] + names, cwd=zip_day)
            seconds = time.perf_counter() - start
            self.check_archives(zip_day, contents, "W4 zip", loads)
            ours_wall = ours["wall"] if ours_wall is None else min(ours_wall, ours["wall"])
            zip_seconds = seconds if zip_seconds is None else min(zip_seconds, seconds)
            shutil.rmtree(ours_day)
            shutil.rmtree(zip_day)
        ours = {"wall": ours_wall}
        self.row("W4 packing %d files, %d loads" % (len(contents), loads), secs(ours["wall"]),
                 secs(zip_seconds), ours["wall"] / zip_seconds, "<= 1.2",
                 ours["wall"] / zip_seconds <= 1.2)

        few, many = (5, 50) if self.quick else (500, 5000)
        # The best of three runs each: the small run takes a tenth of a second, where a
        # moment of load from elsewhere on the machine would otherwise decide the ratio.
        walls = []
        for loads in (few, many):
            best = None
            for _ in range(1 if self.quick else 3):
                day, contents = self.day_folder("w4b_%d" % loads, loads, ("T",), 1)
                figures_ = self.drive("pack", day)
                self.check_archives(day, contents, "W4b packing", loads)
                best = figures_["wall"] if best is None else min(best, figures_["wall"])
                shutil.rmtree(day)
            walls.append(best)
        self.row("W4b packing %d one-file loads vs %d" % (many, few), secs(walls[1]),
                 secs(walls[0]), walls[1] / walls[0], "<= 12", walls[1] / walls[0] <= 12)

    # ---- W5 ------------------------------------------------------------------------------

    def w5(self):
        total = 500 if self.quick else 100000
        young_per_folder = 5 if self.quick else 100
        copies = []
        for side in ("ours", "find"):
            site = self.site("w5_" + side)
            measurements = os.path.join(site, "kalix", "database", "products", PRODUCT,
                                        "measurements")
            folders = [os.path.join(site, "input", s) for s in ("csv", "scan")]
            folders += [os.path.join(measurements, c, s) for c in ("T", "RC", "RF")
                        for s in ("new", "in progress", "analyzed")]
            folders.append(os.path.join(measurements, "new_results"))
            now = time.time()
            for folder in folders:  # the demo site's own files out of the way
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
            young = []
            for i in range(total):
                path = os.path.join(folders[i % len(folders)], "L%06d___T___0___0___0.xy" % i)
                with open(path, "wb") as f:
                    f.write(b"380.0\t0.912\r\n")
                os.utime(path, (now - 2 * 86400, now - 2 * 86400))
            for folder in folders:
                for k in range(young_per_folder):
                    path = os.path.join(folder, "young_%d.xy" % k)
                    with open(path, "wb") as f:
                        f.write(b"x")
                    young.append(path)
            copies.append((site, folders, young))
        (site, folders, young), (find_site, find_folders, find_young) = copies
        ours = self.drive("clean", site, 1)
        start = time.perf_counter()
        run(["find"] + find_folders + ["-maxdepth", "1", "-type", "f", "-mmin", "+60", "-delete"])
        find_seconds = time.perf_counter() - start
        for what, folders_, young_ in (("W5 cleaner", folders, young),
                                       ("W5 find", find_folders, find_young)):
            left = sorted(os.path.join(f, n) for f in folders_ for n in os.listdir(f))
            check(left == sorted(young_), "%s: %d files left, %d young" % (what, len(left), len(young_)))
        self.row("W5 deleting %d outdated files" % total, secs(ours["wall"]),
                 secs(find_seconds), ours["wall"] / find_seconds, "<= 1.5",
                 ours["wall"] / find_seconds <= 1.5)


def secs(value):
    return "%.3f s" % value


def table(rows):
    head = ("Workload", "This project", "Baseline", "Ratio", "Goal", "Met")
    text = [head] + [tuple(r[:3]) + (r[3] if isinstance(r[3], str) else "%.2f" % r[3],) +
                     tuple(r[4:]) for r in rows]
    widths = [max(len(row[i]) for row in text) for i in range(len(head))]
    lines = ["| " + " | ".join(c.ljust(w) for c, w in zip(row, widths)) + " |" for row in text]
    lines.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(lines)


def machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores, %s %s" % (cpu, os.cpu_count() or 0, platform.system(), platform.release())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--readme", help="replace the table of this README")
    parser.add_argument("--only", help="comma-separated: w1,w1p,w2,w3,w4,w5")
    args = parser.parse_args()
    base = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="kalix_bench_", dir=base)
    bench = Bench(os.path.abspath(args.build), args.quick, work)
    steps = {"w1": bench.w1_w6, "w1p": bench.w1p, "w2": bench.w2, "w3": bench.w3, "w4": bench.w4, "w5": bench.w5}
    chosen = args.only.split(",") if args.only else list(steps)
    started = time.perf_counter()
    try:
        for name in chosen:
            steps[name]()
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work, exist_ok=True)
    except Failure as failure:
        print(table(bench.rows))
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    result = table(bench.rows)
    print(result)
    print("%s in %.0f s" % ("quick check" if args.quick else "benchmark", time.perf_counter() - started))
    if args.readme and not args.quick:
        stamp = "%s on %s; the machine was shared with other builds, so figures are noisy." % (
            datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), machine())
        with open(args.readme) as f:
            text = f.read()
        begin, end = "<!-- bench table -->", "<!-- /bench table -->"
        head, _, rest = text.partition(begin)
        _, _, tail = rest.partition(end)
        with open(args.readme, "w") as f:
            f.write(head + begin + "\n" + stamp + "\n\n" + result + "\n" + end + tail)
    return 0


if __name__ == "__main__":
    sys.exit(main())
