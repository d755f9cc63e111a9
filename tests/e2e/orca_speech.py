#!/usr/bin/python3
"""Runs the screen reader Orca with what it says written to a file, one utterance a line, for
tests/e2e/accessibility.sh.

  orca_speech.py LOG PREFS_DIR [DEBUG_LOG]

Orca logs each utterance ("SPEECH OUTPUT: '...'") to its "speech" logger before it hands it to a
speech server; the line is written out as it comes. No speech server is used, so nothing needs a
sound device. PREFS_DIR holds its settings (an empty directory: Orca's defaults). It runs without
Orca's check for another Orca of the same user, which would refuse to start beside one, and
without taking Orca's process name, so that no other Orca takes this one for itself. DEBUG_LOG,
if given, receives Orca's own debug output, line by line.
"""
import logging
import sys

log_path, prefs_dir = sys.argv[1], sys.argv[2]
handler = logging.FileHandler(log_path, encoding="utf-8")
handler.setFormatter(logging.Formatter("%(message)s"))
logging.getLogger("speech").addHandler(handler)

from orca import settings  # noqa: E402 (after the log is set up, as Orca makes its loggers on import)

settings.speechServerFactory = None
settings.speechFactoryModules = []

if len(sys.argv) > 3:
    from orca import debug

    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(sys.argv[3], "w", buffering=1, encoding="utf-8")

from orca import orca  # noqa: E402

orca.getSettingsManager().activate(prefs_dir, {})
sys.exit(orca.main())
