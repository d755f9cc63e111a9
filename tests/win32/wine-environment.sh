# The environment of every Wine process the tests and the benchmark start, sourced by whoever
# starts one. Needs WINEPREFIX set by the caller.
export WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer dialog, and no menu entries, icons or file associations written into
# the user's HOME (winemenubuilder would, and the uninstaller leaves them behind).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine names a file with a non-ASCII name (the Start menu's "Léame.lnk") only under a UTF-8
# locale, and speaks the locale's language: one fixed locale, whatever the caller's (a bare
# environment has none at all).
export LC_ALL=C.UTF-8
unset LANGUAGE
