#!/usr/bin/env bash
# Installs the built program into a temporary prefix and builds its Debian
# package, then checks that every file lands where the desktop looks for
# it, that the desktop entry and the metainfo validate, and that the
# installed program answers --version and --help without a display. The help
# collection is installed beside it, where the program looks for it, and
# holds its pages.
set -euo pipefail
build=$1
scratch=$(mktemp -d /tmp/parvell-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/parvell \
         share/applications/parvell.desktop \
         share/icons/hicolor/scalable/apps/parvell.svg \
         share/icons/hicolor/16x16/apps/parvell.png \
         share/icons/hicolor/48x48/apps/parvell.png \
         share/icons/hicolor/256x256/apps/parvell.png \
         share/metainfo/com.corvaneridge.Parvell.metainfo.xml \
         lib/systemd/user/parvell-task.service \
         lib/systemd/user/parvell-task.timer \
         share/parvell/help/parvell.qhc \
         share/parvell/help/parvell.qch; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# The program finds the collection at its folder + "../share/parvell/help/",
# and the collection names its pages by a path relative to itself.
[ "$(cd "$prefix/bin/../share/parvell/help" && pwd)" = "$prefix/share/parvell/help" ] || fail "help place"
grep -aq 'parvell\.qch' "$prefix/share/parvell/help/parvell.qhc" || fail "the collection does not register parvell.qch"
grep -aq "$prefix" "$prefix/share/parvell/help/parvell.qhc" && fail "the collection names a build path"
[ "$(stat -c %s "$prefix/share/parvell/help/parvell.qch")" -gt 20000 ] || fail "the help pages are missing"
grep -qx "ExecStart=$prefix/bin/parvell /t" "$prefix/lib/systemd/user/parvell-task.service" \
  || fail "the service does not start the installed program"

desktop-file-validate "$prefix/share/applications/parvell.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/com.corvaneridge.Parvell.metainfo.xml" >/dev/null \
  || fail "metainfo"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/parvell" --version)
[ "$version" = "Parvell Ver1.48 (build $(sed -n 's/^project(Parvell VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt"))" ] \
  || fail "--version printed '$version'"
env -u DISPLAY "$prefix/bin/parvell" --help | grep -q -- '--version' || fail "--help"
set +e
env -u DISPLAY "$prefix/bin/parvell" --bogus >/dev/null 2>"$scratch/usage"
code=$?
set -e
[ "$code" -eq 2 ] && grep -q '使い方' "$scratch/usage" || fail "an unknown argument gave $code"

# The package: the same tree under /usr, with run-time dependencies.
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/parvell usr/share/applications/parvell.desktop usr/share/icons/hicolor/scalable/apps/parvell.svg \
         usr/share/metainfo/com.corvaneridge.Parvell.metainfo.xml usr/lib/systemd/user/parvell-task.timer \
         usr/share/parvell/help/parvell.qhc usr/share/parvell/help/parvell.qch; do
  [ -e "$scratch/root/$f" ] || fail "the package lacks $f"
done
grep -qx "ExecStart=/usr/bin/parvell /t" "$scratch/root/usr/lib/systemd/user/parvell-task.service" \
  || fail "the packaged service does not start /usr/bin/parvell"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6help6 libqt6sql6-sqlite libicu qt6-qpa-plugins fonts-noto-cjk; do
  case "$depends" in *"$d"*) ;; *) fail "the package does not depend on $d: $depends" ;; esac
done
echo "installed tree and package are complete"
