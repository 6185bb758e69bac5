"""Running the launcher of a test package in its launch mode, and reading what its children saw.

The package's stand-in editor and interpreter write reports (one JSON line each) to the files named by
LUMENSTACK_STANDIN_REPORT and LUMENSTACK_STANDIN_SIDECAR_REPORT, which pass through the launcher.
"""
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import time

# A verified package whose KiCad programs and interpreter are the stand-ins.
PACKAGE = "release"
RECOVERY = b"Recovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.\n"
STAND_INS = ("pcbnew.exe", "eeschema.exe", "python.exe")
# Variables that steer a launch; every run starts with none of them, whatever the caller's shell holds.
STEERING = [
    "LUMENSTACK_LAUNCH_TEST_MODE", "LUMENSTACK_KICAD_EDITOR_TARGET", "LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET",
    "LUMENSTACK_NATIVE_HOST_SERVICE_TCP", "LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE",
    "LUMENSTACK_NATIVE_SERVER_URL", "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE", "LUMENSTACK_STANDIN_EDITOR_EXIT",
    "LUMENSTACK_STANDIN_EDITOR_WAIT", "LUMENSTACK_STANDIN_SIDECAR_MODE",
]


def startup_error(text):
    return b"Lumenstack startup error: " + text.encode() + b"\n" + RECOVERY


def host_path(target, path):
    """A path a program printed, as a path of this machine (C:\\... lies in the Wine prefix)."""
    if not target.windows:
        return pathlib.Path(path)
    match = re.fullmatch(r"([A-Za-z]):[\\/]?(.*)", path)
    assert match, f"not a drive path: {path}"
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    drive = pathlib.Path(prefix, "dosdevices", match.group(1).lower() + ":")
    return pathlib.Path(os.path.realpath(drive)) / match.group(2).replace("\\", "/")


class Report:
    """What one stand-in received."""

    def __init__(self, data):
        self.data = data
        self.arguments = data["arguments"]
        self.entries = data["environment"]
        self.working_directory = data["working_directory"]

    def named(self, name):
        """Values of the entries with exactly this name, in order."""
        return [e[len(name) + 1:] for e in self.entries if e.split("=", 1)[0] == name]

    def value(self, name):
        values = self.named(name)
        assert len(values) == 1, f"{name}: {values}"
        return values[0]

    def names_upper(self):
        return {e.split("=", 1)[0].upper() for e in self.entries}


def read_report(path):
    if not path.exists():
        return None
    return Report(json.loads(path.read_bytes().decode("utf-8", "surrogateescape")))


def stand_ins_running(target, bin_dir):
    """(pid, command line) of every process started from the package's program directory."""
    forms = [str(bin_dir).lower(), target.path(bin_dir).lower()]
    found = []
    for proc in pathlib.Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            command = (proc / "cmdline").read_bytes().replace(b"\0", b" ").decode("utf-8", "replace")
        except OSError:
            continue
        lowered = command.lower()
        if any(form in lowered for form in forms) and any(name in lowered for name in STAND_INS):
            found.append((int(proc.name), command))
    return found


def kill_stand_ins(target, bin_dir):
    """After a failed test: ends what it left running from its own package copy, by pid."""
    for pid, _ in stand_ins_running(target, bin_dir):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def assert_no_stand_in_left(target, bin_dir):
    deadline = time.monotonic() + 5
    while stand_ins_running(target, bin_dir) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert stand_ins_running(target, bin_dir) == []


class Outcome:
    def __init__(self, returncode, stdout, stderr, editor, sidecar):
        self.returncode, self.stdout, self.stderr = returncode, stdout, stderr
        self.editor, self.sidecar = editor, sidecar

    def check_success(self):
        assert (self.returncode, self.stderr) == (0, b""), self.stderr

    @property
    def nonce(self):
        return self.editor.value("LUMENSTACK_NATIVE_LAUNCH_NONCE")


class Package:
    """A copy of the test package in a directory of its own (a blank in its name), and its launches."""

    def __init__(self, target, source, root, work):
        shutil.copytree(source, root, symlinks=True)
        self.target, self.root, self.work = target, root, work
        self.bin = root / "bin"
        self.launcher = self.bin / "lumenstack-kicad.exe"
        self.count = 0
        self.running = []
        # Natively the per-user folders are the test's own; under Wine they come from the Wine profile.
        self.appdata, self.localappdata = work / "Roaming", work / "Local"

    def environment(self, env, test_mode):
        self.count += 1
        reports = self.work / f"reports-{self.count}"
        reports.mkdir(parents=True)
        full = {name: None for name in STEERING}
        full["LUMENSTACK_STANDIN_REPORT"] = self.target.path(reports / "editor.json")
        full["LUMENSTACK_STANDIN_SIDECAR_REPORT"] = self.target.path(reports / "sidecar.json")
        if test_mode:
            full["LUMENSTACK_LAUNCH_TEST_MODE"] = "1"
        if not self.target.windows:
            full["APPDATA"], full["LOCALAPPDATA"] = str(self.appdata), str(self.localappdata)
        full.update(env or {})
        return full, reports

    def run(self, args=(), env=None, cwd=None, test_mode=True, timeout=60, program=None):
        """One launch to its end; `program` runs something else (such as cmd) in the launch's place."""
        full, reports = self.environment(env, test_mode)
        result = self.target.run(program or self.launcher, args, env=full, cwd=cwd, timeout=timeout)
        assert_no_stand_in_left(self.target, self.bin)
        return Outcome(result.returncode, result.stdout, result.stderr, read_report(reports / "editor.json"),
                       read_report(reports / "sidecar.json"))

    def start(self, args=(), env=None, test_mode=True):
        """A launch left running, for interrupting it."""
        full, reports = self.environment(env, test_mode)
        process = self.target.popen(self.launcher, args, env=full, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        launch = RunningLaunch(self, process, reports)
        self.running.append(launch)
        return launch

    def close(self):
        for launch in self.running:
            if launch.process.poll() is None:
                launch.process.kill()
                launch.process.wait()
        kill_stand_ins(self.target, self.bin)


class RunningLaunch:
    def __init__(self, package, process, reports):
        self.package, self.process, self.reports = package, process, reports

    def wait_for_editor(self, timeout=30):
        path = self.reports / "editor.json"
        deadline = time.monotonic() + timeout
        while not path.exists():
            assert self.process.poll() is None, self.process.communicate()
            assert time.monotonic() < deadline, "the editor did not start"
            time.sleep(0.05)
        return read_report(path)

    def interrupt(self):
        """Ctrl+C: SIGINT to the launcher (under Wine it arrives as CTRL_C_EVENT)."""
        os.kill(self.process.pid, signal.SIGINT)

    def finish(self, timeout=30):
        out, err = self.process.communicate(timeout=timeout)
        return Outcome(self.process.returncode, out, err, read_report(self.reports / "editor.json"),
                       read_report(self.reports / "sidecar.json"))
