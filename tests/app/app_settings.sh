# Sourced by the whole-program checks after qx_wine_env.
# The program starts again from its defaults (welcome screen and all) when any
# setting is missing from its key, as in a prefix where no instance has ended
# yet. A switch run of a job that does not exist loads the settings, writes
# them whole and ends; the checks then set the values they need.
prime_settings() {
  "$WINELOADER" 'p:\QXRST.exe' -e -job 'No such job' >/dev/null 2>&1 </dev/null || true
}

key='HKCU\Software\Brannock\QXRZada\Main'
# query <value>: the value's line as reg shows it; fails where it is missing.
query() { "$WINELOADER" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | grep -i "^ *$1 "; }
# save_settings <file name>: the key, primed whole, exported to C:\<file name>;
# put_back_settings makes the key that again. The key is shared with the other
# whole-program checks: what a check stores must not reach them.
save_settings() {
  saved_settings=$1
  prime_settings
  "$WINELOADER" regedit /e "C:\\$saved_settings" 'HKEY_CURRENT_USER\Software\Brannock\QXRZada\Main' >/dev/null 2>&1 ||
    fail "the settings could not be saved"
}
put_back_settings() {
  "$WINELOADER" reg delete "$key" /f >/dev/null 2>&1
  "$WINELOADER" regedit /s "C:\\$saved_settings" >/dev/null 2>&1
  rm -f "$WINEPREFIX/drive_c/$saved_settings"
}
