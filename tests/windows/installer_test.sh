#!/usr/bin/env bash
# The installer under Wine, one scenario per run; each one ends with the
# uninstaller:
#
#   installer_test.sh build          checks the shipped installer, makes the older version's
#   installer_test.sh registry       two host versions in the registry: the newest one's folder
#   installer_test.sh fallback       no host in the registry: the 64-bit Common Files' ...\MediaCore
#   installer_test.sh custom_folder  /D= wins over the registry
#   installer_test.sh upgrade        an older version, elsewhere or in place, is replaced
#
# The installer run is the one users download, the package target's
# Ravelline-<version>-win64-setup.exe: an x86 program, which 64-bit Windows
# runs under WoW64, and so does Wine here (32-bit Wine beside 64-bit Wine, as
# scripts/windows-deps installs them). The older version's installer is
# compiled from the same project.nsi, for x86 too. A 32-bit process sees the
# 32-bit registry and folders unless it asks for the 64-bit ones, where the
# host and the module live: every question put to Wine here names the 64-bit
# view (reg /reg:64, %CommonProgramW6432%), so the answers do not depend on
# which half of Wine answers.
#
# Environment (set by tests/windows/CMakeLists.txt):
#   RAVELLINE_WINE_ENV      scripts/wine-env
#   RAVELLINE_SETUP         the shipped installer
#   RAVELLINE_NSI           CPack's project.nsi
#   RAVELLINE_STAGED        the package's staged tree (what the installer holds)
#   RAVELLINE_MODULE        the built Ravelline.aex
#   RAVELLINE_MODULE_CHECK  installed_module_check.exe
#   RAVELLINE_VERSION       the package's version
#   RAVELLINE_TEST_DIR      a scratch directory for the older installer and Wine's output
#
# Every scenario starts from and leaves a prefix without Ravelline, without
# host keys (in either registry view) and without the test's folders
# (C:\ravelline-test, and Ravelline in the fallback folder).
set -euo pipefail

scenario=${1:?usage: installer_test.sh build|registry|fallback|custom_folder|upgrade}
eval "$("$RAVELLINE_WINE_ENV" env)"
"$RAVELLINE_WINE_ENV" start

readonly HOST_KEY='HKLM\SOFTWARE\Adobe\After Effects'
readonly UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ravelline'
readonly UNINSTALLER='Uninstall Ravelline.exe'
readonly TEST_ROOT='C:\ravelline-test'
readonly SETUP=$RAVELLINE_SETUP
readonly OLD_SETUP=$RAVELLINE_TEST_DIR/setup-old.exe
readonly OLD_VERSION=1.7.0

fail() {
  printf 'installer_test %s: %s\n' "$scenario" "$*" >&2
  exit 1
}

unix_path() { winepath -u "$1" 2>/dev/null; }

# A registry value of the 64-bit view, or nothing when it is not there.
reg_value() {
  wine reg query "$1" /v "$2" /reg:64 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

key_exists() { # key, view (64 or 32)
  wine reg query "$1" "/reg:${2:-64}" >/dev/null 2>&1
}

# The 64-bit Common Files folder: %CommonProgramFiles% would answer the
# 32-bit one when 32-bit Wine's cmd.exe answers.
fallback_folder() {
  local common
  common=$(wine cmd /c 'echo %CommonProgramW6432%' | tr -d '\r')
  [[ $common == *:* ]] || fail "no %CommonProgramW6432% in Wine: '$common'"
  printf '%s\\Adobe\\Common\\Plug-ins\\7.0\\MediaCore' "$common"
}

clean_prefix() {
  local view
  for view in 64 32; do
    wine reg delete "$HOST_KEY" /f "/reg:$view" >/dev/null 2>&1 || true
    wine reg delete "$UNINSTALL_KEY" /f "/reg:$view" >/dev/null 2>&1 || true
  done
  rm -rf "$(unix_path "$TEST_ROOT")" "$(unix_path "$(fallback_folder)\\Ravelline")"
}

fake_host() { # version, common plug-in folder as the host writes it, registry view (default 64)
  wine reg add "$HOST_KEY\\$1" /v CommonPluginInstallPath /t REG_SZ /d "$2" /f "/reg:${3:-64}" >/dev/null ||
    fail "cannot add host version $1 to the registry"
  local folder=${2%\\}
  mkdir -p "$(unix_path "$folder")"
}

# Runs an installer or uninstaller; Wine's own messages (a missing 32-bit
# Wine, say) go to a log that a failure shows.
run_installer() { # installer, arguments
  local status=0 log=$RAVELLINE_TEST_DIR/wine-$scenario.log
  wine "$@" </dev/null >"$log" 2>&1 || status=$?
  ((status == 0)) || fail "$(basename "$1") ${*:2} exited with $status"$'\n'"$(tail -n 20 "$log")"
}

# Checks that folder $1 (Windows path) holds exactly the package's files, the
# module byte for byte the built one, and the uninstaller.
expect_installed() {
  local folder=$1 dir expected actual
  dir=$(unix_path "$folder")
  [[ -d $dir ]] || fail "nothing installed in $folder"
  cmp -s "$dir/Ravelline.aex" "$RAVELLINE_MODULE" || fail "$folder\\Ravelline.aex is not the built module"
  expected=$( (cd "$RAVELLINE_STAGED" && find . -type f | sort) )
  actual=$( (cd "$dir" && find . -type f ! -name "$UNINSTALLER" | sort) )
  [[ $expected == "$actual" ]] || fail "$folder holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"
  while read -r file; do
    cmp -s "$RAVELLINE_STAGED/$file" "$dir/$file" || fail "$folder: $file differs from the package's"
  done <<<"$expected"
  [[ -f "$dir/$UNINSTALLER" ]] || fail "no uninstaller in $folder"
}

# Checks the entry in the list of installed programs.
expect_registered() { # folder, version
  local folder=$1 version=$2 size aex_kib
  [[ $(reg_value "$UNINSTALL_KEY" DisplayName) == Ravelline ]] || fail "no DisplayName Ravelline"
  [[ $(reg_value "$UNINSTALL_KEY" DisplayVersion) == "$version" ]] ||
    fail "DisplayVersion is '$(reg_value "$UNINSTALL_KEY" DisplayVersion)', not $version"
  [[ -n $(reg_value "$UNINSTALL_KEY" Publisher) ]] || fail "no Publisher"
  [[ $(reg_value "$UNINSTALL_KEY" InstallLocation) == "$folder" ]] ||
    fail "InstallLocation is '$(reg_value "$UNINSTALL_KEY" InstallLocation)', not $folder"
  [[ $(reg_value "$UNINSTALL_KEY" UninstallString) == "\"$folder\\$UNINSTALLER\"" ]] || fail "wrong UninstallString"
  ! key_exists "$UNINSTALL_KEY" 32 || fail "$UNINSTALL_KEY is in the 32-bit registry view too"
  size=$(reg_value "$UNINSTALL_KEY" EstimatedSize)
  aex_kib=$((($(stat -c %s "$RAVELLINE_MODULE") + 1023) / 1024))
  [[ $size == 0x* ]] && (($size >= aex_kib)) || fail "EstimatedSize '$size' is below the module's $aex_kib KiB"
}

# Runs the uninstaller as the list of installed programs does (it copies
# itself away and returns at once), and waits until it has finished.
uninstall() { # folder
  local folder=$1 dir i
  dir=$(unix_path "$folder")
  run_installer "$folder\\$UNINSTALLER" /S
  for ((i = 0; i < 150; ++i)); do
    [[ ! -e "$dir/$UNINSTALLER" ]] && ! key_exists "$UNINSTALL_KEY" && return
    sleep 0.2
  done
  fail "the uninstaller left $folder\\$UNINSTALLER or the registry entry"
}

expect_uninstalled() { # folder
  [[ ! -e $(unix_path "$1") ]] || fail "uninstalling left $1: $(ls -A "$(unix_path "$1")")"
  ! key_exists "$UNINSTALL_KEY" || fail "uninstalling left $UNINSTALL_KEY"
}

# The installers need a prefix that runs x86 programs; the shipped one must
# hold the module built last; the older version's is the same script with
# another version.
build_installers() {
  [[ -f $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]] ||
    fail "the Wine prefix $WINEPREFIX runs no x86 programs: install 32-bit Wine (scripts/windows-deps)"
  [[ -f $SETUP && -f $RAVELLINE_NSI ]] || fail "no $SETUP or $RAVELLINE_NSI: build the package target first"
  cmp -s "$RAVELLINE_STAGED/Ravelline.aex" "$RAVELLINE_MODULE" ||
    fail "the package holds an older Ravelline.aex: build the package target again"
  [[ ! $RAVELLINE_STAGED/Ravelline.aex -nt $SETUP ]] ||
    fail "$SETUP is older than the package's files: build the package target again"
  mkdir -p "$RAVELLINE_TEST_DIR"
  makensis -V2 "-DRAVELLINE_OUTFILE=$OLD_SETUP" "-DRAVELLINE_VERSION=$OLD_VERSION" "$RAVELLINE_NSI" >/dev/null ||
    fail "makensis failed on $RAVELLINE_NSI"
}

registry() {
  # "9.0" comes after "24.0" in the registry's order: the newest is chosen by
  # number. The host writes its folder with a closing backslash. The 64-bit
  # host's keys are in the 64-bit view; one in the 32-bit view, which is what
  # an x86 program reads unless it asks, is not a host to install for.
  fake_host 9.0 "$TEST_ROOT\\host9\\Plug-ins\\"
  fake_host 24.0 "$TEST_ROOT\\host24\\Plug-ins\\"
  fake_host 99.0 "$TEST_ROOT\\host99-32bit\\Plug-ins\\" 32
  local other=$TEST_ROOT\\host24\\Plug-ins\\Other
  mkdir -p "$(unix_path "$other")" && echo other >"$(unix_path "$other")/Other.aex"
  local folder=$TEST_ROOT\\host24\\Plug-ins\\Ravelline
  run_installer "$SETUP" /S
  expect_installed "$folder"
  expect_registered "$folder" "$RAVELLINE_VERSION"
  [[ ! -e $(unix_path "$TEST_ROOT\\host9\\Plug-ins\\Ravelline") ]] || fail "installed for the older host too"
  [[ ! -e $(unix_path "$TEST_ROOT\\host99-32bit\\Plug-ins\\Ravelline") ]] ||
    fail "installed for the host of the 32-bit registry view too"
  wine "$RAVELLINE_MODULE_CHECK" "$folder\\Ravelline.aex" </dev/null ||
    fail "the installed module does not load and render in the stand-in host"
  uninstall "$folder"
  expect_uninstalled "$folder"
  [[ -f $(unix_path "$other")/Other.aex ]] || fail "uninstalling removed another plug-in"
}

fallback() {
  local folder
  folder="$(fallback_folder)\\Ravelline"
  run_installer "$SETUP" /S
  expect_installed "$folder"
  expect_registered "$folder" "$RAVELLINE_VERSION"
  uninstall "$folder"
  expect_uninstalled "$folder"
  [[ -d $(unix_path "$(fallback_folder)") ]] || fail "uninstalling removed the plug-in folder itself"
}

custom_folder() {
  fake_host 24.0 "$TEST_ROOT\\host24\\Plug-ins"
  local folder=$TEST_ROOT\\custom\\Ravelline
  run_installer "$SETUP" /S "/D=$folder"
  expect_installed "$folder"
  expect_registered "$folder" "$RAVELLINE_VERSION"
  [[ ! -e $(unix_path "$TEST_ROOT\\host24\\Plug-ins\\Ravelline") ]] || fail "installed into the host's folder too"
  uninstall "$folder"
  expect_uninstalled "$folder"
}

upgrade() {
  fake_host 24.0 "$TEST_ROOT\\host24\\Plug-ins"
  local folder=$TEST_ROOT\\host24\\Plug-ins\\Ravelline old=$TEST_ROOT\\old\\Ravelline
  # An older version elsewhere is uninstalled; the new one is where the host is.
  run_installer "$OLD_SETUP" /S "/D=$old"
  expect_registered "$old" "$OLD_VERSION"
  run_installer "$SETUP" /S
  expect_installed "$folder"
  expect_registered "$folder" "$RAVELLINE_VERSION"
  [[ ! -e $(unix_path "$old") ]] || fail "the older version's folder is left: $(ls -A "$(unix_path "$old")")"
  uninstall "$folder"
  expect_uninstalled "$folder"
  # An older version in place is replaced; a file of the user's stays.
  run_installer "$OLD_SETUP" /S
  expect_registered "$folder" "$OLD_VERSION"
  echo "user notes" >"$(unix_path "$folder")/notes.txt"
  run_installer "$SETUP" /S
  expect_registered "$folder" "$RAVELLINE_VERSION"
  rm "$(unix_path "$folder")/notes.txt"
  expect_installed "$folder"
  echo "user notes" >"$(unix_path "$folder")/notes.txt"
  uninstall "$folder"
  [[ $(ls -A "$(unix_path "$folder")") == notes.txt ]] ||
    fail "uninstalling left $(ls -A "$(unix_path "$folder")") instead of the user's notes.txt alone"
  rm -r "$(unix_path "$folder")"
  expect_uninstalled "$folder"
}

case $scenario in
build) build_installers ;;
registry | fallback | custom_folder | upgrade)
  [[ -f $SETUP && -f $OLD_SETUP ]] || fail "no $SETUP or $OLD_SETUP: run the build scenario first"
  clean_prefix
  trap clean_prefix EXIT
  "$scenario"
  ;;
*) fail "unknown scenario" ;;
esac
