"""Placeholder for the native service sidecar in test and demo packages.

The stand-in python.exe of these packages speaks the sidecar contract itself and does not run this file.
"""
raise SystemExit("the native service sidecar is not part of test and demo packages")
