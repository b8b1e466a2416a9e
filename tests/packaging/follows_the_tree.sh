#!/bin/sh
# The package and the software-centre entry follow the tree: debian/control builds with the very
# packages tools/setup installs, and the Debian changelog, the newest AppStream release, its
# screenshot addresses and the manual page all carry the version CMake builds.
# Usage: follows_the_tree.sh SOURCE_DIR VERSION
set -u
src=$1 version=$2
status=0
fail() { echo "$*"; status=1; }

setup=$(sed -n '/^packages=(/,/^)/p' "$src/tools/setup" | sed '1d;$d' | tr ' ' '\n' | sed '/^$/d' | sort)
control=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") } on && /^[A-Z][A-Za-z-]*:/ && !/^Build-Depends:/ { on = 0 }
               on && !/^#/ { print }' "$src/debian/control" |
          tr ',' '\n' | sed 's/([^)]*)//; s/[[:space:]]//g; /^$/d; /^debhelper-compat$/d' | sort)
if [ "$setup" != "$control" ]; then
  fail "debian/control's Build-Depends and tools/setup's packages differ (< only in tools/setup, > only in debian/control):"
  printf '%s\n' "$setup" >"${TMPDIR:-/tmp}/setup.$$"
  printf '%s\n' "$control" | diff "${TMPDIR:-/tmp}/setup.$$" - | grep '^[<>]'
  rm -f "${TMPDIR:-/tmp}/setup.$$"
fi

changelog=$(sed -n '1s/^ravnel-player (\([^)]*\)).*/\1/p' "$src/debian/changelog")
[ "$changelog" = "$version" ] || fail "debian/changelog's newest entry is '$changelog', the tree builds $version"

metainfo=$src/data/io.github.ravnel.Player.metainfo.xml
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -1)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the tree builds $version"
for url in $(sed -n 's/.*<image[^>]*>\([^<]*\)<\/image>.*/\1/p' "$metainfo"); do
  case "$url" in
    "https://raw.githubusercontent.com/ravnel/Player/v$version/docs/"*) ;;
    *) fail "a screenshot is not at this release's tag: $url" ;;
  esac
  [ -f "$src/docs/${url##*/docs/}" ] || fail "a screenshot names a picture docs/ lacks: $url"
done

grep -q "^\.TH RAVNEL-PLAYER 1 \"[0-9]*\" \"Ravnel Player $version\"" "$src/data/ravnel-player.1" ||
  fail "the manual page's footer does not say Ravnel Player $version"
exit $status
