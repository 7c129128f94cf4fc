#!/usr/bin/env bash
# The Windows package as a clerk gets it: the documents of the staging folder
# (which the zip holds).
#   check_package.sh STAGE
set -euo pipefail
stage="$1"
fail() { echo "check_package: FAIL: $*" >&2; exit 1; }

# --- the documents -----------------------------------------------------------
readme="$stage/README.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte-order mark"
! grep -qv $'\r$' "$readme" || fail "README.txt has a line without CR LF"
for format in .xlsx .xlsm .xls .et .ods .xml; do
  grep -qF -- "$format" "$readme" || fail "README.txt does not name $format"
done
guide="$stage/user-guide.html"
[ -f "$guide" ] || fail "no user-guide.html"
grep -qF 'charset="utf-8"' "$guide" || fail "user-guide.html declares no character set"
# Every file the page links to or shows is in the package.
links=$(grep -o -E '(href|src)="[^"]*"' "$guide" | sed -E 's/^(href|src)="(.*)"$/\2/' | grep -v -E '^(https?:|mailto:|#)' || true)
[ -n "$links" ] || fail "user-guide.html shows no picture"
while IFS= read -r link; do
  [ -f "$stage/$link" ] || fail "user-guide.html links to $link, which the package does not hold"
done <<< "$links"
grep -qF 'src="screenshots/windows-dialog.png"' "$guide" || fail "user-guide.html does not show the Windows window"
for linux in /usr/share '~/' 'cp /' 'sudo ' '在终端'; do
  ! grep -qF -- "$linux" "$guide" || fail "user-guide.html speaks of Linux ($linux)"
done
for windows in '%LOCALAPPDATA%' '开始菜单的“Tuvo”' '拖到窗口上' '.zip' '.msi'; do
  grep -qF -- "$windows" "$guide" || fail "user-guide.html lacks the Windows step \"$windows\""
done

echo "check_package: README.txt and user-guide.html as a Windows clerk reads them"
