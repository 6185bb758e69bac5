"""End-to-end tests: the built programs run as a user runs them, on the native twin or under Wine.

Options: --target native|windows and --build-dir <the CMake build directory of that target>.
"""
import os
import pathlib
import re
import subprocess

import pytest

WINE64 = "/usr/lib/wine/wine64"


def pytest_addoption(parser):
    parser.addoption("--target", choices=["native", "windows"], default="native")
    parser.addoption("--build-dir", default=None)


class Target:
    """How to run a program of one target, and how paths look to it."""

    def __init__(self, kind, build_dir):
        self.kind = kind
        self.build_dir = pathlib.Path(build_dir).resolve()

    @property
    def windows(self):
        return self.kind == "windows"

    def path(self, p):
        """A host path as the program sees it (Z:\\... under Wine)."""
        p = str(p)
        if self.windows and p.startswith("/"):
            return "Z:" + p.replace("/", "\\")
        return p

    def join(self, *parts):
        """A path joined in the program's own flavour, as it would print it."""
        return ("\\" if self.windows else "/").join(parts)

    def command(self, program, args=()):
        program = str(program)
        return ([WINE64, program] if self.windows else [program]) + [str(a) for a in args]

    def run(self, program, args=(), env=None, cwd=None, timeout=60, stdin=subprocess.DEVNULL):
        """Runs a program to its end; stdout and stderr are bytes, exactly as written."""
        full_env = dict(os.environ)
        if self.windows:
            full_env.setdefault("WINEDEBUG", "-all")
        if env:
            for name, value in env.items():
                if value is None:
                    full_env.pop(name, None)
                else:
                    full_env[name] = value
        return subprocess.run(self.command(program, args), env=full_env, cwd=cwd, timeout=timeout,
                              stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def popen(self, program, args=(), env=None, cwd=None, **kwargs):
        full_env = dict(os.environ)
        if self.windows:
            full_env.setdefault("WINEDEBUG", "-all")
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        return subprocess.Popen(self.command(program, args), env=full_env, cwd=cwd, **kwargs)

    def cache_value(self, name):
        """A variable of the build's CMake cache, such as the payload digest the programs were built with."""
        cache = (self.build_dir / "CMakeCache.txt").read_text()
        match = re.search(r"^" + re.escape(name) + r":[A-Z]+=(.*)$", cache, re.MULTILINE)
        assert match, f"{name} missing from the CMake cache"
        return match.group(1)

    @property
    def newline(self):
        """The line end of a program that writes through the C runtime's text mode."""
        return b"\r\n" if self.windows else b"\n"


@pytest.fixture(scope="session")
def target(request):
    kind = request.config.getoption("--target")
    build_dir = request.config.getoption("--build-dir")
    if build_dir is None:
        build_dir = pathlib.Path(__file__).resolve().parents[2] / "build" / kind
    return Target(kind, build_dir)


@pytest.fixture(scope="session")
def bin_dir(target):
    return target.build_dir / "bin"
