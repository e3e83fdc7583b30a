# Sourced by the Wine test scripts: the shared prefix and quiet, prompt-free Wine.
: "${TMPDIR:=/tmp}"
WINEPREFIX=${TREVASC_WINEPREFIX:-$TMPDIR/trevasc-wineprefix}
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
