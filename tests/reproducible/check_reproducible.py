#!/usr/bin/env python3
"""Rebuilds the launcher and the bridge in a second build directory, configured with the programs alone
and this build's settings, and compares their SHA-256 digests with this build's programs. For the
Windows programs it also checks that the signed test package's bridge, with its signature removed by
osslsigncode, is the rebuilt unsigned bridge byte for byte."""
import argparse
import hashlib
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ["lumenstack-kicad", "lumenstack-kicad-native-bridge"]
# Everything that decides the programs' bytes; the rest of the cache concerns tests and tools.
SETTINGS = ["CMAKE_BUILD_TYPE", "CMAKE_TOOLCHAIN_FILE", "CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER",
            "LUMENSTACK_WARNINGS_AS_ERRORS", "LUMENSTACK_HOST_PAYLOAD_SHA256",
            "LUMENSTACK_EXPECTED_PACKAGE_MANIFEST_SHA256", "LUMENSTACK_EXPECTED_SOURCE_SHA",
            "LUMENSTACK_MANAGED_SERVICE_URL"]


def cache_values(build_dir):
    cache = (build_dir / "CMakeCache.txt").read_text()
    values = {}
    for name in SETTINGS + ["CMAKE_GENERATOR"]:
        match = re.search(r"^" + name + r":[A-Z]+=(.*)$", cache, re.MULTILINE)
        if match:
            values[name] = match.group(1)
    return values


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def rebuild(source_dir, build_dir, rebuild_dir):
    values = cache_values(build_dir)
    configure = ["cmake", "-S", str(source_dir), "-B", str(rebuild_dir), "-G", values.pop("CMAKE_GENERATOR"),
                 "-DLUMENSTACK_PROGRAMS_ONLY=ON"]
    configure += ["-D%s=%s" % (name, value) for name, value in values.items()]
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(rebuild_dir), "--target", *PROGRAMS], check=True,
                   stdout=subprocess.DEVNULL)


def compare_programs(build_dir, rebuild_dir):
    failures = 0
    for name in PROGRAMS:
        first, second = build_dir / "bin" / (name + ".exe"), rebuild_dir / "bin" / (name + ".exe")
        a, b = digest(first), digest(second)
        print("%s  %s\n%s  %s" % (a, first, b, second))
        if a != b:
            print("DIFFERENT: %s" % name)
            failures += 1
    return failures


def compare_without_signature(build_dir, rebuild_dir):
    """The signed package's bridge, with its signature removed, against the rebuilt unsigned bridge."""
    signed = build_dir / "packages" / "signed" / "bin" / "lumenstack-kicad-native-bridge.exe"
    if not signed.is_file():
        print("no signed package in this build: signature removal not checked")
        return 0
    rebuilt = rebuild_dir / "bin" / "lumenstack-kicad-native-bridge.exe"
    with tempfile.TemporaryDirectory() as scratch:
        unsigned = pathlib.Path(scratch) / "unsigned.exe"
        subprocess.run(["osslsigncode", "remove-signature", "-in", str(signed), "-out", str(unsigned)],
                       check=True, stdout=subprocess.DEVNULL)
        a, b, c = digest(signed), digest(unsigned), digest(rebuilt)
    print("%s  %s (signed)\n%s  the same without its signature\n%s  %s" % (a, signed, b, c, rebuilt))
    if a == c:
        print("NOT SIGNED: the signed package's bridge is the unsigned build")
        return 1
    if b != c:
        print("DIFFERENT: the unsigned bridge is not the rebuilt one")
        return 1
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True, type=pathlib.Path)
    parser.add_argument("--build-dir", required=True, type=pathlib.Path)
    args = parser.parse_args(argv)
    build_dir = args.build_dir.resolve()
    rebuild_dir = build_dir / "reproducible-rebuild"
    rebuild(args.source_dir.resolve(), build_dir, rebuild_dir)
    failures = compare_programs(build_dir, rebuild_dir)
    if shutil.which("osslsigncode"):
        failures += compare_without_signature(build_dir, rebuild_dir)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
