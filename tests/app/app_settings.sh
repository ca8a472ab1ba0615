# Sourced by the whole-program checks after qx_wine_env.
# The program starts again from its defaults (welcome screen and all) when any
# setting is missing from its key, as in a prefix where no instance has ended
# yet. A switch run of a job that does not exist loads the settings, writes
# them whole and ends; the checks then set the values they need.
prime_settings() {
  "$WINELOADER" 'p:\QXRST.exe' -e -job 'No such job' >/dev/null 2>&1 </dev/null || true
}
