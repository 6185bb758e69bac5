"""The compiled-host probes as a user meets them: the package whose bridge is the fake bridge, steered
through the environment that the launcher passes on to its probes."""
import json

import pytest

RECOVERY = b"Recovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.\n"
NOT_KICAD = "package-owned kicad-cli is not KiCad 10.0.5"
OMITTED = "compiled native bridge identity probe omitted "
STEERING = ["LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE", "LUMENSTACK_STANDIN_CLI_OUTPUT", "LUMENSTACK_STANDIN_CLI_EXIT",
            "LUMENSTACK_LAUNCH_TEST_MODE"]


@pytest.fixture(scope="module")
def launcher(target):
    program = target.build_dir / "packages" / "steerable" / "bin" / "lumenstack-kicad.exe"
    assert program.is_file(), f"test package not built: {program}"
    return program


@pytest.fixture(scope="module")
def payload_digest(target):
    return target.cache_value("LUMENSTACK_HOST_PAYLOAD_SHA256")


def run(target, launcher, args, steering):
    env = {name: None for name in STEERING}
    env.update(steering)
    return target.run(launcher, args, env=env)


# Steering -> the startup error, or None when the probes pass. "{digest}" is the build's payload digest.
CASES = [
    ({}, None),
    ({"LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE": "stderr,crlf,shuffle"}, None),
    ({"LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE": "trailing-blank"}, OMITTED + "kicad_version=10.0.5"),
    ({"LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE": "lone-cr"}, OMITTED + "host_mode=compiled_kicad_aui"),
    ({"LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE": "no-editors"}, OMITTED + "editors=eeschema,pcbnew"),
    ({"LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE": "wrong-digest"}, OMITTED + "host_payload_sha256={digest}"),
    ({"LUMENSTACK_STANDIN_BRIDGE_MISBEHAVE": "exit-1"}, "compiled native bridge version probe failed: exit status 1"),
    ({"LUMENSTACK_STANDIN_CLI_OUTPUT": "KiCad 10.0.5-rc1 (release build)\n"}, None),
    ({"LUMENSTACK_STANDIN_CLI_OUTPUT": "10.0.50\n"}, NOT_KICAD),
    ({"LUMENSTACK_STANDIN_CLI_EXIT": "1"}, NOT_KICAD),
]


@pytest.mark.parametrize("steering,error", CASES, ids=[str(s) for s, _ in CASES])
def test_diagnostics_runs_the_probes(target, launcher, payload_digest, steering, error):
    result = run(target, launcher, ["--diagnostics"], steering)
    if error is None:
        assert (result.returncode, result.stderr) == (0, b"")
        assert json.loads(result.stdout)["compiled_host_payload_sha256"] == payload_digest
    else:
        want = b"Lumenstack startup error: " + error.format(digest=payload_digest).encode() + b"\n" + RECOVERY
        assert (result.returncode, result.stdout, result.stderr) == (78, b"", want)


# The self-test and the launch mode need the probes too; a failed probe ends them before anything starts.
@pytest.mark.parametrize("args", [["--self-test"], []], ids=["self-test", "launch"])
def test_every_run_mode_stops_at_a_failed_probe(target, launcher, args):
    result = run(target, launcher, args, {"LUMENSTACK_STANDIN_CLI_EXIT": "1"})
    assert (result.returncode, result.stdout, result.stderr) == (
        78, b"", b"Lumenstack startup error: " + NOT_KICAD.encode() + b"\n" + RECOVERY)


def test_probes_run_in_the_package_bin(target, launcher, tmp_path):
    """Windows looks for a program's DLLs in its working directory first: the probes must not run in
    the user's folder, whatever it holds. Arguments and environment reach them as before."""
    user_folder = tmp_path / "Downloads"
    user_folder.mkdir()
    reports = {"bridge": tmp_path / "bridge.json", "cli": tmp_path / "cli.json"}
    steering = {"LUMENSTACK_STANDIN_BRIDGE_REPORT": target.path(reports["bridge"]),
                "LUMENSTACK_STANDIN_CLI_REPORT": target.path(reports["cli"]), "LUMENSTACK_PROBE_MARK": "m 1"}
    env = {name: None for name in STEERING}
    env.update(steering)
    result = target.run(launcher, ["--diagnostics"], env=env, cwd=user_folder)
    assert (result.returncode, result.stderr) == (0, b"")
    for name, path in reports.items():
        report = json.loads(path.read_text())
        assert report["working_directory"] == target.path(launcher.parent), name
        assert report["arguments"] == ["--version"], name
        for variable, value in steering.items():
            assert f"{variable}={value}" in report["environment"], (name, variable)
