#!/usr/bin/python3
"""The balance lab's report page: reads the outputs of `armorfront simulate --timeline -` (each
battle's timeline, then its report, as JSON lines; README.md gives the fields) and writes
OUT/index.html, one page that opens offline, with a plot and the table of its figures for:
win rates per stage with 95 % Wilson intervals, battle times per stage, the built-in player's
median funds and army over battle time, and what each unit type dealt and destroyed for its
price. With battles of two table sets (labelled "base" and "compare") both are shown side by
side, and the stages whose win rate moved by more than the intervals allow are marked.

`armorfront balance` runs it; it is also run by hand on a folder of a plan's outputs:
  /usr/bin/python3 tools/balance_report.py --results DIR --out DIR [--jobs N]

Plots are drawn by Debian's matplotlib as SVG, with their texts as paths, inside the page.
"""

import argparse
import html
import io
import json
import math
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor

Z95 = 1.959963984540054  # the normal quantile of a two-sided 95 % interval
PLAYERS = ("auto", "idle")
PLAYER_NAMES = {"auto": "built-in player", "idle": "no player"}
SET_ORDER = ("base", "compare")
KINDS = ("infantry", "armoured", "tank", "defence")


class ReportError(Exception):
    """Bad input: the message says which file and line, and what is wrong."""


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--results", required=True, help="folder of the battles' outputs (*.jsonl)")
    parser.add_argument("--out", required=True, help="folder the page is written to")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--played", type=int, default=0, help="battles the caller played for it")
    parser.add_argument("--seconds", type=float, default=0, help="the wall time they took")
    return parser.parse_args()


# ---- reading ------------------------------------------------------------------------------

def output_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, name) for name in names if name.endswith(".jsonl")]
    if not found:
        raise ReportError("no battle outputs (*.jsonl) in " + folder)
    return sorted(found)


def new_battle(header, where):
    for key in ("label", "stage", "stageIndex", "seed", "player", "tables"):
        if key not in header:
            raise ReportError(where + ": the battle record has no " + key)
    return {"header": header, "funds": [], "army": [], "tallies": [], "report": None, "where": where}


def add_sample(battle, record):
    # One value a whole second: the first sample at or past it (the last one of a battle may
    # fall into the same second as the one before).
    second = int(record["t"])
    if second < len(battle["funds"]):
        return
    while len(battle["funds"]) < second:  # a gap (the clock held): the last value stands
        battle["funds"].append(battle["funds"][-1] if battle["funds"] else record["funds"])
        battle["army"].append(battle["army"][-1] if battle["army"] else 0)
    battle["funds"].append(record["funds"])
    battle["army"].append(sum(record["player"][kind] for kind in KINDS))


def read_file(path):
    """The battles of one output file, each with its per-second funds and army, its tallies and
    its report."""
    battles = []
    battle = None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            where = "%s line %d" % (path, number)
            if not line.strip():
                continue
            try:
                record = json.loads(line)
            except ValueError as error:
                raise ReportError(where + ": not JSON (" + str(error) + ")") from None
            kind = record.get("kind")
            if kind == "battle":
                if battle is not None and battle["report"] is None:
                    raise ReportError(battle["where"] + ": the battle has no report (cut short?)")
                battle = new_battle(record, where)
                battles.append(battle)
            elif battle is None or battle["report"] is not None:
                raise ReportError(where + ": a record outside a battle (a timeline starts with its battle record)")
            elif kind == "sample":
                add_sample(battle, record)
            elif kind == "tally":
                battle["tallies"].append(record)
            elif kind is None:
                if "result" not in record or "battleTime" not in record:
                    raise ReportError(where + ": neither a timeline record nor a simulate report")
                battle["report"] = record
    if battle is not None and battle["report"] is None:
        raise ReportError(battle["where"] + ": the battle has no report (cut short?)")
    return battles


def read_battles(folder, jobs):
    files = output_files(folder)
    if jobs > 1 and len(files) > 1:
        with ProcessPoolExecutor(max_workers=min(jobs, len(files))) as pool:
            per_file = list(pool.map(read_file, files, chunksize=max(1, len(files) // (jobs * 4))))
    else:
        per_file = [read_file(path) for path in files]
    return [battle for battles in per_file for battle in battles]


def table_sets(battles):
    """The battles by table set, "base" first: {label: [battles]}; one set's battles must have
    been played on one table set, and each battle once."""
    sets = {}
    seen = {}
    tables = {}
    for battle in battles:
        header = battle["header"]
        label = header["label"] or "base"
        key = (label, header["stageIndex"], header["player"], header["seed"])
        if key in seen:
            raise ReportError("%s: the same battle as %s (%s, stage %d, %s, seed %d)"
                              % (battle["where"], seen[key], label, header["stageIndex"], header["player"],
                                 header["seed"]))
        seen[key] = battle["where"]
        if tables.setdefault(label, header["tables"]) != header["tables"]:
            raise ReportError("%s: the battles labelled %s were played on two table sets (%s and %s)"
                              % (battle["where"], label, tables[label], header["tables"]))
        sets.setdefault(label, []).append(battle)
    unknown = sorted(set(sets) - set(SET_ORDER))
    if unknown:
        raise ReportError("battles labelled %s: a report shows the sets labelled base and compare"
                          % ", ".join(unknown))
    return {label: sets[label] for label in SET_ORDER if label in sets}, tables


# ---- figures --------------------------------------------------------------------------------

def wilson(wins, battles):
    """The 95 % Wilson score interval of wins out of battles."""
    if battles == 0:
        return 0.0, 1.0
    rate = wins / battles
    z2 = Z95 * Z95
    denominator = 1 + z2 / battles
    centre = (rate + z2 / (2 * battles)) / denominator
    half = Z95 * math.sqrt(rate * (1 - rate) / battles + z2 / (4 * battles * battles)) / denominator
    # At 0 or all wins the interval touches its bound exactly: no rounding may step past it.
    low = 0.0 if wins == 0 else max(0.0, centre - half)
    high = 1.0 if wins == battles else min(1.0, centre + half)
    return low, high


def quantile(values, share):
    """The quantile of sorted values by linear interpolation between the closest ranks."""
    place = (len(values) - 1) * share
    low = math.floor(place)
    high = min(low + 1, len(values) - 1)
    return values[low] + (place - low) * (values[high] - values[low])


def stages_of(sets):
    stages = {}
    for battles in sets.values():
        for battle in battles:
            header = battle["header"]
            stages.setdefault(header["stageIndex"], (header["stage"], header.get("name", "")))
    return sorted(stages.items())


def group(battles):
    """{(stageIndex, player): [battles]}"""
    groups = {}
    for battle in battles:
        header = battle["header"]
        groups.setdefault((header["stageIndex"], header["player"]), []).append(battle)
    return groups


def played_groups(sets, stages):
    """(set, stage, player, battles) of every group of battles played, in the page's order."""
    for label, battles in sets.items():
        groups = group(battles)
        for index, _ in stages:
            for player in PLAYERS:
                if groups.get((index, player)):
                    yield label, index, player, groups[(index, player)]


def win_rates(sets, stages):
    rows = []
    for label, index, player, played in played_groups(sets, stages):
        wins = sum(battle["report"]["result"] == "victory" for battle in played)
        low, high = wilson(wins, len(played))
        rows.append({"stage": index, "player": player, "set": label, "battles": len(played), "wins": wins,
                     "rate": wins / len(played), "low": low, "high": high})
    if len(sets) == 2:
        by_key = {(row["stage"], row["player"], row["set"]): row for row in rows}
        for row in rows:
            base = by_key.get((row["stage"], row["player"], "base"))
            compare = by_key.get((row["stage"], row["player"], "compare"))
            row["change"] = change_interval(base, compare) if base and compare else None
            row["moved"] = row["change"] is not None and (row["change"][1] > 0 or row["change"][2] < 0)
    return rows


def change_interval(base, compare):
    """How far the win rate moved from base to compare, with its 95 % interval: Newcombe's
    interval of a difference, made of the two Wilson intervals. It leaves out 0 a good deal
    sooner than the two intervals part: 7 wins of 8 against 3 of 8 already moved."""
    change = compare["rate"] - base["rate"]
    low = change - math.hypot(compare["rate"] - compare["low"], base["high"] - base["rate"])
    high = change + math.hypot(compare["high"] - compare["rate"], base["rate"] - base["low"])
    return change, max(-1.0, low), min(1.0, high)


def battle_times(sets, stages):
    rows = []
    for label, index, player, played in played_groups(sets, stages):
        times = sorted(battle["report"]["battleTime"] for battle in played)
        rows.append({"stage": index, "player": player, "set": label, "battles": len(times), "times": times,
                     "min": times[0], "q1": quantile(times, 0.25), "median": quantile(times, 0.5),
                     "q3": quantile(times, 0.75), "max": times[-1]})
    return rows


def economy(sets, stages):
    """Per stage and set: the built-in player's median funds and army at every second, over the
    battles still running then."""
    curves = []
    for label, battles in sets.items():
        groups = group(battles)
        for index, _ in stages:
            played = groups.get((index, "auto"), [])
            if not played:
                continue
            length = max(len(battle["funds"]) for battle in played)
            running, funds, army = [], [], []
            for second in range(length):
                alive = [battle for battle in played if second < len(battle["funds"])]
                running.append(len(alive))
                funds.append(quantile(sorted(battle["funds"][second] for battle in alive), 0.5))
                army.append(quantile(sorted(battle["army"][second] for battle in alive), 0.5))
            curves.append({"stage": index, "set": label, "running": running, "funds": funds, "army": army})
    return curves


def unit_values(sets):
    """Per unit type and side, over the built-in player's battles of every stage."""
    rows = {}
    for label, battles in sets.items():
        for battle in battles:
            if battle["header"]["player"] != "auto":
                continue
            for tally in battle["tallies"]:
                row = rows.setdefault((tally["side"] != "player", tally["type"], label), {
                    "side": tally["side"], "type": tally["type"], "name": tally["name"], "set": label,
                    "units": 0, "cost": 0, "damage": 0, "kills": 0, "killedCost": 0, "lost": 0})
                for key in ("units", "cost", "damage", "kills", "killedCost", "lost"):
                    row[key] += tally[key]
    ordered = [rows[key] for key in sorted(rows, key=lambda key: (key[0], key[1], SET_ORDER.index(key[2])))]
    for row in ordered:
        row["damagePerCost"] = row["damage"] / row["cost"] if row["cost"] else None
        row["valuePerCost"] = row["killedCost"] / row["cost"] if row["cost"] else None
    return ordered


# ---- plots ------------------------------------------------------------------------------------

def plotting():
    try:
        import matplotlib
    except ImportError:
        raise ReportError("matplotlib is missing: install Debian's python3-matplotlib "
                          "(scripts/install-deps does)") from None
    matplotlib.use("svg")
    import matplotlib.patches  # noqa: F401 (the legend of the compared bars)
    import matplotlib.pyplot as pyplot
    matplotlib.rcParams.update({
        "font.family": ["WenQuanYi Micro Hei", "DejaVu Sans"],
        "svg.fonttype": "path",  # the texts as outlines: the page needs no font of its own
        "axes.grid": True, "grid.alpha": 0.3, "axes.axisbelow": True,
    })
    return matplotlib, pyplot


COLOURS = {"auto": "#1f77b4", "idle": "#ff7f0e"}


def stage_label(stage):
    index, (stage_id, name) = stage
    return "%d %s" % (stage_id, name) if name else str(stage_id)


def svg_of(matplotlib, figure, name):
    # Each plot's element ids are salted with its name, so that plots in one page never share one.
    matplotlib.rcParams["svg.hashsalt"] = name
    text = io.StringIO()
    # No date in the plots: the same battles make the same page, to the byte.
    figure.savefig(text, format="svg", bbox_inches="tight", metadata={"Date": None})
    matplotlib.pyplot.close(figure)
    svg = text.getvalue()
    return svg[svg.index("<svg"):]


def set_style(label):
    return {"base": {"fill": True, "line": "-"}, "compare": {"fill": False, "line": "--"}}[label]


def offsets(sets):
    """Each (player, set) pair's place beside its stage's tick."""
    pairs = [(player, label) for player in PLAYERS for label in sets]
    width = 0.8 / len(pairs)
    return {pair: (i - (len(pairs) - 1) / 2) * width for i, pair in enumerate(pairs)}, width


def plot_win_rates(tools, rows, stages, sets):
    matplotlib, pyplot = tools
    figure, axes = pyplot.subplots(figsize=(11, 4.2))
    place = {index: i for i, (index, _) in enumerate(stages)}
    shift, _ = offsets(sets)
    for player in PLAYERS:
        for label in sets:
            chosen = [row for row in rows if row["player"] == player and row["set"] == label]
            if not chosen:
                continue
            xs = [place[row["stage"]] + shift[(player, label)] for row in chosen]
            rates = [row["rate"] for row in chosen]
            errors = [[max(0.0, row["rate"] - row["low"]) for row in chosen],
                      [max(0.0, row["high"] - row["rate"]) for row in chosen]]
            style = set_style(label)
            axes.errorbar(xs, rates, yerr=errors, fmt="o", capsize=3, color=COLOURS[player],
                          markerfacecolor=COLOURS[player] if style["fill"] else "white",
                          label="%s%s" % (PLAYER_NAMES[player], "" if len(sets) == 1 else ", " + label))
    for row in rows:
        if row.get("moved") and row["set"] == "compare":
            axes.axvspan(place[row["stage"]] - 0.45, place[row["stage"]] + 0.45, color="#d62728", alpha=0.12)
            axes.annotate("moved", (place[row["stage"]], 1.04), ha="center", color="#d62728", fontsize=9)
    axes.set_xticks(range(len(stages)), [stage_label(stage) for stage in stages], rotation=30, ha="right")
    axes.set_ylim(-0.05, 1.12)
    axes.set_ylabel("win rate (95 % Wilson interval)")
    axes.legend(loc="center left", bbox_to_anchor=(1.01, 0.5))
    return svg_of(matplotlib, figure, "win-rate")


def plot_battle_times(tools, rows, stages, sets):
    matplotlib, pyplot = tools
    figure, axes = pyplot.subplots(figsize=(11, 4.2))
    place = {index: i for i, (index, _) in enumerate(stages)}
    shift, width = offsets(sets)
    for (player, label), offset in shift.items():
        chosen = [row for row in rows if row["player"] == player and row["set"] == label]
        if not chosen:
            continue
        style = set_style(label)
        colour = COLOURS[player]
        boxes = axes.boxplot([row["times"] for row in chosen], positions=[place[row["stage"]] + offset for row in chosen],
                             widths=width * 0.85, patch_artist=True, manage_ticks=False,
                             medianprops={"color": "black"}, flierprops={"markersize": 3})
        for box in boxes["boxes"]:
            box.set_facecolor(colour if style["fill"] else "white")
            box.set_edgecolor(colour)
        axes.plot([], [], "s", color=colour, markerfacecolor=colour if style["fill"] else "white",
                  label="%s%s" % (PLAYER_NAMES[player], "" if len(sets) == 1 else ", " + label))
    axes.set_xticks(range(len(stages)), [stage_label(stage) for stage in stages], rotation=30, ha="right")
    axes.set_xlim(-0.6, len(stages) - 0.4)
    axes.set_ylabel("battle time [s]")
    axes.legend(loc="center left", bbox_to_anchor=(1.01, 0.5))
    return svg_of(matplotlib, figure, "battle-time")


def plot_economy(tools, curves, stages, sets):
    matplotlib, pyplot = tools
    figure, (funds_axes, army_axes) = pyplot.subplots(1, 2, figsize=(11, 4.2))
    colours = matplotlib.colormaps["tab10" if len(stages) <= 10 else "tab20"]
    colour_of = {index: colours(i % colours.N) for i, (index, _) in enumerate(stages)}
    names = dict(stages)
    for curve in curves:
        style = set_style(curve["set"])
        label = stage_label((curve["stage"], names[curve["stage"]]))
        label += "" if len(sets) == 1 else ", " + curve["set"]
        # Past the second by which half the battles have ended, the median is of the long
        # battles alone (the stalled ones last): drawn faint, so that it is not read as the stage's.
        half = next((second for second, running in enumerate(curve["running"])
                     if 2 * running < curve["running"][0]), len(curve["running"]))
        for axes, key in ((funds_axes, "funds"), (army_axes, "army")):
            colour = colour_of[curve["stage"]]
            values = curve[key]
            axes.plot(range(min(half + 1, len(values))), values[:half + 1], style["line"], color=colour,
                      linewidth=1.3, label=label)
            if half + 1 < len(values):
                axes.plot(range(half, len(values)), values[half:], style["line"], color=colour, linewidth=0.8,
                          alpha=0.3)
    funds_axes.set_title("median funds")
    army_axes.set_title("median army (living units)")
    for axes in (funds_axes, army_axes):
        axes.set_xlabel("battle time [s]")
    army_axes.legend(loc="center left", bbox_to_anchor=(1.01, 0.5), fontsize=8)
    return svg_of(matplotlib, figure, "economy")


def plot_unit_values(tools, rows, sets):
    matplotlib, pyplot = tools
    types = []
    for row in rows:
        if (row["side"], row["type"]) not in [(side, kind) for side, kind, _ in types]:
            types.append((row["side"], row["type"], row["name"]))
    height = max(3.0, 0.32 * len(types) * len(sets) + 1.2)
    figure, (damage_axes, value_axes) = pyplot.subplots(1, 2, figsize=(11, height), sharey=True)
    bar = 0.8 / len(sets)
    by_key = {(row["side"], row["type"], row["set"]): row for row in rows}
    for i, label in enumerate(sets):
        ys = [place + (i - (len(sets) - 1) / 2) * bar for place in range(len(types))]
        for axes, key in ((damage_axes, "damagePerCost"), (value_axes, "valuePerCost")):
            values = [(by_key.get((side, kind, label)) or {}).get(key) or 0 for side, kind, _ in types]
            colours = ["#2ca02c" if side == "player" else "#d62728" for side, _, _ in types]
            axes.barh(ys, values, height=bar * 0.9, color=colours, alpha=1.0 if label == "base" else 0.45,
                      edgecolor="black", linewidth=0.4, label=label)
    damage_axes.set_yticks(range(len(types)), ["%s (%s)" % (name, "player" if side == "player" else "enemy")
                                                for side, _, name in types])
    damage_axes.invert_yaxis()
    damage_axes.set_title("damage dealt per unit of cost")
    value_axes.set_title("cost of the units it destroyed, per unit of cost")
    if len(sets) == 2:
        patches = matplotlib.patches
        value_axes.legend(handles=[patches.Patch(facecolor="grey", edgecolor="black", label="base"),
                                   patches.Patch(facecolor="grey", alpha=0.45, edgecolor="black", label="compare")],
                          loc="lower right")
    return svg_of(matplotlib, figure, "unit-value")


# ---- the page ---------------------------------------------------------------------------------

def number(value, digits):
    return "" if value is None else "%.*f" % (digits, value)


def table(name, columns, rows):
    head = "".join("<th>%s</th>" % html.escape(column) for column in columns)
    body = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % html.escape(str(cell)) for cell in row) for row in rows)
    return '<table class="figures" id="%s"><tr>%s</tr>%s</table>' % (name, head, body)


def stage_cells(index, names):
    stage_id, name = names[index]
    return [index, stage_id, name]


def win_rate_table(rows, names, sets):
    columns = ["stage", "ID", "name", "player", "tables", "battles", "wins", "win rate", "95 % low", "95 % high"]
    if len(sets) == 2:
        columns += ["change", "change 95 % low", "change 95 % high", "moved"]
    cells = []
    for row in rows:
        line = stage_cells(row["stage"], names) + [row["player"], row["set"], row["battles"], row["wins"],
                                                    number(row["rate"], 3), number(row["low"], 3),
                                                    number(row["high"], 3)]
        if len(sets) == 2:
            line += [number(value, 3) for value in row["change"] or (None, None, None)]
            line.append("yes" if row["moved"] else "no")
        cells.append(line)
    return table("win-rate", columns, cells)


def battle_time_table(rows, names):
    columns = ["stage", "ID", "name", "player", "tables", "battles", "min", "lower quartile", "median",
               "upper quartile", "max"]
    cells = [stage_cells(row["stage"], names) + [row["player"], row["set"], row["battles"]] +
             [number(row[key], 1) for key in ("min", "q1", "median", "q3", "max")] for row in rows]
    return table("battle-time", columns, cells)


def economy_table(curves, names):
    columns = ["stage", "ID", "name", "tables", "battle time [s]", "battles running", "median funds", "median army"]
    cells = []
    for curve in curves:
        for second in range(0, len(curve["funds"]), 60):
            cells.append(stage_cells(curve["stage"], names) +
                         [curve["set"], second, curve["running"][second], number(curve["funds"][second], 1),
                          number(curve["army"][second], 1)])
    return table("economy", columns, cells)


def unit_value_table(rows):
    columns = ["side", "type", "name", "tables", "units", "cost", "damage", "kills", "cost destroyed", "lost",
               "damage per cost", "cost destroyed per cost"]
    cells = [[row["side"], row["type"], row["name"], row["set"], row["units"], row["cost"], row["damage"],
              row["kills"], row["killedCost"], row["lost"], number(row["damagePerCost"], 3),
              number(row["valuePerCost"], 3)] for row in rows]
    return table("unit-value", columns, cells)


STYLE = """
body { font-family: "WenQuanYi Micro Hei", sans-serif; margin: 2em auto; padding: 0 1.5em; max-width: 1200px;
       color: #222; }
h1 { font-size: 1.6em; } h2 { margin-top: 2em; border-bottom: 1px solid #ccc; }
.summary { color: #555; }
figure { margin: 1em 0; } figure svg { max-width: 100%; height: auto; }
details { margin: 0.5em 0 1.5em; } summary { cursor: pointer; color: #1f5f9f; }
table.figures { border-collapse: collapse; font-size: 0.85em; margin-top: 0.5em; }
table.figures th, table.figures td { border: 1px solid #ddd; padding: 2px 8px; text-align: right; }
table.figures th { background: #f3f3f3; }
"""


def section(title, explanation, svg, figures_table, rows):
    return ("<h2>%s</h2><p>%s</p><figure>%s</figure><details%s><summary>the figures (%d rows)</summary>%s</details>"
            % (html.escape(title), explanation, svg, " open" if rows <= 40 else "", rows, figures_table))


def page(sections, summary, tables):
    sets = "; ".join("%s: tables %s" % (label, tables[label]) for label in SET_ORDER if label in tables)
    return ("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Armorfront balance report</title>"
            "<style>%s</style></head><body><h1>Armorfront balance report</h1><p class=\"summary\">%s</p>"
            "<p class=\"summary\">%s</p>%s</body></html>\n" % (STYLE, html.escape(summary), html.escape(sets),
                                                             "".join(sections)))


def main():
    args = parse_args()
    start = time.monotonic()
    try:
        battles = read_battles(args.results, args.jobs)
        sets, tables = table_sets(battles)
        tools = plotting()
    except ReportError as error:
        sys.exit("balance report: " + str(error))
    stages = stages_of(sets)
    names = dict(stages)
    rates = win_rates(sets, stages)
    times = battle_times(sets, stages)
    curves = economy(sets, stages)
    values = unit_values(sets)
    compare_note = (" The change is the compared set's win rate less the base set's, with its 95 % interval (Newcombe's,"
                    " from the two Wilson intervals); stages whose change leaves out 0, where the win rate moved by"
                    " more than the intervals allow, are marked." if len(sets) == 2 else "")
    sections = [
        section("Win rate per stage", "Wins out of the battles of each stage, with the 95 % Wilson score interval."
                + compare_note, plot_win_rates(tools, rates, stages, sets), win_rate_table(rates, names, sets),
                len(rates)),
        section("Battle time per stage", "How long the battles lasted, in seconds of battle clock: the boxes span"
                " the quartiles, the whiskers 1.5 times that span.", plot_battle_times(tools, times, stages, sets),
                battle_time_table(times, names), len(times)),
        section("Funds and army over battle time", "The built-in player's median funds and number of living units"
                " (the base not counted) at every second, over the battles still running then, drawn faint once"
                " fewer than half of them run; the table gives every minute.", plot_economy(tools, curves, stages, sets), economy_table(curves, names),
                sum(len(range(0, len(curve["funds"]), 60)) for curve in curves)),
        section("What each unit type is worth for its price", "Over the built-in player's battles of every"
                " stage: the hit points each unit type took off the other side, and the cost of the units it"
                " destroyed, for every unit of its own cost (the records' Cost when the units joined).",
                plot_unit_values(tools, values, sets), unit_value_table(values), len(values)),
    ]
    seconds = time.monotonic() - start
    lines = []
    if args.played:
        lines.append("%d battles played in %.1f s wall on %d processes (%.1f battles/s)"
                     % (args.played, args.seconds, args.jobs, args.played / max(args.seconds, 1e-9)))
    lines.append("report made from %d battles in %.1f s wall (%.1f battles/s)"
                 % (len(battles), seconds, len(battles) / max(seconds, 1e-9)))
    os.makedirs(args.out, exist_ok=True)
    target = os.path.join(args.out, "index.html")
    with open(target, "w", encoding="utf-8") as out:
        out.write(page(sections, "; ".join(lines), tables))
    for line in lines:
        print("balance: " + line)
    print("balance: the report is " + target)


if __name__ == "__main__":
    main()
