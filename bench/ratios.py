#!/usr/bin/env python3
"""The figures of docs/PERFORMANCE.md from vorna_bench's JSON output.

    vorna_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true \
        --benchmark_out=bench.json --benchmark_out_format=json
    bench/ratios.py bench.json [more.json...]   (a later file's figures replace an earlier one's)

Processor time, the median of the repetitions (or the single run), so a busy machine's waiting
does not count. The disk benchmarks are given in wall time, which is what they measure.
"""
import json
import sys

SAMPLES = ["first_run_134B", "hand_64KiB_utf8", "hand_64KiB_utf16", "hand_8MiB_utf8", "hand_8MiB_utf16"]
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def t(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds * 1e9:.3g} ns"


def load(paths):
    runs = []
    for path in paths:
        with open(path) as f:
            runs += json.load(f)["benchmarks"]
    figures = {}
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") not in ("median", "BigO", "RMS"):
            continue
        name = run.get("run_name", run["name"])
        if run.get("aggregate_name") in ("BigO", "RMS"):
            figures[run["name"]] = run
            continue
        scale = UNIT[run["time_unit"]]
        figures[name] = {"cpu": run["cpu_time"] * scale, "real": run["real_time"] * scale}
    return figures


def main():
    f = load(sys.argv[1:])
    print("| file | IniStore load | inih, same model | inih, nothing kept | IniStore / inih model | IniStore / inih bare |")
    print("|---|---|---|---|---|---|")
    for s in SAMPLES:
        store, model, bare = f[f"IniStoreLoad/{s}"]["cpu"], f[f"InihModel/{s}"]["cpu"], f[f"InihCount/{s}"]["cpu"]
        print(f"| {s} | {t(store)} | {t(model)} | {t(bare)} | {store / model:.2f} | {store / bare:.2f} |")
    print()
    print("| file | load | one store | WriteSettings in memory | replace on disk (wall) | WriteSettings with disk (wall) |")
    print("|---|---|---|---|---|---|")
    for s in SAMPLES:
        load_, store = f[f"IniStoreLoad/{s}"]["cpu"], f[f"IniStoreWriteText/{s}"]["cpu"]
        memory = f[f"WriteSettingsInMemory/{s}"]["cpu"]
        replace = f[f"ReplaceFileOnDisk/{s}/real_time"]["real"]
        disk = f[f"WriteSettingsOnDisk/{s}/real_time"]["real"]
        print(f"| {s} | {t(load_)} | {t(store)} | {t(memory)} ({memory / load_:.1f} loads) | {t(replace)} | {t(disk)} |")
    print()
    for enc in ("utf8", "utf16"):
        sizes = sorted((int(k.rsplit("/", 1)[1]), v) for k, v in f.items()
                       if k.startswith(f"WriteSettingsScaling/{enc}/") and "cpu" in v)
        big_o, rms = f[f"WriteSettingsScaling/{enc}_BigO"], f[f"WriteSettingsScaling/{enc}_RMS"]
        first, last = sizes[0], sizes[-1]
        print(f"WriteSettings {enc}: fit {big_o['big_o']} coefficient {big_o['cpu_coefficient']:.1f} "
              f"RMS {rms['rms'] * 100:.0f} %; size x{last[0] / first[0]:.0f} "
              f"-> time x{last[1]['cpu'] / first[1]['cpu']:.0f}")
    print()
    print(f"GetRunParams: {t(f['GetRunParams']['cpu'])}; game argv: {t(f['GameArgv']['cpu'])}")


if __name__ == "__main__":
    main()
