#!/usr/bin/env bash
# Installs the Debian packages Telvaro needs to build, run and test, when they are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git gettext python3
  clang clang-tidy clang-format
  libvlc-dev libvlc-bin vlc-plugin-base vlc-plugin-video-output
  zlib1g-dev libpng-dev libjpeg-dev libexpat1-dev
  libx11-dev libxext-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
  libcurl4-openssl-dev libsystemd-dev
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils
  desktop-file-utils dbus-daemon dbus-bin
  pulseaudio
  ffmpeg  # tools/make_test_stream.sh makes the live-stream tests' clip with it
  imagemagick  # tools/make_scale_screenshots.sh reads the screen and joins its pictures with it
  gdb  # a test program that hangs prints every thread's stack with it (tests/common/HangWatch.cpp)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# libvlc scans every plugin at each start unless the plugin cache exists.
plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/vlc/plugins
cachegen="$(dirname "$plugins")/vlc-cache-gen"
if [ -x "$cachegen" ] && [ ! -f "$plugins/plugins.dat" ]; then
  "${sudo_cmd[@]}" "$cachegen" "$plugins" || true
fi
