#!/usr/bin/env bash
# Build the Windows executables, the driver disk's images and the host
# programs, and run every test: the host suite with the real executables on
# the emulator (label emu), the checks of the images (label disk) and the
# Wine scenarios (label wine; skipped where i386 programs can't run), the
# same suite under the sanitizers, and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh all
scripts/install-wine.sh
# The win32 build first: the emu and wine labels run its executables, the
# disk label checks its images and the emu label runs from them.
cmake --preset win32 >/dev/null
cmake --build --preset win32
cmake --build --preset win32 --target disk
cmake --preset host >/dev/null
cmake --build --preset host
ctest --preset host -j2

# The first README command as a newcomer runs it, once: the demo on a
# fresh copy of the bundled PC, with the installer's lines added to the
# class INF and the key trees it deleted, and the one line that sums it up.
# Its temporary PC goes at the end.
demo_tmp=$(mktemp -d)
demo=$(TMPDIR=$demo_tmp scripts/demo.sh --diff 2>"$demo_tmp.err")
if ! grep -qx 'exit code=0' <<<"$demo" || ! grep -q '^+%MF\\MASTERPRIMARY\.DeviecDesc%' <<<"$demo" ||
   ! grep -q '^-\[HKEY_LOCAL_MACHINE\\Enum\\SCSI\]' <<<"$demo" ||
   ! grep -q '^idesetup: installed the K6417 driver' "$demo_tmp.err" || [ -n "$(ls -A "$demo_tmp")" ]; then
  printf '%s\n' "$demo"
  cat "$demo_tmp.err" >&2
  echo "scripts/demo.sh --diff did not show the installation (or left its PC behind)" >&2
  exit 1
fi
rm -rf "$demo_tmp" "$demo_tmp.err"
# And from the driver disk's floppy image: the executable taken off the
# image installs, and the image is still the PC's drive A:.
demo=$(scripts/demo.sh --disk 2>/dev/null)
pc=$(tail -n 1 <<<"$demo")
if ! grep -qx 'exit code=0' <<<"$demo" || ! grep -qx 'restart flags=2 result=1' <<<"$demo" ||
   ! cmp -s "$pc/drive_a.img" build/win32/disk/idedisk.img || [ -e "$pc/drive_a" ]; then
  printf '%s\n' "$demo"
  echo "scripts/demo.sh --disk did not install from the floppy image" >&2
  exit 1
fi
rm -rf "$pc"

# Hardening: the whole host suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzzer briefly over its corpus.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize -j2
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz -j2
