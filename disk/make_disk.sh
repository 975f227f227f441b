#!/usr/bin/env bash
# The driver disk as images: a 1.44 MB FAT12 floppy image and an ISO 9660
# CD image (level 1 names, no Rock Ridge or Joliet) holding the same files.
#
#   make_disk.sh OUT_DIR NAME=FILE...
#
# writes OUT_DIR/idedisk.img and OUT_DIR/idedisk.iso, each file FILE under
# the 8.3 name NAME, on the floppy in the order given. Two runs on the same
# files give the same bytes, whenever and wherever they run: every date is
# the disk's own fixed date, the volume serial number is fixed, and the
# time zone is UTC (FAT keeps local times).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: make_disk.sh OUT_DIR NAME=FILE..." >&2
  exit 2
fi
out=$1
shift

# The disk's date, 1999-01-01 00:00, for every file, the volume label and
# the CD's volume descriptor.
export SOURCE_DATE_EPOCH=915148800 TZ=UTC0
label=IDEDISK
serial=1E6B6417

for tool in mformat mcopy xorriso; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make_disk.sh: $tool is missing (scripts/install-deps.sh all installs mtools and xorriso)" >&2
    exit 1
  fi
done

mkdir -p "$out"
stage=$(mktemp -d "$out/.stage-XXXXXX")
trap 'rm -rf "$stage" "$out/idedisk.img.tmp" "$out/idedisk.iso.tmp"' EXIT

names=()
for pair in "$@"; do
  name=${pair%%=*}
  file=${pair#*=}
  if ! [[ $name =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]]; then
    echo "make_disk.sh: $name is not an upper-case 8.3 name" >&2
    exit 2
  fi
  cp "$file" "$stage/$name"
  chmod 644 "$stage/$name"
  touch -d "@$SOURCE_DATE_EPOCH" "$stage/$name"
  names+=("$name")
done
# The CD's root folder takes the date of the folder it is made from.
touch -d "@$SOURCE_DATE_EPOCH" "$stage"

# The floppy: formatted as a 1.44 MB disk, then the files copied in order.
# Upper-case 8.3 names get no long-name entries.
rm -f "$out/idedisk.img.tmp"
mformat -i "$out/idedisk.img.tmp" -C -f 1440 -v "$label" -N "$serial" ::
for name in "${names[@]}"; do
  mcopy -i "$out/idedisk.img.tmp" "$stage/$name" "::$name"
done

# The CD: what a CD driver disk of the time holds, names as on the floppy.
rm -f "$out/idedisk.iso.tmp"
# xorriso says its banner on stderr: shown only when it fails.
if ! said=$(xorriso -no_rc -report_about FAILURE -outdev "$out/idedisk.iso.tmp" \
    -volid "$label" -publisher "$label" -application_id "$label" -preparer_id "$label" \
    -rockridge off -joliet off -compliance iso_9660_level=1 \
    -map "$stage" / 2>&1); then
  printf '%s\n' "$said" >&2
  echo "make_disk.sh: xorriso could not write the CD image" >&2
  exit 1
fi

mv "$out/idedisk.img.tmp" "$out/idedisk.img"
mv "$out/idedisk.iso.tmp" "$out/idedisk.iso"
