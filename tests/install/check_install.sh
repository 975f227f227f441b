#!/usr/bin/env bash
# The host programs as installed: cmake --install of the build into a
# temporary prefix, then from there each program shows its version and
# help, idesetup runs on the bundled PC installed beside it, each man page
# renders with man -l without a warning, and each program has its bash
# completion. Skipped (status 77), saying why, where this machine has no
# man or the build made no man pages (help2man was not found).
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1

if ! command -v man >/dev/null 2>&1; then
  echo "skipped: there is no man on this machine to render the pages (apt-get install man-db)"
  exit 77
fi
if ! ls "$build"/man/*.1 >/dev/null 2>&1; then
  echo "skipped: the build made no man pages (help2man was not found when it was configured)"
  exit 77
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/ide-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failed=0
fail() { echo "FAILED: $*"; failed=1; }

for program in idesetup ideremove run9x idepc; do
  exe=$prefix/bin/$program
  [ -x "$exe" ] || { fail "$program is not in $prefix/bin"; continue; }
  version=$("$exe" --version) || fail "$program --version exited $?"
  [[ $version == "$program (idedriver) "* ]] || fail "$program --version says: $version"
  # Read whole first: grep -q stops reading at its match, and a program
  # still writing would die of the closed pipe.
  help=$("$exe" --help) || fail "$program --help exited $?"
  grep -q "^Usage: $program " <<<"$help" || fail "$program --help has no usage line"

  page=$prefix/share/man/man1/$program.1
  if [ ! -f "$page" ]; then
    fail "no man page $page"
  else
    # man writes groff's warnings to stderr; a page that renders has none.
    rendered=$(MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>"$prefix/warnings") ||
      fail "man -l $page exited $?"
    [ -s "$prefix/warnings" ] && fail "man -l $page warns: $(cat "$prefix/warnings")"
    grep -q "^NAME" <<<"$rendered" || fail "the page of $program has no NAME"
    grep -q -- "--help" <<<"$rendered" || fail "the page of $program does not list --help"
  fi
  [ -f "$prefix/share/bash-completion/completions/$program" ] || fail "no bash completion for $program"
done

# The installed idesetup runs on the PC installed beside it: a file put
# there turns up in the copy it runs on.
touch "$prefix/share/idedriver/samples/win98-k6417/drive_c/INSTALLED.TXT"
mkdir "$prefix/tmp"
out=$(TMPDIR=$prefix/tmp "$prefix/bin/idesetup" --keep --quiet --answers no /D:K6417) ||
  fail "the installed idesetup exited $?"
kept=$(tail -n 1 <<<"$out")
[ -f "$kept/drive_c/INSTALLED.TXT" ] || fail "the installed idesetup did not run on the installed PC: $out"

[ $failed -eq 0 ] && echo "installed into a temporary prefix: the four programs run, their pages render"
exit $failed
