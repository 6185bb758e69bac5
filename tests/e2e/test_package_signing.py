"""The package builder's signing: what it signs, that the digests it records are those of the signed
bytes, that the password stays out of every command line and output, and that without a certificate
it makes an unsigned package and says so."""
import hashlib
import json
import os
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILDER = ROOT / "tools" / "package-builder" / "lumenstack-package-builder"
HOST_MANIFEST = "share/lumenstack-kicad/LUMENSTACK-NATIVE-PACKAGE-MANIFEST.json"
ASSETS = ROOT / "tools" / "packages" / "assets"
REVISION = "0123456789abcdef0123456789abcdef01234567"


def inputs(programs):
    """Builder options with the given program files (role -> path) and the package's assets."""
    options = ["--source-sha", REVISION, "--source-tree-sha", REVISION[::-1], "--host-payload-sha256", "ab" * 32,
               "--sidecar", ASSETS / "lumenstack-kicad-native-service.py",
               "--diagnostics", ASSETS / "lumenstack-native-runtime-diagnostics.py",
               "--icon", ASSETS / "lumenstack-kicad.ico", "--host-patch", ASSETS / "0001-lumenstack-native-aui-host.patch"]
    for role, path in programs.items():
        options += ["--" + role, path]
    return [str(o) for o in options]


def build(arguments, password=None):
    env = dict(os.environ)
    env.pop("LUMENSTACK_SIGNING_PASSWORD", None)
    if password is not None:
        env["LUMENSTACK_SIGNING_PASSWORD"] = password
    return subprocess.run([sys.executable, str(BUILDER), *arguments], capture_output=True, text=True, env=env)


def test_without_a_certificate_the_package_is_unsigned_and_the_builder_says_so(tmp_path):
    programs = {}
    for role in ["bridge", "eeschema", "pcbnew", "kicad-cli", "python"]:
        programs[role] = tmp_path / role
        programs[role].write_bytes(role.encode())
    output = tmp_path / "package"

    result = build(["--output", str(output), *inputs(programs)])

    assert result.returncode == 0, result.stderr
    assert result.stderr == "lumenstack-package-builder: no signing certificate given: the executables are not signed\n"
    assert (output / "bin" / "lumenstack-kicad-native-bridge.exe").read_bytes() == b"bridge"


@pytest.fixture
def windows_programs(target):
    if not target.windows:
        pytest.skip("Authenticode signs Windows (PE) programs only")
    standins = target.build_dir / "standins"
    return {"bridge": target.build_dir / "bin" / "lumenstack-kicad-native-bridge.exe",
            "eeschema": standins / "eeschema.exe", "pcbnew": standins / "pcbnew.exe",
            "kicad-cli": standins / "kicad-cli.exe", "python": standins / "python.exe"}


@pytest.fixture
def certificate(target):
    directory = target.build_dir / "test-signing"
    if not (directory / "signing.p12").is_file():
        pytest.skip("no throwaway certificate: osslsigncode or openssl was missing at build time")
    return directory


def signed(path, certificate):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(certificate / "signing.pem"), "-in", str(path)],
                          capture_output=True, text=True).returncode == 0


def test_signed_bytes_are_the_digested_bytes(tmp_path, windows_programs, certificate):
    output = tmp_path / "package"
    password = (certificate / "password").read_text()

    result = build(["--output", str(output), "--signing-pkcs12", str(certificate / "signing.p12"),
                    *inputs(windows_programs)], password)

    assert result.returncode == 0, result.stderr
    assert password not in result.stdout + result.stderr
    host = json.loads((output / HOST_MANIFEST).read_bytes())["runtime_identity"]
    bridge = output / "bin" / "lumenstack-kicad-native-bridge.exe"
    assert signed(bridge, certificate)
    assert host["bridge_sha256"] == hashlib.sha256(bridge.read_bytes()).hexdigest()
    # KiCad's programs are signed only with --sign-kicad.
    assert not signed(output / "bin" / "pcbnew.exe", certificate)
    assert host["pcb_sha256"] == hashlib.sha256(windows_programs["pcbnew"].read_bytes()).hexdigest()


def test_a_certificate_without_a_password_in_the_environment_is_refused(tmp_path, windows_programs, certificate):
    result = build(["--output", str(tmp_path / "package"), "--signing-pkcs12", str(certificate / "signing.p12"),
                    *inputs(windows_programs)])

    assert (result.returncode, result.stdout) == (1, "")
    assert "LUMENSTACK_SIGNING_PASSWORD" in result.stderr
    assert sorted(p.name for p in tmp_path.iterdir()) == []


def test_a_wrong_password_fails_without_showing_it_and_leaves_no_package(tmp_path, windows_programs, certificate):
    output = tmp_path / "package"

    result = build(["--output", str(output), "--signing-pkcs12", str(certificate / "signing.p12"),
                    *inputs(windows_programs)], "not-the-password-4711")

    assert result.returncode == 1 and result.stdout == ""
    assert result.stderr.startswith("lumenstack-package-builder: error: cannot sign lumenstack-kicad-native-bridge.exe: "
                                    "Failed to parse PKCS#12 file"), result.stderr
    assert "not-the-password-4711" not in result.stderr
    assert sorted(p.name for p in tmp_path.iterdir()) == []
