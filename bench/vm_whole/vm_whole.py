#!/usr/bin/env python3
"""The interpreter against C, as whole processes.

For every workload: assemble its image with zbasm, compile its C twin with
the C compiler (-O2) in the same run, then time both as whole processes
pinned to one core with taskset (CPU time of each process), at the workload's size N and at N = 1 (the
start-up, loading and exit that the difference leaves out). Each round runs
the four processes back to back; the ratio of a round is
(vm(N) - vm(1)) / (c(N) - c(1)). Prints the min and the median over the
rounds, and fails when the VM's output differs from the C twin's.
"""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# name, N, extra C flags (the array loop is compared with scalar C)
WORKLOADS = [
    ("register_loop", 200_000_000, []),
    ("fib", 35, []),
    ("array_loop", 20_000, ["-fno-tree-vectorize"]),
]


def run(cmd):
    """The process's CPU time (user + system) and its output. CPU time rather
    than wall time: on a shared machine a pinned process still waits for its
    core, and that wait is not the program's."""
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise subprocess.CalledProcessError(proc.returncode, cmd)
    return usage.ru_utime + usage.ru_stime, out.strip()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runner", required=True)
    p.add_argument("--zbasm", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--cpu", default=os.environ.get("ORVA_BENCH_CPU", "2"))
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--cc", default=os.environ.get("CC", "gcc"))
    p.add_argument("only", nargs="*", help="workload names (default: all)")
    args = p.parse_args()
    os.makedirs(args.work, exist_ok=True)
    pin = ["taskset", "-c", args.cpu]
    failed = False
    print(f"cpu {args.cpu}, {args.rounds} rounds, C: {args.cc} -O2")
    for name, n, cflags in WORKLOADS:
        if args.only and name not in args.only:
            continue
        image = os.path.join(args.work, name + ".zb")
        native = os.path.join(args.work, name)
        subprocess.run([args.zbasm, os.path.join(HERE, name + ".zbs"), "-o", image], check=True)
        subprocess.run([args.cc, "-O2", *cflags, os.path.join(HERE, name + ".c"), "-o", native], check=True)
        vm_cmd = lambda k: pin + [args.runner, image, str(k)]
        c_cmd = lambda k: pin + [native, str(k)]
        ratios, vm_times, c_times = [], [], []
        for _ in range(args.rounds):
            vm_n, vm_out = run(vm_cmd(n))
            vm_1, _ = run(vm_cmd(1))
            c_n, c_out = run(c_cmd(n))
            c_1, _ = run(c_cmd(1))
            if vm_out != c_out:
                print(f"{name}: the VM printed {vm_out}, C printed {c_out}", file=sys.stderr)
                failed = True
            vm_times.append(vm_n - vm_1)
            c_times.append(c_n - c_1)
            ratios.append((vm_n - vm_1) / (c_n - c_1))
        print(f"{name:14} N={n:<11} x_native min {min(ratios):5.2f} median {statistics.median(ratios):5.2f}"
              f"   vm {min(vm_times) * 1e3:8.1f} ms   C {min(c_times) * 1e3:7.1f} ms (min)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
