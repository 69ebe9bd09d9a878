"""One measured run of a command: wall and CPU seconds, peak resident size and exit status."""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

GNU_TIME = "/usr/bin/time"

Run = collections.namedtuple("Run", "seconds cpu_seconds peak_kb status")


def run(command, check=False):
    """The peak is GNU time's %M: the ru_maxrss of a child Python starts keeps Python's own peak across exec."""
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"measuring needs GNU time ({GNU_TIME}, Debian package time)")
    if shutil.which(command[0]) is None:
        raise FileNotFoundError(f"no program {command[0]}")
    with tempfile.NamedTemporaryFile("r") as report, tempfile.TemporaryFile() as messages:
        start = time.perf_counter()
        process = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", report.name, *command],
                                   stdout=subprocess.DEVNULL, stderr=messages if check else subprocess.DEVNULL)
        _, wait_status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(wait_status)
        text = report.read()
        # time exits with 128 + N when the command was killed by signal N: give -N, as Popen does.
        killed = re.search(r"terminated by signal (\d+)", text)
        status = -int(killed.group(1)) if killed else process.returncode
        if check and status != 0:
            messages.seek(0)
            sys.exit(f"{' '.join(command)} failed ({status}): {messages.read().decode(errors='replace').strip()}")
        return Run(seconds, usage.ru_utime + usage.ru_stime, int(text.split()[-1]), status)


def best_cpu_seconds(command, runs=3):
    """The least CPU seconds of `runs` runs of `command`, or None when one fails."""
    results = [run(command) for _ in range(runs)]
    return None if any(r.status != 0 for r in results) else min(r.cpu_seconds for r in results)


def alternating(ours_command, peer_command, runs):
    """Both commands' runs, `runs` each, alternately and each first in turn, so that both see the
    same moments of a shared machine: (ours, peer), lists of Run."""
    ours, peer = [], []
    for turn in range(runs):
        pair = [(ours_command, ours), (peer_command, peer)]
        for command, results in pair if turn % 2 == 0 else reversed(pair):
            results.append(run(command))
    return ours, peer
