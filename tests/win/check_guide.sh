#!/usr/bin/env bash
# The clerk's guide as the Windows page (user-guide.html, docs/windows-guide.sh)
# shows it: a character set declared, every file it links to or shows present
# in FOLDER (the package's, or docs/ before packaging), the Windows picture and
# the Windows steps in it, and none of the Linux-only text.
#   check_guide.sh PAGE FOLDER
set -euo pipefail
guide="$1" folder="$2"
fail() { echo "check_guide: FAIL: $*" >&2; exit 1; }
[ -f "$guide" ] || fail "no user-guide.html"
grep -qF 'charset="utf-8"' "$guide" || fail "user-guide.html declares no character set"
# Every file the page links to or shows is there.
links=$(grep -o -E '(href|src)="[^"]*"' "$guide" | sed -E 's/^(href|src)="(.*)"$/\2/' | grep -v -E '^(https?:|mailto:|#)' || true)
[ -n "$links" ] || fail "user-guide.html shows no picture"
while IFS= read -r link; do
  [ -f "$folder/$link" ] || fail "user-guide.html links to $link, which is not there"
done <<< "$links"
grep -qF 'src="screenshots/windows-dialog.png"' "$guide" || fail "user-guide.html does not show the Windows window"
for linux in /usr/share '~/' 'cp /' 'sudo ' '在终端'; do
  ! grep -qF -- "$linux" "$guide" || fail "user-guide.html speaks of Linux ($linux)"
done
for windows in '%LOCALAPPDATA%' '开始菜单的“Tuvo”' '拖到窗口上' '.zip' '.msi'; do
  grep -qF -- "$windows" "$guide" || fail "user-guide.html lacks the Windows step \"$windows\""
done
