#!/usr/bin/env python3
"""The verification benchmark: the speed ratio from verification_bench, then the peak resident memory of
the package's own launcher running --diagnostics, measured by /usr/bin/time -v.

Reports the figures and their goals; fails only when something does not work, never on a figure.

  run_bench.py <verification_bench> <package root> <digest file> [rounds]
"""
import pathlib
import re
import subprocess
import sys


def main(bench, root, digest_file, rounds="3"):
    launcher = pathlib.Path(root) / "bin" / "lumenstack-kicad.exe"
    digest = pathlib.Path(digest_file).read_text().strip()
    speed = subprocess.run([bench, str(launcher), digest, rounds], check=True)

    env = {"PATH": "/usr/bin:/bin"}  # no test-mode or editor-target variables from the caller
    timed = subprocess.run(["/usr/bin/time", "-v", str(launcher), "--diagnostics"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if timed.returncode != 0:
        sys.exit("launcher failed with status %d:\n%s" % (timed.returncode, timed.stderr))
    if digest not in timed.stdout:
        sys.exit("the document does not carry the package manifest digest:\n" + timed.stdout)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", timed.stderr).group(1))
    elapsed = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", timed.stderr).group(1)
    print("launcher --diagnostics: peak resident memory %.1f MiB (goal < 10 MiB), wall clock %s"
          % (peak / 1024, elapsed))
    return speed.returncode


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
