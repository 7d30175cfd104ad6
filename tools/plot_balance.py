#!/usr/bin/env python3
"""Draws a balance run's balance.csv as a PNG chart: win rate, battle time and coins paid per
level (the time and coins as box plots with each battle as a dot).

    /usr/bin/python3 tools/plot_balance.py balance.csv balance.png

`zorvex --simulate` runs it after its battles. Needs Debian's python3-matplotlib; without it
the helper says so and exits 3.
"""

import csv
import random
import sys

MISSING_LIBRARY = 3


def read_rows(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    for r in rows:
        r["level"] = int(r["level"])
        r["battle_time"] = float(r["battle_time"])
        r["coins_paid"] = float(r["coins_paid"])
    return rows


def main(argv):
    if len(argv) != 3:
        print("usage: plot_balance.py BALANCE.CSV OUT.PNG", file=sys.stderr)
        return 2
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("plot_balance: matplotlib is missing; install python3-matplotlib", file=sys.stderr)
        return MISSING_LIBRARY

    rows = read_rows(argv[1])
    levels = sorted({r["level"] for r in rows})
    if not levels:
        print("plot_balance: the table has no battles", file=sys.stderr)
        return 1
    # Time and coins of battles that ended by their rules; an error row has neither.
    ended = [r for r in rows if r["outcome"] in ("won", "lost")]
    win_rate = []
    for level in levels:
        of_level = [r for r in rows if r["level"] == level]
        win_rate.append(100.0 * sum(r["outcome"] == "won" for r in of_level) / len(of_level))

    mode = rows[0]["mode"]
    skill = rows[0]["skill"] or "default"
    fig, axes = plt.subplots(3, 1, figsize=(10, 11), sharex=True)
    fig.suptitle(f"Balance run: {mode}, skill {skill}, {len(rows)} battles")
    positions = list(range(len(levels)))

    axes[0].bar(positions, win_rate, color="#4c8bd6")
    axes[0].set_ylim(0, 105)
    axes[0].set_ylabel("win rate (%)")
    for x, rate in zip(positions, win_rate):
        axes[0].text(x, rate + 1, f"{rate:.0f}", ha="center", va="bottom", fontsize=8)

    # The dots' sideways jitter only spreads them apart; a fixed seed keeps the chart the same.
    jitter = random.Random(1)
    for ax, key, label in ((axes[1], "battle_time", "battle time (s)"),
                           (axes[2], "coins_paid", "coins paid")):
        data = [[r[key] for r in ended if r["level"] == level] for level in levels]
        shown = [i for i, d in enumerate(data) if d]
        if shown:
            ax.boxplot([data[i] for i in shown], positions=shown, widths=0.5, showfliers=False)
        for i, d in enumerate(data):
            xs = [i + jitter.uniform(-0.18, 0.18) for _ in d]
            ax.scatter(xs, d, s=10, alpha=0.6, color="#d6604c", zorder=3)
        ax.set_ylim(bottom=0)
        ax.set_ylabel(label)
        ax.grid(axis="y", alpha=0.3)

    axes[2].set_xticks(positions)
    axes[2].set_xticklabels([str(level) for level in levels])
    axes[2].set_xlabel("level")
    fig.tight_layout()
    fig.savefig(argv[2], dpi=80)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
