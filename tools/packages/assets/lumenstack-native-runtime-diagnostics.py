"""Placeholder for the runtime diagnostics script in test and demo packages."""
raise SystemExit("the runtime diagnostics script is not part of test and demo packages")
