"""The launch mode as a user meets it: the package's launcher starts the stand-in sidecar and editor,
composes what they receive, waits for the published endpoint, supervises the editor and cleans up."""
import json
import os
import re
import stat
import time

import pytest

from launch_support import PACKAGE, Package, assert_no_stand_in_left, host_path, stand_ins_running, startup_error

TIMEOUT_TEXT = "Windows native service TCP endpoint publication timed out"
PRODUCT_NAME = "Lumenstack \u2014 powered by KiCad 10.0.5"
PROVIDER_CREDENTIALS = {
    "OPENAI_API_KEY": "sk-openai", "openrouter_api_key": "sk-router", "Anthropic_Api_Key": "sk-ant",
    "ANTHROPIC_AUTH_TOKEN": "ant-token", "LUMENSTACK_OPERATOR_WORKFLOW_FILE": "workflow.json",
    "Codex_Home": "codex-home", "LUMENSTACK_CODEX_SESSION": "s", "lumenstack_private_codex_x": "p",
}
SCRUBBED_IN_PRODUCTION = {
    "LUMENSTACK_NATIVE_SERVER_URL": "http://127.0.0.1:9/", "LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE": "m.json",
    "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE": "token.txt", "LUMENSTACK_NATIVE_REVIEWER_TOKEN_FILE": "r.txt",
    "LUMENSTACK_NATIVE_PROXY_SIGNING_SECRET_FILE": "p.txt", "LUMENSTACK_PROXY_SIGNING_SECRET_FILE": "q.txt",
    "LUMENSTACK_OPERATOR_TOKEN": "op", "LUMENSTACK_NATIVE_OPERATOR_TOKEN": "nop",
    "LUMENSTACK_AGENT_PROFILE": "mine", "LUMENSTACK_NATIVE_PROXY_ACTOR_ID": "actor",
    "LUMENSTACK_NATIVE_PROXY_TENANT_ID": "tenant", "LUMENSTACK_NATIVE_PROXY_ROLE": "role",
}
# In the test mode either of these makes the binding external: no sidecar.
ENDPOINT_SETTINGS = {"LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET": "pipe-name",
                     "LUMENSTACK_NATIVE_HOST_SERVICE_TCP": "tcp://127.0.0.1:9"}


@pytest.fixture
def package(target, tmp_path):
    source = target.build_dir / "packages" / PACKAGE
    assert (source / "bin" / "lumenstack-kicad.exe").is_file(), f"test package not built: {source}"
    made = Package(target, source, tmp_path / "Lumenstack KiCad", tmp_path / "work")
    yield made
    made.close()


@pytest.fixture(scope="module")
def release(target):
    """The release identity that the package's launcher verified, from its diagnostics document."""
    launcher = target.build_dir / "packages" / PACKAGE / "bin" / "lumenstack-kicad.exe"
    result = target.run(launcher, ["--diagnostics"], env={"LUMENSTACK_LAUNCH_TEST_MODE": None})
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def state_root(target, outcome):
    return host_path(target, outcome.editor.value("LUMENSTACK_NATIVE_STATE_ROOT"))


def sidecar_head(target, package, outcome):
    """The sidecar arguments before the process id, the same for every binding."""
    port_file = target.join(outcome.editor.value("LUMENSTACK_NATIVE_STATE_ROOT"), f"service-{outcome.nonce}.port")
    return ["-B", target.path(package.bin / "lumenstack-kicad-native-service.py"), "--tcp-host", "127.0.0.1",
            "--tcp-port", "0", "--tcp-port-file", port_file, "--parent-pid"]


BINDINGS = [
    # name, test mode, environment, last two sidecar arguments (None: no sidecar), token file for the sidecar
    ("managed", False, {"LUMENSTACK_NATIVE_SERVER_URL": "http://ignored/"}, ["--server-url", "<managed>"], None),
    ("test mode value true is production", False, {"LUMENSTACK_LAUNCH_TEST_MODE": "true"},
     ["--server-url", "<managed>"], None),
    ("test server defaults to managed", True, {}, ["--server-url", "<managed>"], None),
    ("test server", True, {"LUMENSTACK_NATIVE_SERVER_URL": "http://127.0.0.1:9/api/",
                           "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE": "C:\\tokens\\operator token.txt"},
     ["--server-url", "http://127.0.0.1:9/api/"], "C:\\tokens\\operator token.txt"),
    ("message file", True, {"LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE": "messages.jsonl",
                            "LUMENSTACK_NATIVE_SERVER_URL": "http://127.0.0.1:9/"},
     ["--message-file", "messages.jsonl"], None),
    ("empty tcp is not external", True, {"LUMENSTACK_NATIVE_HOST_SERVICE_TCP": ""}, ["--server-url", "<managed>"],
     None),
    ("external by tcp", True, {"LUMENSTACK_NATIVE_HOST_SERVICE_TCP": "tcp://127.0.0.1:9"}, None, None),
    ("external by socket", True, {"LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET": "pipe-name",
                                  "LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE": "m.jsonl"}, None, None),
]


@pytest.mark.parametrize("name,test_mode,env,service,token", BINDINGS, ids=[b[0] for b in BINDINGS])
def test_binding_forms(target, package, name, test_mode, env, service, token):
    outcome = package.run(env=env, test_mode=test_mode)
    outcome.check_success()
    editor, sidecar = outcome.editor, outcome.sidecar
    assert editor is not None, "the editor did not run"
    if service is None:
        assert sidecar is None, "a sidecar ran for an external binding"
        assert editor.named("LUMENSTACK_NATIVE_HOST_SERVICE_NONCE") == []
        # The endpoint given from outside reaches the editor unchanged; the launcher adds none.
        for variable in ENDPOINT_SETTINGS:
            assert editor.named(variable) == ([env[variable]] if variable in env else [])
        assert not (state_root(target, outcome) / f"service-{outcome.nonce}.port").exists()
        return

    service = [target.cache_value("LUMENSTACK_MANAGED_SERVICE_URL") if v == "<managed>" else v for v in service]
    assert sidecar is not None, "no sidecar ran"
    args = sidecar.arguments
    assert args[:9] == sidecar_head(target, package, outcome)
    assert re.fullmatch(r"[1-9][0-9]*", args[9]), args[9]
    assert args[10:] == service
    assert sidecar.named("LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE") == ([token] if token else [])
    # The editor reached the sidecar on the endpoint the sidecar published.
    endpoint = editor.value("LUMENSTACK_NATIVE_HOST_SERVICE_TCP")
    assert endpoint == sidecar.data["published"]
    assert editor.data["sidecar"]["answered"], editor.data["sidecar"]
    assert editor.data["sidecar"]["greeting"] == f"lumenstack stand-in sidecar {outcome.nonce}\n"
    # Only the editor gets the endpoint; an inherited empty entry is what the sidecar sees of it.
    tcp = "LUMENSTACK_NATIVE_HOST_SERVICE_TCP"
    assert sidecar.named(tcp) == ([env[tcp]] if tcp in env else [])
    assert not host_path(target, sidecar.data["port_file"]).exists(), "port file left behind"


def test_launch_variables_and_receipt(target, package, release):
    outcome = package.run(env={"lumenstack_native_launch_nonce": "inherited"})
    outcome.check_success()
    editor, sidecar = outcome.editor, outcome.sidecar
    nonce = outcome.nonce
    assert re.fullmatch(r"[0-9a-f]{32}", nonce), nonce
    root = editor.value("LUMENSTACK_NATIVE_STATE_ROOT")
    receipt = target.join(root, f"preflight-{nonce}.json")
    want = {
        "LUMENSTACK_NATIVE_LAUNCH_NONCE": nonce,
        "LUMENSTACK_NATIVE_HOST_INSTANCE_ID": nonce,
        "LUMENSTACK_NATIVE_PREFLIGHT_RECEIPT": receipt,
        "LUMENSTACK_NATIVE_HOST_SOURCE_IDENTITY_SHA256": release["compiled_host_payload_sha256"],
        "LUMENSTACK_NATIVE_LAUNCHER_PATH": target.path(package.launcher),
        "LUMENSTACK_NATIVE_HOST_SERVICE_NONCE": nonce,
    }
    for child in (editor, sidecar):
        for variable, value in want.items():
            assert child.named(variable) == [value], variable
        # The inherited entry in another letter case was replaced, not joined by a second one.
        assert child.named("lumenstack_native_launch_nonce") == []
    assert host_path(target, root) == state_root(target, outcome)

    content = host_path(target, receipt).read_bytes()
    assert content == (
        b'{"editor_target":"pcbnew",'
        b'"host_payload_sha256":"' + release["compiled_host_payload_sha256"].encode() + b'",'
        b'"launch_nonce":"' + nonce.encode() + b'",'
        b'"schema_version":"lumenstack.windows_launcher_preflight.v1",'
        b'"source_sha":"' + release["source_sha"].encode() + b'",'
        b'"source_tree_sha":"' + release["source_tree_sha"].encode() + b'"}\n')
    assert not host_path(target, receipt + ".tmp").exists()
    if not target.windows:
        assert stat.S_IMODE(os.stat(host_path(target, receipt)).st_mode) == 0o600


@pytest.mark.parametrize("test_mode", [False, True], ids=["production", "test mode"])
def test_provider_credentials_never_reach_either_child(target, package, test_mode):
    kept = {"MY_CODEX_HOME": "kept", "OPENAI_API_KEY_FILE": "kept too"}
    outcome = package.run(env={**PROVIDER_CREDENTIALS, **kept}, test_mode=test_mode)
    outcome.check_success()
    for child in (outcome.editor, outcome.sidecar):
        names = child.names_upper()
        assert not names & {n.upper() for n in PROVIDER_CREDENTIALS}
        assert not any(n.startswith(("CODEX_", "LUMENSTACK_CODEX_", "LUMENSTACK_PRIVATE_CODEX_")) for n in names)
        for variable, value in kept.items():
            assert child.named(variable) == [value]


def test_production_scrubs_service_settings(target, package):
    outcome = package.run(env={**SCRUBBED_IN_PRODUCTION, **ENDPOINT_SETTINGS}, test_mode=False)
    outcome.check_success()
    for child in (outcome.editor, outcome.sidecar):
        for variable in {**SCRUBBED_IN_PRODUCTION, **ENDPOINT_SETTINGS}:
            if variable == "LUMENSTACK_AGENT_PROFILE":
                assert child.named(variable) == ["codex-terra-runtime"]
            elif variable != "LUMENSTACK_NATIVE_HOST_SERVICE_TCP" or child is outcome.sidecar:
                assert child.named(variable) == [], variable
    # The editor's endpoint is the one the sidecar published, not the inherited one.
    assert outcome.editor.value("LUMENSTACK_NATIVE_HOST_SERVICE_TCP") == outcome.sidecar.data["published"]
    assert outcome.sidecar.arguments[10:] == ["--server-url", target.cache_value("LUMENSTACK_MANAGED_SERVICE_URL")]


def test_test_mode_passes_service_settings_through(target, package):
    outcome = package.run(env=SCRUBBED_IN_PRODUCTION)
    outcome.check_success()
    for child in (outcome.editor, outcome.sidecar):
        for variable, value in SCRUBBED_IN_PRODUCTION.items():
            assert child.named(variable) == [value], variable
    # The message file wins over the server, and the inherited token file reaches both unchanged.
    assert outcome.sidecar.arguments[10:] == ["--message-file", "m.json"]


# Natively the inherited search path may be spelled in any letter case; Wine composes its own PATH.
@pytest.mark.parametrize("path_name", ["PATH", "Path"])
def test_runtime_settings(target, package, path_name):
    if target.windows and path_name != "PATH":
        pytest.skip("Wine sets the Windows PATH itself")
    outcome = package.run(env={"PATH": None, path_name: "/usr/bin:/bin"} if not target.windows else None)
    outcome.check_success()
    bin_dir, lib_dir = target.path(package.bin), target.path(package.root / "lib")
    for child in (outcome.editor, outcome.sidecar):
        assert child.working_directory == target.path(package.bin)
        path = child.value("PATH")
        assert path.startswith(f"{bin_dir};{lib_dir};"), path
        if not target.windows:
            assert path == f"{bin_dir};{lib_dir};/usr/bin:/bin"
            assert [e for e in child.entries if e.split("=", 1)[0].upper() == "PATH"] == [f"PATH={path}"]
        assert child.value("PYTHONHOME") == bin_dir
        assert child.value("PYTHONDONTWRITEBYTECODE") == "1"
        assert child.value("LUMENSTACK_PRODUCT_NAME") == PRODUCT_NAME
        assert len(child.value("LUMENSTACK_PRODUCT_NAME").encode()) == 38
        assert child.value("LUMENSTACK_KICAD_VERSION") == "10.0.5"
        assert child.value("LUMENSTACK_NATIVE_HOST_MODE") == "compiled_kicad_aui"
        assert child.value("LUMENSTACK_NATIVE_ALLOW_MUTATIONS") == "1"
        assert child.value("KICAD_STOCK_DATA_HOME") == target.join(target.path(package.root), "share", "kicad")
        assert child.named("LUMENSTACK_AGENT_PROFILE") == []  # test mode: none set when none inherited
        assert child.named("LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH") == []
    editor = outcome.editor
    state = editor.value("LUMENSTACK_NATIVE_STATE_ROOT")
    assert editor.value("LUMENSTACK_NATIVE_WORKSPACE_BINDING_FILE") == target.join(state, "workspace-binding.json")
    directories = [editor.value("KICAD_CONFIG_HOME"), editor.value("KICAD_CACHE_HOME"), state]
    assert [d.split("\\" if target.windows else "/")[-3:] for d in directories] == [
        ["Lumenstack", "KiCad", "config"], ["Lumenstack", "KiCad", "cache"], ["Lumenstack", "KiCad", "state"]]
    for directory in directories:
        assert host_path(target, directory).is_dir(), directory
    if not target.windows:
        assert directories[0] == str(package.appdata / "Lumenstack" / "KiCad" / "config")
        assert directories[1] == str(package.localappdata / "Lumenstack" / "KiCad" / "cache")
        for directory in [*directories, package.appdata / "Lumenstack", package.localappdata / "Lumenstack" / "KiCad"]:
            assert stat.S_IMODE(os.stat(directory).st_mode) == 0o700, directory


def test_missing_per_user_folder_stops_before_anything_is_created(target, package):
    if target.windows:
        # Wine takes the per-user folders from its profile; cmd clears one for this run. No argument has a
        # blank, so none needs the quotes that cmd would not understand.
        outcome = package.run(["/c", "set", "LOCALAPPDATA=&&", package.launcher.name], program="cmd", cwd=package.bin)
    else:
        outcome = package.run(env={"LOCALAPPDATA": ""})
        assert not package.appdata.exists()
    assert (outcome.returncode, outcome.stdout, outcome.stderr) == (
        78, b"", startup_error("APPDATA and LOCALAPPDATA are required"))
    assert outcome.editor is None and outcome.sidecar is None


def make_designs(directory, files):
    directory.mkdir(parents=True)
    for name in files:
        (directory / name).write_text("(kicad)\n")
    return directory


@pytest.mark.parametrize("files,arg,program,want", [
    (["amp.kicad_pro", "amp.kicad_sch"], "amp.kicad_pro", "eeschema", "amp.kicad_sch"),
    (["amp.kicad_pro", "amp.kicad_pcb"], "amp.kicad_pro", "pcbnew", "amp.kicad_pcb"),
    (["amp.kicad_sch"], "amp.kicad_sch", "eeschema", "amp.kicad_sch"),
    (["amp.kicad_pcb"], "AMP.KICAD_PCB", "pcbnew", "AMP.KICAD_PCB"),
], ids=["project with schematic", "project with board", "schematic", "board"])
def test_requested_design_path(target, package, tmp_path, files, arg, program, want):
    """A design typed in its own folder reaches the editor, which runs in the package, absolute."""
    designs = make_designs(tmp_path / "my designs", files)
    outcome = package.run([arg], cwd=designs)
    outcome.check_success()
    editor = outcome.editor
    assert editor.data["program"] == program
    want = target.path(designs / want)
    assert editor.arguments == [want]
    assert editor.value("LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH") == want
    assert outcome.sidecar.value("LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH") == want


def test_several_designs_become_absolute_without_a_requested_path(target, package, tmp_path):
    designs = make_designs(tmp_path / "d", ["a.kicad_pcb", "b.kicad_sch"])
    typed_absolute = target.join(target.path(designs), ".", "c.kicad_pcb")
    outcome = package.run(["a.kicad_pcb", "b.kicad_sch", "notes.txt", typed_absolute], cwd=designs,
                          env={"LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH": "inherited"})
    outcome.check_success()
    assert outcome.editor.arguments == [target.path(designs / "a.kicad_pcb"), target.path(designs / "b.kicad_sch"),
                                        "notes.txt", typed_absolute]
    assert outcome.editor.named("LUMENSTACK_NATIVE_REQUESTED_DESIGN_PATH") == ["inherited"]


@pytest.mark.parametrize("mode,endpoint", [
    ("padded", "tcp://127.0.0.1:<port>"),
    ("bare-prefix", "tcp://127.0.0.1:"),
])
def test_published_endpoint_is_trimmed_and_only_its_prefix_checked(target, package, mode, endpoint):
    outcome = package.run(env={"LUMENSTACK_STANDIN_SIDECAR_MODE": mode})
    outcome.check_success()
    published = outcome.sidecar.data["published"]
    got = outcome.editor.value("LUMENSTACK_NATIVE_HOST_SERVICE_TCP")
    assert got == published.strip()
    assert re.fullmatch(re.escape(endpoint).replace("<port>", "[0-9]+"), got), got
    assert not host_path(target, outcome.sidecar.data["port_file"]).exists()


UNPUBLISHED = [
    ("localhost", {}),
    ("exit", {}),
    # Only the wait decides: an inherited value that merely holds the variable's text hides nothing.
    ("exit", {"LUMENSTACK_NOTE": "LUMENSTACK_NATIVE_HOST_SERVICE_TCP=tcp://127.0.0.1:1"}),
]


@pytest.mark.parametrize("mode,env", UNPUBLISHED, ids=["localhost", "exit", "exit with the text inherited"])
def test_unpublished_endpoint_times_out(target, package, mode, env):
    started = time.monotonic()
    outcome = package.run(env={"LUMENSTACK_STANDIN_SIDECAR_MODE": mode, **env})
    waited = time.monotonic() - started
    assert (outcome.returncode, outcome.stdout, outcome.stderr) == (78, b"", startup_error(TIMEOUT_TEXT))
    assert waited >= 15, waited
    assert outcome.editor is None, "the editor started without an endpoint"
    if mode == "localhost":  # a port file was written, and the launcher deleted it
        assert outcome.sidecar.data["published"].startswith("tcp://localhost:")
        assert not host_path(target, outcome.sidecar.data["port_file"]).exists()


def test_endpoint_with_a_nul_never_reaches_the_editor(target, package):
    """A NUL after the port would end the value early on POSIX and add INJECTED=1 to a Windows block."""
    outcome = package.run(env={"LUMENSTACK_STANDIN_SIDECAR_MODE": "nul"})
    assert outcome.sidecar.data["published"].endswith("\0INJECTED=1")
    assert (outcome.returncode, outcome.stdout, outcome.stderr) == (78, b"", startup_error(
        'start pcbnew: environment variable "LUMENSTACK_NATIVE_HOST_SERVICE_TCP" contains NUL'))
    assert outcome.editor is None, "the editor started"
    assert not host_path(target, outcome.sidecar.data["port_file"]).exists()


def test_editor_failure_is_reported_and_cleaned_up(target, package):
    outcome = package.run(env={"LUMENSTACK_STANDIN_EDITOR_EXIT": "3"})
    assert (outcome.returncode, outcome.stderr) == (78, startup_error("pcbnew exited unsuccessfully: exit status 3"))
    # The editor shares the launcher's standard output.
    assert outcome.stdout.startswith(b"pcbnew stand-in received 0 argument(s)\n")
    assert not host_path(target, outcome.sidecar.data["port_file"]).exists()


def test_interrupt_while_the_editor_runs(target, package):
    launch = package.start(env={"LUMENSTACK_STANDIN_EDITOR_WAIT": "1"})
    editor = launch.wait_for_editor()
    running = stand_ins_running(target, package.bin)
    assert len(running) == 2, running  # the editor and the sidecar
    if not target.windows:  # under Wine the launcher's Windows process id is not the wine64 pid
        sidecar_report = launch.reports / "sidecar.json"
        assert json.loads(sidecar_report.read_text())["arguments"][9] == str(launch.process.pid)
    launch.interrupt()
    outcome = launch.finish()
    assert (outcome.returncode, outcome.stderr) == (78, startup_error("context canceled"))
    assert_no_stand_in_left(target, package.bin)
    assert not host_path(target, outcome.sidecar.data["port_file"]).exists()
    assert host_path(target, editor.value("LUMENSTACK_NATIVE_PREFLIGHT_RECEIPT")).is_file()


def test_two_launches_at_once_use_different_nonces(target, package):
    launches = [package.start(env={"LUMENSTACK_STANDIN_EDITOR_WAIT": "1"}) for _ in range(2)]
    editors = [launch.wait_for_editor() for launch in launches]
    nonces = [e.value("LUMENSTACK_NATIVE_LAUNCH_NONCE") for e in editors]
    assert nonces[0] != nonces[1]
    receipts = [host_path(target, e.value("LUMENSTACK_NATIVE_PREFLIGHT_RECEIPT")) for e in editors]
    assert all(r.is_file() for r in receipts) and receipts[0] != receipts[1]
    # Each editor talks to its own sidecar.
    assert [e.data["sidecar"]["greeting"] for e in editors] == [f"lumenstack stand-in sidecar {n}\n" for n in nonces]
    for launch in launches:
        launch.interrupt()
    for launch in launches:
        assert launch.finish().returncode == 78
    assert_no_stand_in_left(target, package.bin)


def test_sidecar_that_cannot_start_ends_the_launch(target, package, tmp_path):
    missing = target.path(tmp_path / "no-python.exe")
    outcome = package.run(env={"LUMENSTACK_PYTHON": missing})  # a test-mode override of the interpreter
    assert (outcome.returncode, outcome.stdout) == (78, b"")
    assert outcome.stderr.startswith(b"Lumenstack startup error: start native sidecar: "), outcome.stderr
    assert outcome.editor is None
    if not target.windows:
        assert outcome.stderr == startup_error(f"start native sidecar: fork/exec {missing}: No such file or directory")
        # The receipt of the launch stays; no port file was ever there.
        state = package.localappdata / "Lumenstack" / "KiCad" / "state"
        assert [p.name.split("-")[0] for p in state.iterdir()] == ["preflight"]


def test_long_paths_for_the_design_and_the_state_root(target, package, tmp_path):
    """A design file and per-user folders over 300 characters long: Windows opens such paths only in the
    verbatim form, which every file call of the launcher (and of the stand-ins) uses."""
    deep = tmp_path.joinpath(*(["long-path-element-" + "x" * 42] * 5))
    designs = make_designs(deep / "designs", ["amp.kicad_pro", "amp.kicad_sch"])
    local, roaming = deep / "Local", deep / "Roaming"
    state = target.join(target.path(local), "Lumenstack", "KiCad", "state")
    assert len(state) > 300 and len(target.path(designs / "amp.kicad_pro")) > 300
    project = target.path(designs / "amp.kicad_pro")
    if target.windows:
        # Wine takes the per-user folders from its profile; cmd sets them for this run (no blanks to quote).
        command = f"set APPDATA={target.path(roaming)}&& set LOCALAPPDATA={target.path(local)}&& {package.launcher.name}"
        outcome = package.run(["/c", command, project], program="cmd", cwd=package.bin)
    else:
        outcome = package.run([project], env={"APPDATA": str(roaming), "LOCALAPPDATA": str(local)})
    outcome.check_success()
    assert outcome.editor.arguments == [target.path(designs / "amp.kicad_sch")]
    assert outcome.editor.value("LUMENSTACK_NATIVE_STATE_ROOT") == state
    receipt = host_path(target, outcome.editor.value("LUMENSTACK_NATIVE_PREFLIGHT_RECEIPT"))
    assert json.loads(receipt.read_bytes())["launch_nonce"] == outcome.nonce
    assert not host_path(target, outcome.sidecar.data["port_file"]).exists()
    assert (roaming / "Lumenstack" / "KiCad" / "config").is_dir()
