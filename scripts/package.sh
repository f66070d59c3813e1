#!/usr/bin/env bash
# Builds the Debian package from an optimised build of its own and checks it with lintian.
#
#   scripts/package.sh [build-dir]        (default: build/package)
#
# The package lands in the build directory; lintian's findings are printed (the ones we accept,
# and why, are listed in packaging/lintian-overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/package}"
./scripts/install-deps.sh
for tool in lintian fakeroot dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends lintian fakeroot dpkg-dev
    break
  fi
done
# Built hardened, as Debian builds its packages.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DTELVARO_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now"
cmake --build "$build"
(cd "$build" && cpack --config CPackConfig.cmake)
package=$(ls -t "$build"/telvaro_*.deb | head -1)
echo "Package: $package"
lintian --display-info "$package" || true
