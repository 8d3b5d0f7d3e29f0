#!/usr/bin/env python3
"""Runs bridge_bench several times, one process each, and prints every
counter of every benchmark as minimum / median / maximum over the runs.

    python3 dev/bench/repeat.py build/native-bench/bin/bridge_bench [runs, default 3]
        [more bridge_bench flags, e.g. --benchmark_filter=Burst]
"""
import json
import statistics
import subprocess
import sys
import tempfile


def run_once(program, flags):
    with tempfile.NamedTemporaryFile(suffix='.json') as out:
        subprocess.run([program, '--benchmark_out=' + out.name,
                        '--benchmark_out_format=json'] + flags,
                       check=True, stdout=subprocess.DEVNULL)
        return json.load(open(out.name))


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    flags = sys.argv[3:]
    values = {}  # (benchmark, counter) -> [value of each run]
    order = []
    for _ in range(runs):
        report = run_once(program, flags)
        for bench in report['benchmarks']:
            for key, value in bench.items():
                if not isinstance(value, (int, float)) or key in (
                        'iterations', 'real_time', 'cpu_time', 'repetitions',
                        'repetition_index', 'threads', 'family_index',
                        'per_family_instance_index'):
                    continue
                name = (bench['name'], key)
                if name not in values:
                    values[name] = []
                    order.append(name)
                values[name].append(value)
    print(f'{runs} runs of {program}')
    for name in order:
        v = values[name]
        print(f'{name[0]:55} {name[1]:26} {min(v):14.4g} '
              f'{statistics.median(v):14.4g} {max(v):14.4g}   n={len(v)}')


if __name__ == '__main__':
    main()
