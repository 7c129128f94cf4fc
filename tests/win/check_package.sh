#!/usr/bin/env bash
# The Windows package as a clerk gets it: the documents of the staging folder
# (which the zip and the installer hold), then the installer under Wine,
# installed for the user without a dialog and removed again.
#   check_package.sh STAGE MSI HELPERS
# STAGE: the package's folder; MSI: the installer made from it; HELPERS: the
# cross build's tests/win (version_info.exe, shortcut_target.exe). WINEPREFIX names the Wine
# prefix to install into (scripts/windows --package runs it so).
set -euo pipefail
stage="$1" msi="$2" helpers="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine="$root/cmake/wine-run"
fail() { echo "check_package: FAIL: $*" >&2; exit 1; }
tab=$'\t'
win_path() { echo "Z:${1//\//\\}"; }
unix_path() { "$wine" winepath -u "$1" 2> /dev/null | tr -d '\r'; }
# reg writes in the console's code page (936 in the prefix's Chinese locale).
reg_query() { "$wine" reg query "$@" 2> /dev/null | iconv -f gbk -t utf-8 | tr -d '\r'; }

# --- the documents -----------------------------------------------------------
readme="$stage/README.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte-order mark"
! grep -qv $'\r$' "$readme" || fail "README.txt has a line without CR LF"
for format in .xlsx .xlsm .xls .et .ods .xml; do
  grep -qF -- "$format" "$readme" || fail "README.txt does not name $format"
done
"$root/tests/win/check_guide.sh" "$stage/user-guide.html" "$stage"

# --- the programs: the version and description Explorer shows, and the icon ---
version=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')
for program in tuvo.exe tuvo-cli.exe; do
  details=$("$wine" "$helpers/version_info.exe" "$(win_path "$stage/$program")" | tr -d '\r') ||
    fail "$program has no version information"
  grep -qxF "FileVersion${tab}$version" <<< "$details" && grep -q "^FileDescription${tab}发票文件转换工具" <<< "$details" &&
    grep -qxF "icons${tab}1" <<< "$details" || fail "$program shows: $details"
done

# --- the installer's database ------------------------------------------------
# Per user without administrator rights: no ALLUSERS, and the summary's word
# count says that no elevation is needed (bit 8).
properties=$(msiinfo export "$msi" Property | tr -d '\r')
! grep -q '^ALLUSERS' <<< "$properties" || fail "the installer sets ALLUSERS"
summary=$(msiinfo suminfo "$msi")
grep -qxF 'Template: x64;2052' <<< "$summary" || fail "the installer is not for x64 in Chinese (PRC): $(grep Template <<< "$summary")"
word_count=$(sed -n 's/^Source: \([0-9]*\).*/\1/p' <<< "$summary")
[ -n "$word_count" ] && [ $((word_count & 8)) = 8 ] || fail "the installer asks for administrator rights (word count '$word_count')"
grep -qxF $'ProductName\tTuvo 发票文件转换工具' <<< "$properties" ||
  fail "the installer's product name is not \"Tuvo 发票文件转换工具\""

# --- installed ---------------------------------------------------------------
"$wine" msiexec /i "$(win_path "$msi")" /qn || fail "msiexec /i failed (status $?)"
local_app_data_win=$("$wine" cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
local_app_data=$(unix_path "$local_app_data_win")
app_data=$(unix_path "$("$wine" cmd /c 'echo %APPDATA%' | tr -d '\r')")
installed="$local_app_data/Programs/Tuvo"
menu="$app_data/Microsoft/Windows/Start Menu/Programs/Tuvo"
count=0
while IFS= read -r -d '' file; do
  cmp -s "$file" "$installed/${file#"$stage"/}" || fail "not installed as packaged: ${file#"$stage"/}"
  count=$((count + 1))
done < <(find "$stage" -type f -print0)
for entry in "发票文件转换工具:tuvo.exe" "使用说明:user-guide.html"; do
  link="$menu/${entry%%:*}.lnk"
  [ -f "$link" ] || fail "no Start-menu entry ${entry%%:*}"
  target=$("$wine" "$helpers/shortcut_target.exe" "$(win_path "$link")" | tr -d '\r') || fail "unreadable $link"
  [ "$(unix_path "$target")" -ef "$installed/${entry#*:}" ] || fail "${entry%%:*} points to $target"
done
for type in .xlsx .xlsm .xls .et .ods; do
  reg_query "HKCU\\Software\\Classes\\$type\\OpenWithProgids" /v Tuvo.Workbook > /dev/null ||
    fail "\"打开方式\" does not offer the window for $type"
  # The default program stays what it was: no default value of ours.
  default=$(reg_query "HKCU\\Software\\Classes\\$type" /ve || true)
  ! grep -q 'Tuvo' <<< "$default" || fail "the installer took over $type"
done
command=$(reg_query 'HKCU\Software\Classes\Applications\tuvo.exe\shell\open\command' /ve || true)
grep -qF 'Tuvo\tuvo.exe" "%1"' <<< "$command" || fail "the window is not registered to open a workbook"
# The entries in "应用和功能" (Wine keeps a per-user product's under HKLM).
arp_entries() {
  local key count=0 found
  for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
    found=$(grep -c 'DisplayName.*Tuvo 发票文件转换工具' <<< "$(reg_query "$key" /s || true)" || true)
    count=$((count + found))
  done
  echo "$count"
}
[ "$(arp_entries)" = 1 ] || fail "not one entry in \"应用和功能\" but $(arp_entries)"
# The installed program converts.
installed_win="$local_app_data_win\Programs\Tuvo"
"$wine" "$installed_win\tuvo-cli.exe" convert "$installed_win\examples\vat-invoices.xlsx" -o "$installed_win\check.xml" \
  > /dev/null || fail "the installed tuvo-cli.exe does not convert"
rm -f "$installed/check.xml"
echo "check_package: installed $count files into $installed, two Start-menu entries, \"打开方式\" for 5 types, an uninstall entry"

# --- installed again, from a rebuilt installer of the same version ------------
# (a new product code): it replaces the installed one, as a newer version would.
rebuilt="$(dirname "$msi")/rebuilt-$(basename "$msi")"
"$root/scripts/windows-installer" "$stage" "$(sed -n 's/^ProductVersion\t//p' <<< "$properties")" "$rebuilt" > /dev/null
"$wine" msiexec /i "$(win_path "$rebuilt")" /qn || fail "msiexec /i of the rebuilt installer failed (status $?)"
[ "$(arp_entries)" = 1 ] || fail "the rebuilt installer installed beside the first: $(arp_entries) entries in \"应用和功能\""
[ -f "$installed/tuvo.exe" ] && [ -f "$menu/发票文件转换工具.lnk" ] || fail "the rebuilt installer left the program incomplete"
msi="$rebuilt"

# --- removed -------------------------------------------------------------------
"$wine" msiexec /x "$(win_path "$msi")" /qn || fail "msiexec /x failed (status $?)"
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head -5)"
[ ! -e "$menu" ] || fail "the Start-menu folder is left behind"
! reg_query 'HKCU\Software\Classes\.xlsx\OpenWithProgids' /v Tuvo.Workbook > /dev/null || fail "\"打开方式\" still offers the window"
! reg_query 'HKCU\Software\Tuvo' > /dev/null || fail "HKCU\\Software\\Tuvo is left behind"
[ "$(arp_entries)" = 0 ] || fail "the uninstall entry is left behind"
rm -f "$rebuilt"
echo "check_package: replaced by a rebuilt installer, removed again, nothing left behind"
