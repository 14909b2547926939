#!/usr/bin/env bash
# Installs an already built tree into a temporary folder and checks the files
# (the desktop and AppStream entries through their validators), builds the
# Debian package and checks its fields and lintian's verdict; as root it also installs the
# package, runs the installed program under its own Xvfb with a HOME of its
# own, and removes the package again.
# Usage: install_and_package.sh <build folder>
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
# shellcheck source=../support/private_x.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_x.sh"
app_pid=
installed_package=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x
  [ -n "$installed_package" ] && dpkg -r lensora >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; }
# CI installs every checker (install-deps.sh --all): there a missing one fails.
missing_tool() {
  [ "${CI:-}" = true ] && fail "$1 is not installed"
  skip "$1 is not installed"
}

icon_sizes="16 22 24 32 48 64 128 256"

# --- cmake --install -------------------------------------------------------
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"

[ -x "$root/usr/bin/Lensora" ] || fail "no executable usr/bin/Lensora"
# One convention: the program's own name for the executable and its manual
# page, the lower-case name for the package, one reverse-DNS id for the
# desktop and AppStream entries.
binary=Lensora
package_name=lensora
app_id=example.brightmoor.lensora
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Exec=$binary" "$desktop" || fail "the desktop entry does not start $binary"
grep -qx 'Icon=lensora' "$desktop" || fail "the desktop entry does not name the icon lensora"
for size in $icon_sizes; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/lensora.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # A PNG's IHDR holds width and height as big-endian 32-bit numbers at byte 16.
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "${size}x${size} icon is no PNG"
  read -r width height < <(od -An -j16 -N8 -tu1 "$icon" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width $height" = "$size $size" ] || fail "${size}x${size} icon is ${width}x${height}"
done
man_page="$root/usr/share/man/man1/$binary.1.gz"
[ -f "$man_page" ] || fail "no manual page"
if [ -n "$(find "$root" -name '*lensoratestcams*')" ]; then
  fail "the virtual-camera plugin was installed by default"
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  missing_tool "desktop-file-validate (Debian package desktop-file-utils)"
fi

[ -f "$metainfo" ] || fail "no AppStream entry $metainfo"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for expected in "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "<binary>$binary</binary>" "<release version=\"$version\"" "<content_rating type=\"oars-1.1\">" \
    "<icon type=\"stock\">lensora</icon>"; do
  grep -qF -- "$expected" "$metainfo" || fail "the AppStream entry lacks $expected"
done
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
else
  missing_tool "appstreamcli (Debian package appstream)"
fi
for doc in copyright changelog.gz; do
  [ -s "$root/usr/share/doc/$package_name/$doc" ] || fail "no usr/share/doc/$package_name/$doc"
done
zcat "$root/usr/share/doc/$package_name/changelog.gz" | head -n 1 | grep -qF "$package_name ($version)" ||
  fail "the changelog does not start with $package_name ($version)"

if command -v groff >/dev/null; then
  warnings=$(zcat "$man_page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff: $warnings"
  [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
else
  skip "groff is not installed"
fi
if command -v man >/dev/null; then
  text=$(man --warnings -l "$man_page" 2>"$work/man.err") || fail "man -l: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "man warns about the manual page: $(cat "$work/man.err")"
  for option in -profile= -parameters= -delimiters= -screenshot= -dump_default_language -list_devices \
      Lensora.ini CurrentLanguage.lng update-endpoint.txt .config/Lensora; do
    grep -qF -- "$option" <<<"$text" || fail "the manual page does not mention $option"
  done
else
  skip "man is not installed"
fi

# The optional component installs the plugin only.
if grep -q '"testcams"' "$build/packaging/cmake_install.cmake"; then
  DESTDIR="$work/testcams" cmake --install "$build" --prefix /usr --component testcams \
    >"$work/testcams.log" 2>&1 || fail "installing the testcams component: $(cat "$work/testcams.log")"
  [ -f "$work/testcams/usr/lib/lensora/gstreamer-1.0/libgstlensoratestcams.so" ] ||
    fail "the testcams component has no plugin"
  [ ! -e "$work/testcams/usr/bin" ] || fail "the testcams component installs more than the plugin"
fi

# --- cpack -G DEB ----------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/package/${package_name}_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single ${package_name}_*.deb: $(ls "$work/package")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(field Section)" = video ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
contents=$(dpkg-deb -c "$deb")
[ "$(field Package)" = "$package_name" ] || fail "the package is named $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
for file in ./usr/bin/$binary ./usr/share/applications/$app_id.desktop ./usr/share/man/man1/$binary.1.gz \
    ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/doc/$package_name/copyright \
    ./usr/share/doc/$package_name/changelog.gz ./usr/share/icons/hicolor/48x48/apps/lensora.png; do
  grep -qE " $file\$" <<<"$contents" || fail "the package lacks $file"
done
# No error and no warning (the README's packaging section says why the
# remaining notes stay).
if command -v lintian >/dev/null; then
  # lintian leaves a cache file of its own in the temporary folder: in this test's.
  TMPDIR="$work" lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
else
  missing_tool "lintian"
fi
if grep -q lensoratestcams <<<"$contents"; then fail "the package holds the virtual-camera plugin"; fi

# --- dpkg -i, the installed program, dpkg -r --------------------------------
if [ "$(id -u)" != 0 ]; then
  skip "installing the package needs root"
  echo "PASS: install_and_package (without dpkg -i)"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Status}' lensora 2>/dev/null | grep -qx installed; then
  skip "a lensora package is installed on this machine already; not touching it"
  echo "PASS: install_and_package (without dpkg -i)"
  exit 0
fi

installed_package=yes
dpkg -i "$deb" >"$work/dpkg-i.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg-i.log")"

# Its own X server and HOME; nothing of this machine's user is read or written,
# nor the build's plugins and plugin registry, which the tests around it use.
home="$work/home"
mkdir -p "$home"
start_x
run_installed() {
  installed_args=("$@")
  env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_DATA_HOME -u XDG_PICTURES_DIR \
    -u QT_QPA_PLATFORM -u GST_PLUGIN_PATH -u GST_REGISTRY \
    -u GST_PLUGIN_SCANNER HOME="$home" DISPLAY=":$display_number" \
    /usr/bin/Lensora "$@" >"$work/stdout.log" 2>"$work/stderr.log" &
  app_pid=$!
}
# A start that found no display runs again on a new X server.
restarted_after_lost_display() {
  new_x_after_lost_display || return 1
  run_installed "${installed_args[@]}"
}
wait_for_exit() {
  for _ in $(seq 1 150); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      exit_code=0
      wait "$app_pid" || exit_code=$?
      app_pid=
      [ "$exit_code" != 0 ] && restarted_after_lost_display && continue
      [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
      return 0
    fi
    sleep 0.1
  done
  fail "the installed Lensora did not end"
}

run_installed
window=
for _ in $(seq 1 200); do
  window=$(DISPLAY=":$display_number" xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || restarted_after_lost_display ||
    fail "the installed Lensora ended before showing its window: $(cat "$work/stderr.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no window of the installed Lensora appeared"
DISPLAY=":$display_number" xdotool windowfocus --sync "$window"
DISPLAY=":$display_number" xdotool key F10
wait_for_exit
profile="$home/.config/Lensora/Lensora.ini"
grep -q '^ParameterCount=' "$profile" 2>/dev/null || fail "F10 wrote no profile to $profile"
[ ! -e /usr/bin/Lensora.ini ] || fail "the installed program wrote /usr/bin/Lensora.ini"

run_installed -dump_default_language
wait_for_exit
[ -s "$home/.config/Lensora/CurrentLanguage.lng" ] || fail "the dump is not in the configuration folder"
[ ! -e /usr/bin/CurrentLanguage.lng ] || fail "the installed program wrote /usr/bin/CurrentLanguage.lng"

dpkg -r lensora >"$work/dpkg-r.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg-r.log")"
installed_package=
status=$(dpkg-query -W -f='${db:Status-Status}' lensora 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after dpkg -r the package is $status"
for file in /usr/bin/$binary /usr/share/applications/$app_id.desktop /usr/share/man/man1/$binary.1.gz \
    /usr/share/metainfo/$app_id.metainfo.xml /usr/share/icons/hicolor/48x48/apps/lensora.png; do
  [ ! -e "$file" ] || fail "dpkg -r left $file"
done
echo "PASS: install_and_package"
