"""Installation verification end to end: packages made by the package builder, copied to a scratch
directory, verified by the launcher that the build bound to them."""
import hashlib
import json
import pathlib
import shutil
import subprocess
import sys

import pytest

RECOVERY = b"Recovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.\n"
QUIET_ENV = {"LUMENSTACK_KICAD_EDITOR_TARGET": None, "LUMENSTACK_LAUNCH_TEST_MODE": None}
SHARE = "share/lumenstack-kicad/"
PACKAGE_MANIFEST = SHARE + "LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json"


@pytest.fixture
def package(target, tmp_path):
    """A private copy of the "release" package, so a test may change any of its files."""
    built = target.build_dir / "packages" / "release"
    assert (built / "bin" / "lumenstack-kicad.exe").is_file(), f"package not built: {built}"
    root = tmp_path / "Lumenstack KiCad"
    shutil.copytree(built, root)
    return root


def diagnostics(target, root, *args):
    return target.run(root / "bin" / "lumenstack-kicad.exe", ["--diagnostics", *args], env=QUIET_ENV)


def startup_error(text):
    return b"Lumenstack startup error: " + text.encode() + b"\n" + RECOVERY


def change_one_byte(path, at=-1):
    data = bytearray(path.read_bytes())
    data[at] ^= 0x01
    path.write_bytes(bytes(data))


def test_release_package_verifies_and_reports_its_own_values(target, package):
    manifest_bytes = (package / PACKAGE_MANIFEST).read_bytes()
    manifest = json.loads(manifest_bytes)
    host = json.loads((package / SHARE / "LUMENSTACK-NATIVE-PACKAGE-MANIFEST.json").read_bytes())
    # The builder sealed texts that need every escape of the seal; passing verification below shows the
    # launcher computes the same seal.
    for needed in ['"', "\\", "\x00", "\n", "<", ">", "&", "\u2028", "\u2029", "\u00e9"]:
        assert needed in manifest["source_manifest"]["schema_version"] + \
            manifest["compiled_host_manifest"]["schema_version"], repr(needed)

    result = diagnostics(target, package)

    want = ("{\n"
            '  "schema_version": "lumenstack.windows_launcher_diagnostic.v1",\n'
            '  "status": "pass",\n'
            '  "version": "0.1.5",\n'
            f'  "source_sha": "{manifest["source_sha"]}",\n'
            f'  "source_tree_sha": "{manifest["source_tree_sha"]}",\n'
            '  "editor_target": "pcbnew",\n'
            f'  "package_manifest_sha256": "{hashlib.sha256(manifest_bytes).hexdigest()}",\n'
            f'  "compiled_host_payload_sha256": "{host["host_bridge"]["payload_sha256"]}"\n'
            "}\n").encode()
    assert (result.returncode, result.stderr, result.stdout) == (0, b"", want)


def payload_digit(path):
    """Offset of the seal's first hex digit: changing it keeps the file valid JSON."""
    data = path.read_bytes()
    colon = data.index(b":", data.index(b'"payload_sha256"'))
    return data.index(b'"', colon) + 1


TAMPERED = [
    # (file, extra arguments, error)
    (PACKAGE_MANIFEST, [], "package manifest does not match the launcher-compiled digest"),
    (SHARE + "lumenstack-kicad.ico", [], "Windows application icon digest mismatch"),
    (SHARE + "LUMENSTACK-SOURCE-MANIFEST.json", [], "source manifest digest mismatch"),
    (SHARE + "LUMENSTACK-NATIVE-PACKAGE-MANIFEST.json", [], "compiled-host manifest digest mismatch"),
    ("bin/lumenstack-kicad-native-bridge.exe", [],
     "package-owned runtime digest mismatch: lumenstack-kicad-native-bridge.exe"),
    ("bin/pcbnew.exe", [], "package-owned runtime digest mismatch: pcbnew.exe"),
    ("bin/eeschema.exe", ["--editor-target", "eeschema"], "package-owned runtime digest mismatch: eeschema.exe"),
    ("bin/kicad-cli.exe", [], "package-owned runtime digest mismatch: kicad-cli.exe"),
    (SHARE + "kicad-host-source/0001-lumenstack-native-aui-host.patch", [],
     "compiled-host source patch digest mismatch"),
]


@pytest.mark.parametrize("relative,args,error", TAMPERED, ids=[t[0].split("/")[-1] + "".join(t[1]) for t in TAMPERED])
def test_one_changed_byte_names_the_file(target, package, relative, args, error):
    path = package / relative
    change_one_byte(path, payload_digit(path) if relative == PACKAGE_MANIFEST else -1)

    result = diagnostics(target, package, *args)

    assert (result.returncode, result.stdout, result.stderr) == (78, b"", startup_error(error))


def test_missing_executable_is_named_by_its_full_path(target, package):
    (package / "bin" / "kicad-cli.exe").unlink()

    result = diagnostics(target, package)

    missing = target.path(package / "bin") + ("\\" if target.windows else "/") + "kicad-cli.exe"
    assert (result.returncode, result.stdout, result.stderr) == \
        (78, b"", startup_error("required package file is missing or not regular: " + missing))



def link_outside(package, relative, scratch):
    """Moves the entry out of the package and leaves a link to it in its place."""
    moved = scratch / ("moved-" + relative.replace("/", "-"))
    (package / relative).rename(moved)
    (package / relative).symlink_to(moved, target_is_directory=moved.is_dir())


def link_inside(package, relative, scratch):
    """Renames the entry within the package and leaves a relative link to the new name."""
    (package / relative).rename(package / (relative + "-real"))
    (package / relative).symlink_to(relative.split("/")[-1] + "-real")


# (entry replaced by a link, how, error with "{root}" for the package as the launcher names it; None: passes).
# Wine shows a Unix link as its target, so these also show that the Windows build sees through that.
LINKED = [
    ("share", link_inside, None),
    ("share", link_outside, "manifest path leaves the install root"),
    (SHARE + "lumenstack-kicad.ico", link_inside,
     "required package file is missing or not regular: share/lumenstack-kicad/lumenstack-kicad.ico"),
    (PACKAGE_MANIFEST, link_outside, "required manifest is missing or not regular: {root}" + PACKAGE_MANIFEST),
    ("bin/kicad-cli.exe", link_inside, "required package file is missing or not regular: {root}bin/kicad-cli.exe"),
]


@pytest.mark.parametrize("relative,make_link,error", LINKED,
                         ids=[f"{r.split('/')[-1]}-{m.__name__}" for r, m, _ in LINKED])
def test_links_are_followed_only_inside_the_root_and_never_at_a_named_file(target, package, tmp_path, relative,
                                                                           make_link, error):
    make_link(package, relative, tmp_path)

    result = diagnostics(target, package)

    if error is None:
        assert (result.returncode, result.stderr) == (0, b"")
    else:
        shown = error.format(root=target.path(package) + "/")
        if target.windows and "{root}" in error:
            shown = shown.replace("/", "\\")
        assert (result.returncode, result.stdout, result.stderr) == (78, b"", startup_error(shown))


# The package builder on its own: bad input leaves no package and no staging directory behind.
BUILDER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "package-builder" / "lumenstack-package-builder"
GOOD_REVISION = "0123456789abcdef0123456789abcdef01234567"


def builder_arguments(inputs, output, **changes):
    options = {
        "--output": output, "--source-sha": GOOD_REVISION, "--source-tree-sha": GOOD_REVISION[::-1],
        "--host-payload-sha256": "ab" * 32,
    }
    for option in ["bridge", "eeschema", "pcbnew", "kicad-cli", "python", "sidecar", "diagnostics", "icon",
                   "host-patch"]:
        options["--" + option] = inputs / option
    options.update(changes)
    return [str(a) for pair in options.items() for a in pair]


@pytest.fixture
def builder_inputs(tmp_path):
    inputs = tmp_path / "inputs"
    inputs.mkdir()
    for name in ["bridge", "eeschema", "pcbnew", "kicad-cli", "python", "sidecar", "diagnostics", "icon",
                 "host-patch"]:
        (inputs / name).write_bytes(name.encode())
    return inputs


def build_package(arguments):
    return subprocess.run([sys.executable, str(BUILDER), *arguments], capture_output=True, text=True)


@pytest.mark.parametrize("change,named", [
    ({"--bridge": "absent.exe"}, "--bridge"),
    ({"--source-sha": GOOD_REVISION.upper()}, "--source-sha"),
    ({"--source-tree-sha": GOOD_REVISION[:39]}, "--source-tree-sha"),
    ({"--host-payload-sha256": "ab" * 31}, "--host-payload-sha256"),
], ids=["missing file", "revision in upper case", "short tree", "short payload digest"])
def test_builder_refuses_bad_input_and_keeps_the_previous_package(tmp_path, builder_inputs, change, named):
    output = tmp_path / "package"
    assert build_package(builder_arguments(builder_inputs, output)).returncode == 0
    before = {p.relative_to(output): p.read_bytes() for p in output.rglob("*") if p.is_file()}

    result = build_package(builder_arguments(builder_inputs, output, **change))

    assert result.returncode == 1 and result.stdout == ""
    assert result.stderr.startswith("lumenstack-package-builder: error: ") and named in result.stderr, result.stderr
    after = {p.relative_to(output): p.read_bytes() for p in output.rglob("*") if p.is_file()}
    assert after == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["inputs", "package"]


def test_builder_replaces_a_package_and_reports_its_digest(tmp_path, builder_inputs):
    output = tmp_path / "package"
    digest_file = tmp_path / "digest"
    assert build_package(builder_arguments(builder_inputs, output)).returncode == 0
    (output / "bin" / "left-over.exe").write_bytes(b"from an earlier build")

    result = build_package(builder_arguments(builder_inputs, output, **{"--digest-file": digest_file}))

    manifest = (output / PACKAGE_MANIFEST).read_bytes()
    digest = hashlib.sha256(manifest).hexdigest()
    assert (result.returncode, result.stdout, digest_file.read_text()) == (0, digest + "\n", digest + "\n")
    assert not (output / "bin" / "left-over.exe").exists()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["digest", "inputs", "package"]
