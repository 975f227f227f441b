#!/usr/bin/env bash
# Build the host installer and run it on a fresh copy of the bundled
# simulated Windows 98 PC. Arguments go to idesetup; without a
# command-line word the driver is /D:K6417, e.g.
#   scripts/demo.sh --diff                       what it did to each file and key
#   scripts/demo.sh --answers yes,later /D:K6417
#   scripts/demo.sh --keep                       keep the PC, its folder printed last
#   scripts/demo.sh --disk                       from the driver disk's floppy image
# stdout is idesetup's; the build's progress goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."

# --disk: the installer as people get it, from the floppy image: the win32
# build's IDESETUP.EXE taken off the image runs on the emulator (run9x) on a
# fresh copy of the bundled PC whose drive A: is that image; that PC's
# folder is printed last.
disk=0 ended=0 rest=()
for a in "$@"; do
  if [ $ended -eq 0 ] && [ "$a" = --disk ]; then disk=1; continue; fi
  if [ "$a" = -- ]; then ended=1; fi
  rest+=("$a")
done
set -- ${rest[@]+"${rest[@]}"}

targets=(idesetup)
[ $disk -eq 0 ] || targets=(run9x)
scripts/install-deps.sh host >&2
if [ -x "build/host/bin/${targets[0]}" ]; then
  echo "demo: bringing build/host/bin/${targets[0]} up to date" >&2
else
  echo "demo: building build/host/bin/${targets[0]} and what it needs; the first build takes a minute or two" >&2
fi
cmake --preset host >/dev/null
cmake --build --preset host --target "${targets[@]}" >&2
# A word is an argument that is neither an option nor an option's value.
words=0 skip=0 ended=0
for a in "$@"; do
  if [ $skip -eq 1 ]; then skip=0; continue; fi
  if [ $ended -eq 0 ]; then
    case "$a" in
      --) ended=1; continue ;;
      --machine|--answers|-m|-a) skip=1; continue ;;
      -*) continue ;;
    esac
  fi
  words=$((words + 1))
done
if [ $words -eq 0 ]; then set -- "$@" /D:K6417; fi

if [ $disk -eq 1 ]; then
  echo "demo: building the Windows executables and the driver disk's images" >&2
  scripts/install-deps.sh all >&2
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target disk >&2
  pc=$(mktemp -d "${TMPDIR:-/tmp}/idesetup-pc-XXXXXX")
  cp -r samples/win98-k6417/. "$pc"
  rm -r "$pc/drive_a"
  cp build/win32/disk/idedisk.img "$pc/drive_a.img"
  exe=$(mktemp -d "${TMPDIR:-/tmp}/idedisk-XXXXXX")
  mcopy -n -i "$pc/drive_a.img" ::IDESETUP.EXE "$exe/IDESETUP.EXE"
  echo "demo: build/host/bin/run9x A:\\IDESETUP.EXE --machine $pc $*" >&2
  status=0
  build/host/bin/run9x "$exe/IDESETUP.EXE" --machine "$pc" "$@" || status=$?
  rm -r "$exe"
  echo "$pc"
  exit $status
fi
echo "demo: build/host/bin/idesetup $*" >&2
exec build/host/bin/idesetup "$@"
