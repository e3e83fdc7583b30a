# Sourced by the Wine test scripts: the shared prefix and quiet, prompt-free Wine.
: "${TMPDIR:=/tmp}"
WINEPREFIX=${TREVASC_WINEPREFIX:-$TMPDIR/trevasc-wineprefix}
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# The prefix is the tests' own: they may change its user settings (the behaviour driver's
# regional settings).
TREVASC_TEST_WINEPREFIX=1
export TREVASC_TEST_WINEPREFIX
