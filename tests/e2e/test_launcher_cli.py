"""The launcher run as a user runs it: command line, run modes and the way every failure ends."""
import json
import os
import re
import shutil
import subprocess

import pytest

USAGE = (b"Usage of lumenstack-kicad:\n"
         b"  -diagnostics\n"
         b"    \tverify the installed release and emit JSON\n"
         b"  -editor-target string\n"
         b"    \teeschema or pcbnew\n"
         b"  -self-test\n"
         b"    \trun manifest and compiled-host probes without opening an editor\n")
RECOVERY = b"Recovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.\n"
DOCUMENT_KEYS = ["schema_version", "status", "version", "source_sha", "source_tree_sha", "editor_target",
                 "package_manifest_sha256", "compiled_host_payload_sha256"]
INVALID_TARGET = "editor target must be eeschema or pcbnew"
# Variables the launcher reads on every run; a test sets the ones it means.
QUIET_ENV = {"LUMENSTACK_KICAD_EDITOR_TARGET": None, "LUMENSTACK_LAUNCH_TEST_MODE": None}


def startup_error(text):
    return b"Lumenstack startup error: " + text.encode() + b"\n" + RECOVERY


@pytest.fixture
def launcher(bin_dir):
    return bin_dir / "lumenstack-kicad.exe"


@pytest.fixture
def install(target):
    """Copies the verified test package "release" to root and returns its launcher's path: the steps
    after layout discovery need an installation that passes verification."""
    built = target.build_dir / "packages" / "release"
    assert (built / "bin" / "lumenstack-kicad.exe").is_file(), f"package not built: {built}"

    def install_at(root):
        shutil.copytree(built, root)
        return root / "bin" / "lumenstack-kicad.exe"
    return install_at


@pytest.fixture
def installed(install, tmp_path):
    return install(tmp_path / "Lumenstack KiCad")


def run(target, program, args, env=None, cwd=None):
    return target.run(program, args, env={**QUIET_ENV, **(env or {})}, cwd=cwd)


def check_document(result, editor_target):
    """The document in full: exact line structure, LF only, nothing else on either stream."""
    assert result.returncode == 0, result.stderr
    assert result.stderr == b""
    out = result.stdout
    assert b"\r" not in out
    lines = out.decode().split("\n")
    assert lines[0] == "{" and lines[-2] == "}" and lines[-1] == "", out
    body = lines[1:-2]
    assert len(body) == len(DOCUMENT_KEYS), out
    for i, (line, key) in enumerate(zip(body, DOCUMENT_KEYS)):
        comma = "," if i < len(DOCUMENT_KEYS) - 1 else ""
        assert re.fullmatch(r'  "%s": "[^"\\]*"%s' % (key, comma), line), line
    document = json.loads(out)
    assert list(document) == DOCUMENT_KEYS
    assert document["schema_version"] == "lumenstack.windows_launcher_diagnostic.v1"
    assert document["status"] == "pass"
    assert document["version"] == "0.1.5"
    assert document["editor_target"] == editor_target
    # The package's own values are checked in test_verification.py; here only their form.
    assert re.fullmatch(r"[0-9a-f]{40}", document["source_sha"])
    assert re.fullmatch(r"[0-9a-f]{40}", document["source_tree_sha"])
    assert re.fullmatch(r"[0-9a-f]{64}", document["package_manifest_sha256"])
    assert re.fullmatch(r"[0-9a-f]{64}", document["compiled_host_payload_sha256"])
    return out


PARSE_FAILURES = [
    # arguments, message line (None: the usage listing alone), error text
    (["-h"], None, "flag: help requested"),
    (["-help"], None, "flag: help requested"),
    (["--h"], None, "flag: help requested"),
    (["--help"], None, "flag: help requested"),
    (["--verbose"], "flag provided but not defined: -verbose", None),
    (["--diagnostics", "-x=1", "board.kicad_pcb"], "flag provided but not defined: -x", None),
    (["--diagnostics=yes"], 'invalid boolean value "yes" for -diagnostics: parse error', None),
    (["--self-test=\"\u00e4\n"], 'invalid boolean value "\\"\u00e4\\n" for -self-test: parse error', None),
    (["--editor-target"], "flag needs an argument: -editor-target", None),
    (["---diagnostics"], "bad flag syntax: ---diagnostics", None),
    (["-=pcbnew"], "bad flag syntax: -=pcbnew", None),
]


@pytest.mark.parametrize("args,message,error", PARSE_FAILURES, ids=[" ".join(c[0]) for c in PARSE_FAILURES])
def test_parse_failure_prints_message_usage_and_startup_error(target, launcher, args, message, error):
    result = run(target, launcher, args)
    want = (message.encode() + b"\n" if message else b"") + USAGE + startup_error(error or message)
    assert (result.returncode, result.stdout, result.stderr) == (78, b"", want)


@pytest.mark.parametrize("args,env,editor_target", [
    (["--diagnostics", "board.kicad_pcb"], {}, "pcbnew"),
    (["--self-test", "sheet.kicad_sch"], {}, "eeschema"),
    (["-diagnostics=1", "--editor-target=eeschema", "board.kicad_pcb"], {}, "eeschema"),
    (["--diagnostics", "--", "-", "Amp.KICAD_SCH"], {}, "eeschema"),
    (["--diagnostics"], {"LUMENSTACK_KICAD_EDITOR_TARGET": "eeschema"}, "eeschema"),
    (["--self-test"], {}, "pcbnew"),
])
def test_document_mode_prints_the_document(target, installed, args, env, editor_target):
    check_document(run(target, installed, args, env=env), editor_target)


def test_both_document_options_print_one_identical_document(target, installed):
    alone = check_document(run(target, installed, ["--diagnostics", "sheet.kicad_sch"]), "eeschema")
    both = check_document(run(target, installed, ["--self-test", "--diagnostics", "sheet.kicad_sch"]), "eeschema")
    assert both == alone


@pytest.mark.parametrize("args,env", [
    (["--diagnostics", "--editor-target", "kicad"], {}),
    (["--editor-target=PCBNEW", "--self-test"], {}),
    (["--diagnostics", "sheet.kicad_sch"], {"LUMENSTACK_KICAD_EDITOR_TARGET": "Eeschema"}),
    (["--editor-target", "kicad", "amp.kicad_pro"], {}),
])
def test_invalid_editor_target_ends_the_run(target, launcher, args, env):
    result = run(target, launcher, args, env=env)
    assert (result.returncode, result.stdout, result.stderr) == (78, b"", startup_error(INVALID_TARGET))


def test_project_in_document_mode_only_selects_the_target(target, installed, tmp_path):
    (tmp_path / "with").mkdir()
    (tmp_path / "with" / "amp.kicad_pro").write_text("")
    (tmp_path / "with" / "amp.kicad_sch").write_text("")
    (tmp_path / "without").mkdir()
    (tmp_path / "without" / "amp.kicad_pro").write_text("")
    check_document(run(target, installed, ["--diagnostics", "amp.kicad_pro"], cwd=tmp_path / "with"), "eeschema")
    # No companion check in document mode: no board either, still a document.
    check_document(run(target, installed, ["--diagnostics", "amp.kicad_pro"], cwd=tmp_path / "without"), "pcbnew")


def test_launch_mode_rejects_a_project_without_its_design_file(target, installed, tmp_path):
    (tmp_path / "amp.kicad_pro").write_text("")
    # Both document options switched off by attached values: the launch mode, whose first step fails.
    result = run(target, installed, ["--diagnostics=false", "-self-test=0", "amp.kicad_pro"], cwd=tmp_path)
    want = "requested project is missing its pcbnew companion: " + target.path(tmp_path / "amp.kicad_pcb")
    assert (result.returncode, result.stdout, result.stderr) == (78, b"", startup_error(want))


def test_non_ascii_names_with_spaces_survive(target, install, tmp_path):
    launcher = install(tmp_path / "Lumen St\u00e4ck")
    designs = tmp_path / "Meine Entw\u00fcrfe"
    designs.mkdir()
    (designs / "Verst\u00e4rker.kicad_pro").write_text("")
    (designs / "Verst\u00e4rker.kicad_sch").write_text("")
    check_document(run(target, launcher, ["--diagnostics", "Verst\u00e4rker.kicad_pro"], cwd=designs), "eeschema")

    project = target.path(designs / "Verst\u00e4rker.kicad_pro")
    result = run(target, launcher, ["--editor-target", "pcbnew", project])
    want = "requested project is missing its pcbnew companion: " + target.path(designs / "Verst\u00e4rker.kicad_pcb")
    assert (result.returncode, result.stdout, result.stderr) == (78, b"", startup_error(want))

    result = run(target, launcher, ["--\u00e4"])
    assert result.stderr.startswith("flag provided but not defined: -\u00e4\n".encode())


def closed_pipe():
    """A pipe whose reading end is closed: every write to the other end fails."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def full_device():
    return os.open("/dev/full", os.O_WRONLY)


# How standard output fails (None: it is closed in the child before the launcher starts) -> the
# system's reason natively.
UNWRITTEN = [
    ("full device", full_device, "No space left on device"),
    ("closed pipe", closed_pipe, "Broken pipe"),
    ("closed", None, "Bad file descriptor"),
]


@pytest.mark.parametrize("how,open_stdout,reason", UNWRITTEN, ids=[u[0] for u in UNWRITTEN])
def test_unwritten_document_is_a_startup_error(target, installed, how, open_stdout, reason):
    stdout = open_stdout() if open_stdout else None
    try:
        process = target.popen(installed, ["--diagnostics"], env=QUIET_ENV, stdin=subprocess.DEVNULL,
                               stdout=stdout, stderr=subprocess.PIPE,
                               preexec_fn=(lambda: os.close(1)) if stdout is None else None)
    finally:
        if stdout is not None:
            os.close(stdout)
    _, err = process.communicate(timeout=60)
    prefix = b"Lumenstack startup error: write diagnostics document: write standard output: "
    assert process.returncode == 78, err
    assert err.startswith(prefix) and err.endswith(b"\n" + RECOVERY) and err.count(b"\n") == 2, err
    if not target.windows:
        assert err == startup_error("write diagnostics document: write standard output: " + reason)
