# Shared by the tools: paths, architecture and Wine environment.
# Sourced, never run.
QX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Clones in other folders (CI) still hit the compiler cache.
export CCACHE_BASEDIR=$QX_ROOT CCACHE_NOHASHDIR=1
# Precompiled headers would otherwise make every compile uncacheable.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# Prints how long the current step took since the last call.
qx_step() {
  local now; now=$(date +%s)
  [ -n "${QX_STEP_START:-}" ] && echo "tools: ${QX_STEP_NAME}: $(( now - QX_STEP_START )) s"
  QX_STEP_NAME=$1; QX_STEP_START=$now
}

# The product is 32-bit. A kernel without 32-bit user mode (some VMs) cannot
# run 32-bit Wine; there the same code is built and tested as 64-bit.
qx_detect_arch() {
  if [ -n "${QX_ARCH:-}" ]; then return; fi
  if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    QX_ARCH=i686
  else
    QX_ARCH=x86_64
  fi
}

qx_wine_env() {
  qx_detect_arch
  QX_BUILD=${QX_BUILD:-$QX_ROOT/build/$QX_ARCH}
  export WINEPREFIX=$QX_BUILD/wineprefix
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ "$QX_ARCH" = i686 ]; then
    export WINEARCH=win32 WINELOADER=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver32
  else
    export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
  fi
  export QX_ARCH QX_BUILD
}

# Starts Xvfb when there is no display; sets QX_XVFB_PID when it did.
qx_start_display() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${QX_OWN_DISPLAY:-}" ]; then return; fi
  local n
  for n in $(seq 91 130); do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    QX_XVFB_PID=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && return; sleep 0.1; done
    kill "$QX_XVFB_PID" 2>/dev/null; unset QX_XVFB_PID
  done
  echo "cannot start Xvfb" >&2; return 1
}

qx_stop_display() {
  if [ -n "${QX_XVFB_PID:-}" ]; then kill "$QX_XVFB_PID" 2>/dev/null; wait "$QX_XVFB_PID" 2>/dev/null; fi
  unset QX_XVFB_PID
}

# A clean, self-contained test machine: real user folders, no drive that maps
# the host's root, and drives for the built programs and the test data.
qx_prepare_prefix() {
  local stamp=$WINEPREFIX/.qx-prepared-2
  if [ ! -f "$stamp" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINELOADER" wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
    "$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Xvfb runs no window manager; unmanaged windows hide and close at once
    # instead of waiting for one.
    "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    local u
    for u in "$WINEPREFIX"/drive_c/users/*/; do
      local d
      for d in Desktop Documents Music Pictures Videos Downloads; do
        if [ -L "$u$d" ]; then rm -f "$u$d"; mkdir -p "$u$d"; fi
      done
    done
    "$WINESERVER" -w
    touch "$stamp"
  fi
  # Marlett, Wine's own font of the caption buttons (without it they show as
  # "0", "1" and "r"): this Wine looks for its fonts beside its data folder,
  # not where Debian's fonts-wine puts them, and always reads the prefix's
  # font folder. Only Marlett: the other fonts there (Tahoma for the dialog
  # font) change the text metrics the tests were written against.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  local dd=$WINEPREFIX/dosdevices
  rm -f "$dd/z:"
  ln -sfn "$QX_BUILD/bin" "$dd/p:"
  ln -sfn "$QX_ROOT/tests/data" "$dd/t:"
  # The test data share the build's disk: as a fixed drive T: would win the
  # roomiest-drive choice of a work folder whenever the disk's free space grew
  # between two drives' readings, and the work folder would land in the
  # sources, where no check looks. A network drive is never chosen.
  if ! grep -qF '"t:"="network"' "$WINEPREFIX/system.reg" 2>/dev/null; then
    "$WINELOADER" reg add 'HKLM\Software\Wine\Drives' /v t: /t REG_SZ /d network /f >/dev/null 2>&1
    "$WINESERVER" -w
  fi
  # K: shows the stand-in recorder's disc (C:\qxdiscs\k) as a CD-ROM drive.
  # The drive type is read when the prefix starts.
  mkdir -p "$WINEPREFIX/drive_c/qxdiscs/k"
  ln -sfn "$WINEPREFIX/drive_c/qxdiscs/k" "$dd/k:"
  if ! grep -qF '"k:"="cdrom"' "$WINEPREFIX/system.reg" 2>/dev/null; then
    "$WINELOADER" reg add 'HKLM\Software\Wine\Drives' /v k: /t REG_SZ /d cdrom /f >/dev/null 2>&1
    "$WINESERVER" -w
  fi
  # W: is a drive of the work-folder tests alone: a network drive, so that no
  # program picks it as the roomiest fixed drive for its own work folder.
  mkdir -p "$QX_BUILD/wdrive"
  ln -sfn "$QX_BUILD/wdrive" "$dd/w:"
  if ! grep -qF '"w:"="network"' "$WINEPREFIX/system.reg" 2>/dev/null; then
    "$WINELOADER" reg add 'HKLM\Software\Wine\Drives' /v w: /t REG_SZ /d network /f >/dev/null 2>&1
    "$WINESERVER" -w
  fi
}
