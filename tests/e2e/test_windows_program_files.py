"""What Windows and Explorer read from the programs' files: version resources from the build's version
definitions, the launcher's icon, the application manifest, and the Authenticode signature of the
signed test package, whose signed bytes are the ones the launcher verifies."""
import json
import pathlib
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

pefile = pytest.importorskip("pefile", reason="python3-pefile reads the programs' resources")

ICON = pathlib.Path(__file__).resolve().parents[2] / "tools" / "packages" / "assets" / "lumenstack-kicad.ico"
QUIET_ENV = {"LUMENSTACK_KICAD_EDITOR_TARGET": None, "LUMENSTACK_LAUNCH_TEST_MODE": None}
BRIDGE = "lumenstack-kicad-native-bridge"
LAUNCHER = "lumenstack-kicad"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


@pytest.fixture(autouse=True)
def windows_programs(target):
    if not target.windows:
        pytest.skip("version resources, manifests and Authenticode signatures exist only in Windows programs")


@pytest.fixture(scope="module")
def versions(target):
    """The build's version definitions: the project's for the launcher, the bridge's own for the bridge."""
    return {LAUNCHER: target.cache_value("CMAKE_PROJECT_VERSION"), BRIDGE: target.cache_value("LUMENSTACK_BRIDGE_VERSION")}


def programs(target):
    """(name, file): the built programs and the launcher installed in the release package."""
    return [(LAUNCHER, target.build_dir / "bin" / (LAUNCHER + ".exe")),
            (BRIDGE, target.build_dir / "bin" / (BRIDGE + ".exe")),
            (LAUNCHER, target.build_dir / "packages" / "release" / "bin" / (LAUNCHER + ".exe"))]


def version_strings(pe):
    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def resources(pe, type_name):
    """The data of every resource of one type, in directory order."""
    wanted = pefile.RESOURCE_TYPE[type_name]
    found = []
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        if kind.id != wanted:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                entry = language.data.struct
                found.append(pe.get_data(entry.OffsetToData, entry.Size))
    return found


def test_version_resources_carry_the_build_version(target, versions):
    for name, path in programs(target):
        pe = pefile.PE(str(path))
        version = versions[name]
        fixed = pe.VS_FIXEDFILEINFO[0]
        parts = [int(p) for p in version.split(".")] + [0]
        assert (fixed.FileVersionMS, fixed.FileVersionLS) == (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
        assert (fixed.ProductVersionMS, fixed.ProductVersionLS) == (fixed.FileVersionMS, fixed.FileVersionLS)
        strings = version_strings(pe)
        assert strings == {
            "CompanyName": "Lumenstack",
            "FileDescription": "Lumenstack KiCad launcher" if name == LAUNCHER else "Lumenstack KiCad native host bridge",
            "FileVersion": version,
            "InternalName": name,
            "LegalCopyright": strings["LegalCopyright"],
            "OriginalFilename": name + ".exe",
            "ProductName": "Lumenstack KiCad",
            "ProductVersion": version,
        }, path
        assert strings["LegalCopyright"].startswith("Copyright (C) ") and "Lumenstack" in strings["LegalCopyright"]


def test_programs_print_the_version_of_their_resource(target, versions):
    document = target.run(target.build_dir / "packages" / "release" / "bin" / (LAUNCHER + ".exe"), ["--diagnostics"],
                          env=QUIET_ENV)
    assert document.returncode == 0, document.stderr
    assert json.loads(document.stdout)["version"] == versions[LAUNCHER]
    report = target.run(target.build_dir / "bin" / (BRIDGE + ".exe"), ["--version"])
    assert report.stdout.splitlines()[0] == ("%s %s" % (BRIDGE, versions[BRIDGE])).encode()


def test_launcher_carries_the_lumenstack_icon(target):
    icon = ICON.read_bytes()
    count = int.from_bytes(icon[4:6], "little")
    images = [icon[int.from_bytes(icon[6 + 16 * i + 12:6 + 16 * i + 16], "little"):][:int.from_bytes(
        icon[6 + 16 * i + 8:6 + 16 * i + 12], "little")] for i in range(count)]
    for name, path in programs(target):
        pe = pefile.PE(str(path))
        groups, icons = resources(pe, "RT_GROUP_ICON"), resources(pe, "RT_ICON")
        if name == LAUNCHER:
            assert len(groups) == 1 and int.from_bytes(groups[0][4:6], "little") == count, path
            assert icons == images, path
        else:
            assert (groups, icons) == ([], []), path


def manifest_of(path):
    manifests = resources(pefile.PE(str(path)), "RT_MANIFEST")
    assert len(manifests) == 1, path
    return ElementTree.fromstring(manifests[0])


def elements(root, namespace, name):
    return root.findall(".//{%s}%s" % (namespace, name))


def test_application_manifest(target):
    for _, path in programs(target):
        root = manifest_of(path)
        assert [e.get("level") for e in elements(root, "urn:schemas-microsoft-com:asm.v3", "requestedExecutionLevel")] \
            == ["asInvoker"], path
        assert [e.get("Id") for e in elements(root, "urn:schemas-microsoft-com:compatibility.v1", "supportedOS")] \
            == [WINDOWS_10_AND_11], path
        assert [e.text for e in elements(root, "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                         "longPathAware")] == ["true"], path
        assert [e.text for e in elements(root, "http://schemas.microsoft.com/SMI/2019/WindowsSettings",
                                         "activeCodePage")] == ["UTF-8"], path


def test_windows_reads_the_installed_launchers_version(target, versions):
    """GetFileVersionInfoW, as Explorer's Details tab uses it, under Wine."""
    installed = target.build_dir / "packages" / "release" / "bin" / (LAUNCHER + ".exe")
    result = target.run(target.build_dir / "test-tools" / "version-info.exe", [target.path(installed)])
    assert result.returncode == 0, result.stderr
    fields = dict(line.split("=", 1) for line in result.stdout.decode().splitlines())
    version = versions[LAUNCHER]
    assert (fields["FixedFileVersion"], fields["FileVersion"], fields["ProductVersion"], fields["OriginalFilename"]) \
        == (version + ".0", version, version, LAUNCHER + ".exe")


# Signing: the "signed" package is signed with a throwaway certificate made by this build.
def signed_package(target):
    root = target.build_dir / "packages" / "signed"
    if not (root / "bin" / (LAUNCHER + ".exe")).is_file():
        pytest.skip("no signed package: osslsigncode or openssl was missing at build time")
    return root


def verify_signature(target, path):
    certificate = target.build_dir / "test-signing" / "signing.pem"
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(certificate), "-in", str(path)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def test_signed_package_verifies_and_every_program_is_signed(target, tmp_path):
    root = signed_package(target)
    for program in sorted((root / "bin").glob("*.exe")):
        result = verify_signature(target, program)
        assert result.returncode == 0 and "Signature verification: ok" in result.stdout, (program, result.stdout)
    # An unsigned package, as the builder makes without a certificate, fails the same check.
    unsigned = target.build_dir / "packages" / "release" / "bin" / (BRIDGE + ".exe")
    assert verify_signature(target, unsigned).returncode != 0

    copy = tmp_path / "Lumenstack KiCad"
    shutil.copytree(root, copy)
    result = target.run(copy / "bin" / (LAUNCHER + ".exe"), ["--diagnostics"], env=QUIET_ENV)
    assert (result.returncode, result.stderr) == (0, b"")


def test_signed_then_tampered_program_fails_the_digest_check(target, tmp_path):
    copy = tmp_path / "Lumenstack KiCad"
    shutil.copytree(signed_package(target), copy)
    bridge = copy / "bin" / (BRIDGE + ".exe")
    data = bytearray(bridge.read_bytes())
    stub = data.index(b"This program cannot be run in DOS mode")
    data[stub] ^= 0x20  # the DOS stub's text: the program still runs, the signed bytes differ
    bridge.write_bytes(bytes(data))

    assert verify_signature(target, bridge).returncode != 0
    result = target.run(copy / "bin" / (LAUNCHER + ".exe"), ["--diagnostics"], env=QUIET_ENV)
    assert (result.returncode, result.stdout, result.stderr) == (
        78, b"", b"Lumenstack startup error: package-owned runtime digest mismatch: " + BRIDGE.encode() + b".exe\n"
        b"Recovery: install the exact signed Lumenstack KiCad 10.0.5 package and relaunch.\n")
