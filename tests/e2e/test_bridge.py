"""The bridge program as a user runs it: exact bytes on both streams and the exit code."""
import re

import pytest

USAGE = b"usage: lumenstack-kicad-native-bridge --version|--self-test"


@pytest.fixture(scope="module")
def bridge(bin_dir):
    program = bin_dir / "lumenstack-kicad-native-bridge.exe"
    assert program.is_file(), f"not built: {program}"
    return program


@pytest.fixture(scope="module")
def payload_digest(target):
    """The digest the build was configured with: what line 5 of the report must carry."""
    cache = (target.build_dir / "CMakeCache.txt").read_text()
    match = re.search(r"^LUMENSTACK_HOST_PAYLOAD_SHA256:STRING=(.*)$", cache, re.MULTILINE)
    assert match, "LUMENSTACK_HOST_PAYLOAD_SHA256 missing from the CMake cache"
    return match.group(1).encode()


def lines(target, *texts):
    return b"".join(text + target.newline for text in texts)


def report(target, digest):
    return lines(
        target,
        b"lumenstack-kicad-native-bridge 0.1.0",
        b"kicad_version=10.0.5",
        b"host_mode=compiled_kicad_aui",
        b"editors=eeschema,pcbnew",
        b"host_payload_sha256=" + digest,
        b"protocol=lumenstack.native_host.v1",
        b"service_protocol=lumenstack.native_host.service.v1",
        b"loaded_window_receipt=lumenstack.native_loaded_window_receipt.v1",
        b"presentation=lumenstack.kicad_native_host_bridge_presentation.v1",
        b"trusted_project_mutation=forbidden",
    )


# Arguments -> what the run must give: "report", "pass" or "usage".
COMMAND_LINES = [
    ((), "usage"),
    (("--version",), "report"),
    (("--version", "--self-test", "extra"), "report"),
    (("--self-test",), "pass"),
    (("--self-test", "--version"), "pass"),
    (("",), "usage"),
    (("extra", "--version"), "usage"),
    (("version",), "usage"),
    (("--VERSION",), "usage"),
    (("--Version",), "usage"),
    (("--Self-Test",), "usage"),
    (("--vers",), "usage"),
    (("--self",), "usage"),
    (("--version=1",), "usage"),
    (("--self-test=yes",), "usage"),
    (("-version",), "usage"),
    (("-self-test",), "usage"),
    (("--version ",), "usage"),
    (("--self-test ",), "usage"),
    (("--versions",), "usage"),
    (("--self-tests",), "usage"),
]


@pytest.mark.parametrize("args,outcome", COMMAND_LINES, ids=[repr(a) for a, _ in COMMAND_LINES])
def test_command_line(target, bridge, payload_digest, args, outcome):
    want = {
        "report": (report(target, payload_digest), b"", 0),
        "pass": (lines(target, b"bridge-contract=pass"), b"", 0),
        "usage": (b"", lines(target, USAGE), 2),
    }[outcome]
    run = target.run(bridge, args)
    got = (run.stdout, run.stderr, run.returncode)
    assert got == want, f"args {args!r}: got {got!r}, want {want!r}"


def test_report_is_the_same_bytes_every_run(target, bridge):
    first = target.run(bridge, ["--version"])
    second = target.run(bridge, ["--version"])
    assert first.stdout == second.stdout
    fifth = first.stdout.split(target.newline)[4]
    assert re.fullmatch(rb"host_payload_sha256=[0-9a-f]{64}", fifth), fifth
