#!/usr/bin/env bash
# Build the host installer and run it on a fresh copy of the bundled
# simulated Windows 98 PC. Arguments go to idesetup; without a
# command-line word the driver is /D:K6417, e.g.
#   scripts/demo.sh --diff                       what it did to each file and key
#   scripts/demo.sh --answers yes,later /D:K6417
#   scripts/demo.sh --keep                       keep the PC, its folder printed last
# stdout is idesetup's; the build's progress goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh host >&2
if [ -x build/host/bin/idesetup ]; then
  echo "demo: bringing build/host/bin/idesetup up to date" >&2
else
  echo "demo: building build/host/bin/idesetup and what it needs; the first build takes a minute or two" >&2
fi
cmake --preset host >/dev/null
cmake --build --preset host --target idesetup >&2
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
echo "demo: build/host/bin/idesetup $*" >&2
exec build/host/bin/idesetup "$@"
