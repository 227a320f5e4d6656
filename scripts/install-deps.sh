#!/usr/bin/env bash
# Installs every Debian package that the build, the demo and the tests need,
# and prepares the third-party sources that the Windows and 32-bit targets
# compile in (SQLite's amalgamation, libharu, libxlsxwriter), from Debian's
# source packages.
# Safe to run again: each step is skipped when its result is already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
third="$here/third_party"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  g++-multilib
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  libsqlite3-dev libhpdf-dev zlib1g-dev libpng-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  qemu-user
  wine64 xvfb xdotool x11-utils imagemagick openbox
  poppler-utils python3-openpyxl
  cups-daemon cups-client printer-driver-cups-pdf ghostscript fonts-liberation
  tcl dpkg-dev
  libstb-dev locales
  libssl-dev
  patchelf
)

# Debian's source packages are needed for the cross-compiled libraries.
enable_sources() {
  local changed=0
  if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q 'deb-src' /etc/apt/sources.list.d/debian.sources; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    changed=1
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >>/etc/apt/sources.list
    changed=1
  fi
  return $changed
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sources_changed=0
enable_sources || sources_changed=1
if [ ${#missing[@]} -gt 0 ] || [ "$sources_changed" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$third"

# SQLite amalgamation (sqlite3.c / sqlite3.h) from Debian's source package.
if [ ! -f "$third/sqlite/sqlite3.c" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source --tar-only -qq sqlite3 >/dev/null)
  tarball=$(ls "$work"/sqlite3_*.orig.tar.* | head -n1)
  mkdir -p "$work/src" && tar -xf "$tarball" -C "$work/src" --strip-components=1
  (cd "$work/src" && ./configure --quiet >/dev/null && make -s sqlite3.c >/dev/null)
  mkdir -p "$third/sqlite"
  cp "$work/src/sqlite3.c" "$work/src/sqlite3.h" "$third/sqlite/"
  rm -rf "$work"
fi

# libharu sources from Debian's source package (built by CMake for mingw).
if [ ! -f "$third/libharu/CMakeLists.txt" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source --tar-only -qq libharu >/dev/null)
  tarball=$(ls "$work"/libharu_*.orig.tar.* | head -n1)
  mkdir -p "$third/libharu" && tar -xf "$tarball" -C "$third/libharu" --strip-components=1
  rm -rf "$work"
fi

# libxlsxwriter sources from Debian's source package (built by CMake for
# mingw, with its bundled minizip, tmpfileplus and dtoa). Only the library's
# sources are kept; the tarball's tests, examples and documentation are not.
if [ ! -f "$third/libxlsxwriter/src/workbook.c" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source --tar-only -qq libxlsxwriter >/dev/null)
  tarball=$(ls "$work"/libxlsxwriter_*.orig.tar.* | head -n1)
  mkdir -p "$work/src" && tar -xf "$tarball" -C "$work/src" --strip-components=1
  mkdir -p "$third/libxlsxwriter.new"
  cp -r "$work/src/include" "$work/src/src" "$work/src/third_party" "$work/src/License.txt" \
        "$third/libxlsxwriter.new/"
  rm -rf "$third/libxlsxwriter" && mv "$third/libxlsxwriter.new" "$third/libxlsxwriter"
  rm -rf "$work"
fi

# The 32-bit wine that runs the shipped 32-bit DLL in the end-to-end tests:
# a private i386 root unpacked from Debian's packages, fetched by an apt
# with its own state for i386 only. The system's package database and
# architectures are never touched (adding i386 to the system can replace
# its binutils and remove g++). See scripts/wine32/wine.sh for how it runs.
wine32="$third/wine32"
wine32_packages=(wine32 libwine libcups2 libfreetype6 libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1
  libxinerama1 libxfixes3 libxxf86vm1 fonts-wine libgnutls30)
wine32_stamp="$wine32/ready-$(sha256sum "$here/scripts/install-deps.sh" "$here/scripts/wine32/"* | sha256sum | cut -c1-16)"
if [ ! -f "$wine32_stamp" ]; then
  rm -rf "$wine32"
  state="$wine32/apt"
  root="$wine32/root"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$root"
  touch "$state/status"
  apt_i386=(apt-get -qq -o APT::Architecture=i386 -o APT::Architectures=i386
    -o Dir::State="$state" -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status"
    -o Dir::Cache="$state/cache" -o Debug::NoLocking=1)
  "${apt_i386[@]}" update
  "${apt_i386[@]}" install --download-only --no-install-recommends -y "${wine32_packages[@]}" >/dev/null
  for deb in "$state"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$root"; done
  rm -rf "$state"
  # libwine's install script makes wine's builtin zlib1.dll from MinGW's:
  # unpacking skips it, and without it user32 does not load.
  { head -c 64 "$root/usr/i686-w64-mingw32/lib/zlib1.dll"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$root/usr/i686-w64-mingw32/lib/zlib1.dll"; } >"$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
  # The loader finds its interpreter and every library, also those wine
  # opens at run time (FreeType, libcups), in the root.
  mv "$root/usr/lib/wine/wine" "$root/usr/lib/wine/wine.i386"
  patchelf --set-interpreter "$root/lib/i386-linux-gnu/ld-linux.so.2" --force-rpath \
    --set-rpath "$root/lib/i386-linux-gnu:$root/usr/lib/i386-linux-gnu" "$root/usr/lib/wine/wine.i386"
  install -m 755 "$here/scripts/wine32/wine.sh" "$root/usr/lib/wine/wine"
  # The shim for kernels without IA-32 emulation (32-bit), and an empty
  # library of the same name for 64-bit programs that wine starts.
  shim="$root/opt/emulation-shim"
  mkdir -p "$shim/lib/i386-linux-gnu" "$shim/lib/x86_64-linux-gnu"
  gcc -m32 -O2 -shared -fPIC -o "$shim/lib/i386-linux-gnu/emulation_shim.so" "$here/scripts/wine32/emulation_shim.c" -ldl
  gcc -shared -o "$shim/lib/x86_64-linux-gnu/emulation_shim.so" -x c /dev/null
  # The emulator for those kernels: qemu-i386 of Debian's backported qemu
  # 10 (bookworm's own 7.2 loses wine's register state after an exception,
  # and wine's services and the host die), fetched by an apt with its own
  # state and sources; only its static qemu-i386 is kept, in the root.
  state="$wine32/apt-backports"
  mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/deb"
  touch "$state/status"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-backports main" \
    >"$state/sources.list"
  apt_backports=(apt-get -qq -o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State="$state" -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/status"
    -o Dir::Cache="$state/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  "${apt_backports[@]}" update
  (cd "$state/deb" && "${apt_backports[@]}" download qemu-user/bookworm-backports)
  dpkg-deb --fsys-tarfile "$state"/deb/qemu-user_*.deb | tar -x -C "$state" ./usr/bin/qemu-i386
  mkdir -p "$root/opt/qemu"
  install -m 755 "$state/usr/bin/qemu-i386" "$root/opt/qemu/qemu-i386"
  rm -rf "$state"
  touch "$wine32_stamp"
fi

echo "dependencies ready"
