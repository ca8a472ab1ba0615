#!/usr/bin/env bash
# The restore stub stands alone: it imports only Windows system libraries,
# none of the program's own modules or MinGW's runtime DLLs, and is stripped.
# Every self-extracting backup carries it, so it carries only the resources
# of its own windows: not the main program's home page, scheduler, welcome
# screen or Backup Monitor pictures (together over a megabyte).
#   stub_imports_check.sh <stub.exe>
set -euo pipefail
stub=$1
objdump=$(command -v i686-w64-mingw32-objdump || command -v x86_64-w64-mingw32-objdump)
fail() { echo "FAIL: $*" >&2; exit 1; }
# Not the common controls or dialogs: loaded at start they would load the
# theme library by name before the stub keeps library searches to the system
# folder (the stub loads them at their first call).
allowed=" $(echo advapi32 crypt32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 version \
                | sed 's/\([a-z0-9]*\)/\1.dll/g') "
dlls=$("$objdump" -p "$stub" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r')
[ -n "$dlls" ] || fail "no import table read from $stub"
for d in $dlls; do
  case "$allowed" in *" $d "*) ;; *) fail "the stub imports $d";; esac
done
# Stripped: no symbol table left.
"$objdump" -t "$stub" | grep -q 'no symbols' || fail "the stub carries symbols"
rsrc=$("$objdump" -h "$stub" | awk '$2 == ".rsrc" { print $3 }')
[ -n "$rsrc" ] || fail "no resource section in $stub"
rsrc=$((16#$rsrc))
[ "$rsrc" -lt 1048576 ] || fail "the stub's resources take $rsrc bytes: pictures of windows it never shows?"
echo "imports: $(echo $dlls); resources: $rsrc bytes"
