#!/usr/bin/env bash
# Installs the Debian 12 packages Parvell needs to build, test and run.
# Idempotent: packages already present are skipped, and the package lists are
# refreshed only when something has to be installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins
  qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
  libgl-dev
  libicu-dev libpcre2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-cjk
  libglib2.0-dev
  libxcb1-dev libxcb-keysyms1-dev
  qt6-translations-l10n
  xvfb trayer xdotool x11-utils dbus openbox imagemagick
  xdg-utils rsync
  dosfstools fusefat exfatprogs exfat-fuse python3-fusepy
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
