"""The launcher on a console of its own. Wine's `start` gives it a new console; Wine without a display
shows that console in no window, so a failure must end at once with status 78 rather than wait for a
key that no one can press. (A visible window of its own, as Explorer gives it, only real Windows shows.)"""
import pytest


def test_failure_on_a_new_console_without_a_window_is_not_held(target):
    if not target.windows:
        pytest.skip("Wine's start gives the Windows program a console of its own; the POSIX twin has none")
    launcher = target.build_dir / "packages" / "release" / "bin" / "lumenstack-kicad.exe"

    result = target.run("start", ["/wait", target.path(launcher), "--no-such-option"], timeout=60)

    assert result.returncode == 78
    assert b"Press any key" not in result.stdout + result.stderr
