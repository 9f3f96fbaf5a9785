#!/usr/bin/python3
"""The table of bench/run.sh: every benchmark of the JSON files its runs kept,
one row per figure, with its goal and whether the value meets it.

    benchtable.py [--engine NAME] BABIES=DIR [BABIES=DIR ...]

DIR holds bench_*.json (the --benchmark_format=json output of each
executable) and bench_*.rc (its exit code)."""

import argparse
import json
import os
import re
import sys

TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# Each rule: the executable, a pattern on the benchmark's name (its arguments
# included, "/iterations:N", "/manual_time" and "/real_time" taken off), the
# figure's text, what is measured (a time, or a counter), the goal (how the
# value compares with a limit) and the sizes the goal is for (None: every
# size). Every rule that matches a benchmark gives a row (one benchmark may
# give two figures); a benchmark no rule names is listed without a goal.
#   value: ("time", unit shown) | ("counter", name, unit shown, scale)
#          | ("rate", counter of items, unit shown) | ("check", fn)
#   goal:  (op, limit in the unit shown, text) | None
RULES = [
    # start and login
    ("bench_login", r"BM_StartToLoginWindow$", "start to login window shown", ("time", "ms"),
     ("<", 300, "< 300 ms"), None),
    ("bench_login", r"BM_LoginToMainWindow$", "login to main window shown, besides the password check",
     ("time", "ms"), ("<", 400, "< 400 ms"), None),
    ("bench_login", r"BM_PasswordCheck$", "password check (Argon2id, production cost)", ("time", "ms"), None,
     None),
    ("bench_login", r"BM_Refused(Known|Unknown)Code$", "refused login, {lower} code", ("time", "ms"), None, None),
    # assessment window
    ("bench_assessment", r"BM_OpenAssessmentWindow/screen:(\d)$", "assessment window opens ({screen})",
     ("time", "ms"), ("<", 300, "< 300 ms"), None),
    ("bench_assessment", r"BM_ChooserOpen/again:0$", "chooser opens, first time in the window",
     ("time", "ms"), ("<", 100, "< 100 ms"), None),
    ("bench_assessment", r"BM_ChooserOpen/again:1$", "chooser opens again", ("time", "ms"),
     ("<", 100, "< 100 ms"), None),
    ("bench_assessment", r"BM_ChooserNarrow/name:0$", "chooser narrows, per keystroke (code typed)",
     ("time", "ms"), ("<", 30, "< 30 ms"), None),
    ("bench_assessment", r"BM_ChooserNarrow/name:1$", "chooser narrows, per keystroke (name typed)",
     ("time", "ms"), ("<", 30, "< 30 ms"), None),
    ("bench_assessment", r"BM_ChooserMoveToBaby$", "moving to another baby in the chooser", ("time", "ms"),
     ("<", 50, "< 50 ms"), None),
    ("bench_assessment", r"BM_LengthKeystroke$", "keystroke in the length box (classified)", ("time", "us"),
     None, None),
    ("bench_assessment", r"BM_Classify$", "one classification", ("time", "us"), None, None),
    ("bench_assessment", r"BM_ClassifyZScorePart$", "z-score and percentile of a classification",
     ("time", "us"), ("<", 5, "< 5 µs"), None),
    ("bench_reference", r"BM_ReferenceLinesDay$", "reference lines of a day (per keystroke)", ("time", "us"),
     None, None),
    ("bench_reference", r"BM_ReferenceLinesFirstRead$", "reference lines read after the connection opens",
     ("time", "ms"), None, None),
    # register and workstations
    ("bench_workstations", r"BM_OpenRegister/screen:(\d)/maximised:(\d)$", "register opens ({screen}{max})",
     ("time", "ms"), ("<", 300, "< 300 ms"), None),
    ("bench_workstations", r"BM_OpenRegisterList/screen:(\d)/maximised:(\d)$",
     "register opens with its list ({screen}{max})", ("time", "ms"), ("<", 300, "< 300 ms"), None),
    ("bench_workstations", r"BM_RegisterPageDown/maximised:(\d)$", "register list, Page Down painted ({max1})",
     ("time", "ms"), ("<", 50, "< 50 ms"), None),
    ("bench_workstations", r"BM_RegisterScroll/maximised:(\d)$",
     "register list, scroll bar moved elsewhere, painted ({max1})", ("time", "ms"), ("<", 50, "< 50 ms"), None),
    ("bench_workstations", r"BM_RegisterMoveToBaby/maximised:(\d)$",
     "moving to another baby in the register ({max1})", ("time", "ms"), ("<", 50, "< 50 ms"), None),
    ("bench_workstations", r"BM_SaveVisit$", "saving one visit (\"保存\")", ("time", "ms"), ("<", 10, "< 10 ms"),
     None),
    ("bench_workstations", r"BM_SaveVisitStore$", "saving one visit, the store's write alone", ("time", "ms"),
     None, None),
    ("bench_workstations", r"BM_TwoProgramsSaving$", "two programs saving every 100 ms",
     ("check", "saving"), ("check", None, "no failure or loss, none > 1 s"), None),
    # keeping the data
    ("bench_export", r"BM_ExportBabyList$", "export of the baby list to xlsx", ("time", "s"),
     ("<", 5, "< 5 s at 100,000"), {100000}),
    ("bench_export", r"BM_Backup$", "backup of the database", ("time", "s"), ("<", 3, "< 3 s at 160 MB"),
     {100000}),
    ("bench_import", r".*", "import: {name}", ("time", "s"), ("<", 2, "< 2 s"), None),
    # charts and report
    ("bench_charts", r"BM_ChartOpenTwoYears/screen:(\d)$", "chart window opens, two years ({screen})",
     ("time", "ms"), ("<", 150, "< 150 ms"), None),
    ("bench_charts", r"BM_ChartOpenFiveYears/screen:(\d)$", "chart window opens, five years ({screen})",
     ("time", "ms"), None, None),
    ("bench_charts", r"BM_ChartOpenOverall/screen:(\d)$", "chart window opens, overall view ({screen})",
     ("time", "ms"), None, None),
    ("bench_charts", r"BM_ChartExportPdf/screen:(\d)$", "chart \"导出\" as PDF ({screen})", ("time", "ms"),
     ("<", 100, "< 100 ms"), None),
    ("bench_charts", r"BM_ChartRepaintMainFiveYears$", "chart repaint, five years at 1920×1080",
     ("time", "ms"), ("<", 16, "< 16 ms"), None),
    ("bench_charts", r"BM_ChartSwitchKind$", "chart switches curve kind", ("time", "ms"), ("<", 50, "< 50 ms"),
     None),
    ("bench_charts", r"BM_ChartSwitchKindTo/(\w+)$", "chart switches to and from {1}", ("time", "ms"),
     ("<", 50, "< 50 ms"), None),
    ("bench_charts", r"BM_ChartMarkerQueries$", "milestone dots' queries", ("time", "ms"), ("<", 2, "< 2 ms"),
     None),
    ("bench_report", r"BM_ReportToPreview/(\d+)$", "report \"报表\" to preview (width {1})", ("time", "ms"),
     ("<", 300, "< 300 ms"), None),
    ("bench_report", r"BM_ReportPdf/(\d+)$", "report PDF size (width {1})", ("counter", "KiB", "KB", 1.024),
     ("<", 500, "< 500 KB"), None),
    ("bench_report", r"BM_ReportPdf/(\d+)$", "report PDF writing (width {1})", ("time", "ms"), None, None),
    ("bench_scale", r"BM_ScaleFrameToScreen$", "scale frame to screen, beyond the time-out", ("time", "ms"),
     ("<", 5, "< 5 ms"), None),
    # nutrition statistics
    ("bench_statistics", r"BM_StatisticsCount/visits:100000$", "nutrition statistics, 100,000 visits counted",
     ("time", "ms"), ("<", 1000, "< 1 s"), None),
    ("bench_statistics", r"BM_StatisticsCount/visits:0$", "nutrition statistics, every visit counted",
     ("time", "ms"), ("<", 1000, "< 1 s (200,000 visits)"), {10000}),
    ("bench_statistics", r"BM_OpenStatisticsWindow/maximised:(\d)$", "statistics window opens ({max1})",
     ("time", "ms"), ("<", 300, "< 300 ms"), None),
    ("bench_statistics", r"BM_StatisticsWindowCount/maximised:(\d)$",
     "statistics \"统计\" over every visit, painted ({max1})", ("time", "ms"), ("<", 1000, "< 1 s (200,000 visits)"),
     {10000}),
    # the batch tool: rows per second and memory, from its counters
    ("bench_anthro", r"BM_AnthroFile/(\d+)$", "ziriru-anthro: 1,000,000 rows in this process, rows/s",
     ("rate", "rows", "rows/s"), (">=", 250000, ">= 250,000 rows/s"), None),
    ("bench_anthro", r"BM_Anthro20MRows$", "ziriru-anthro: 20,000,000 rows, the built tool, rows/s",
     ("rate", "rows", "rows/s"), (">=", 250000, ">= 250,000 rows/s"), None),
    ("bench_anthro", r"BM_Anthro20MRows$", "ziriru-anthro: 20,000,000 rows, peak memory", ("memory",),
     ("<", 150, "< 150 MB"), None),
]

SCREENS = {"0": "1920×1080", "1": "1366×768", "2": "1024×768"}


def clean(name):
    return re.sub(r"/(iterations:\d+|manual_time|real_time)", "", name)


def figure_text(text, m, name):
    groups = m.groups()
    screen = SCREENS.get(groups[0], groups[0]) if groups else ""
    maximised = groups[1] == "1" if len(groups) > 1 else False
    return (text.replace("{screen}", screen)
            .replace("{max}", ", maximised" if maximised else ", own size")
            .replace("{max1}", "maximised at 1920×1080" if groups and groups[0] == "1" else "own size")
            .replace("{1}", groups[0] if groups else "")
            .replace("{lower}", groups[0].lower() if groups else "")
            .replace("{name}", name))


def fmt(v, unit):
    if v is None:
        return "—"
    if abs(v) >= 1000:
        s = f"{v:,.0f}"
    elif abs(v) >= 100:
        s = f"{v:.0f}"
    elif abs(v) >= 10:
        s = f"{v:.1f}"
    else:
        s = f"{v:.2f}"
    return f"{s} {unit}"


def measure(run, value):
    """(number or None, text)"""
    kind = value[0]
    if kind == "time":
        unit = value[1]
        t = run["real_time"] * TIME_UNITS[run["time_unit"]] / TIME_UNITS[unit]
        return t, fmt(t, unit.replace("us", "µs"))
    if kind == "counter":
        _, name, unit, scale = value
        if name not in run:
            return None, "no counter " + name
        v = run[name] * scale
        return v, fmt(v, unit)
    if kind == "rate":
        _, items, unit = value
        for key in ("rows_per_s", "rows_per_second", "rows/s", "items_per_second"):
            if key in run:
                return run[key], fmt(run[key], unit)
        if items in run and run.get("real_time"):
            seconds = run["real_time"] * TIME_UNITS[run["time_unit"]]
            v = run[items] / seconds
            return v, fmt(v, unit)
        return None, "not counted"
    if kind == "memory":
        for key, v in run.items():
            if isinstance(v, (int, float)) and re.search(r"(rss|peak|mem)", key, re.I):
                mb = v if re.search(r"mi?b", key, re.I) else v / 1e6
                return mb, fmt(mb, "MB") + f" ({key})"
        return None, "not counted"
    if kind == "check":
        failed = run.get("failed", -1)
        lost = run.get("lost", -1)
        worst = run.get("max_ms", -1)
        ok = failed == 0 and lost == 0 and 0 <= worst <= 1000
        text = (f"{run.get('saves', 0):.0f} saves, {failed:.0f} failed, {lost:.0f} lost, "
                f"median {run.get('median_ms', 0):.1f} ms, slowest {worst:.0f} ms")
        return (1 if ok else 0), text
    return None, "?"


def verdict(v, goal):
    if goal is None:
        return ""
    op, limit, _ = goal
    if v is None:
        return "MISSED"
    if op == "check":
        return "ok" if v == 1 else "MISSED"
    met = {"<": v < limit, "<=": v <= limit, ">=": v >= limit, ">": v > limit}[op]
    return "ok" if met else "MISSED"


def rows_of(directory, babies):
    """{(order, figure): (value text, goal text, verdict)} for one size."""
    rows = {}
    exes = sorted(f[:-5] for f in os.listdir(directory) if f.endswith(".json"))
    for exe in exes:
        path = os.path.join(directory, exe + ".json")
        rc_path = os.path.join(directory, exe + ".rc")
        rc = open(rc_path).read().strip() if os.path.exists(rc_path) else "0"
        if rc == "0" and os.path.getsize(path) == 0:
            continue  # --filter matched none of its benchmarks
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            rows[(len(RULES), exe + ": output")] = (f"not JSON ({e.__class__.__name__}), exit {rc}", "", "FAILED")
            continue
        if rc != "0":
            rows[(len(RULES), exe + ": exit code")] = (rc, "0", "FAILED")
        for run in data.get("benchmarks", []):
            if run.get("run_type") == "aggregate":
                continue
            name = clean(run["name"])
            matched = False
            for order, (rexe, pattern, text, value, goal, sizes) in enumerate(RULES):
                if rexe != exe:
                    continue
                m = re.match(pattern, name)
                if not m:
                    continue
                matched = True
                figure = figure_text(text, m, name)
                if run.get("error_occurred"):
                    message = run.get("error_message", "")
                    if message.startswith("runs only when named"):
                        rows[(order, figure)] = ("not run", goal[2] if goal else "", "")
                    else:
                        rows[(order, figure)] = ("error: " + message, goal[2] if goal else "", "FAILED")
                    continue
                v, shown = measure(run, value)
                if goal and sizes and babies not in sizes:
                    rows[(order, figure)] = (shown, goal[2], "n/a at this size")
                else:
                    rows[(order, figure)] = (shown, goal[2] if goal else "", verdict(v, goal))
            if not matched:
                key = (len(RULES), f"{exe}: {name}")
                if run.get("error_occurred"):
                    rows[key] = ("error: " + run.get("error_message", ""), "", "FAILED")
                else:
                    rows[key] = (measure(run, ("time", run["time_unit"]))[1], "", "")
    return rows


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--engine", default="sqlite")
    p.add_argument("runs", nargs="+", help="BABIES=DIR")
    a = p.parse_args()
    sizes = []
    for r in a.runs:
        babies, directory = r.split("=", 1)
        sizes.append((int(babies), rows_of(directory, int(babies))))
    figures = sorted({k for _, rows in sizes for k in rows})
    header = ["figure", "goal"]
    for babies, _ in sizes:
        header += [f"{babies:,} babies", "verdict"]
    table = [header]
    missed = 0
    for key in figures:
        goal = next((rows[key][1] for _, rows in sizes if key in rows and rows[key][1]), "")
        line = [key[1], goal]
        for _, rows in sizes:
            value, _, v = rows.get(key, ("—", "", ""))
            line += [value, v]
            missed += v in ("MISSED", "FAILED")
        table.append(line)
    print(f"engine: {a.engine}")
    widths = [max(len(r[i]) for r in table) for i in range(len(header))]
    for i, r in enumerate(table):
        print("| " + " | ".join(c.ljust(widths[j]) for j, c in enumerate(r)) + " |")
        if i == 0:
            print("| " + " | ".join("-" * w for w in widths) + " |")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
