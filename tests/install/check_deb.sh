#!/usr/bin/env bash
# Makes the Debian package from the build (lintian must find no error), checks
# what it holds and what it depends on, unpacks it into a scratch root with dpkg -x,
# and has the unpacked tuvo-cli convert the packaged examples: each output must be
# byte for byte what the build tree's tuvo-cli writes for the same example.
#   check_deb.sh SOURCE_DIR BUILD_DIR WORK_DIR BUILD_TREE_TUVO_CLI
set -euo pipefail
source_dir="$1" build_dir="$2" work="$3" build_cli="$4"
rm -rf "$work"
mkdir -p "$work"

TUVO_BUILD_DIR="$build_dir" "$source_dir/scripts/package" --no-setup --no-build --out "$work"
debs=("$work"/tuvo_*_*.deb)
deb="${debs[0]}"
[ ${#debs[@]} -eq 1 ] && [ -f "$deb" ] || { echo "expected one tuvo_VERSION_ARCH.deb in $work" >&2; exit 1; }

fail() { echo "FAIL: $*" >&2; exit 1; }

contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for path in ./usr/bin/tuvo ./usr/bin/tuvo-cli \
    ./usr/share/applications/tuvo.desktop \
    ./usr/share/icons/hicolor/scalable/apps/tuvo.svg \
    ./usr/share/icons/hicolor/16x16/apps/tuvo.png ./usr/share/icons/hicolor/256x256/apps/tuvo.png \
    ./usr/share/man/man1/tuvo.1.gz ./usr/share/man/man1/tuvo-cli.1.gz \
    ./usr/share/doc/tuvo/copyright ./usr/share/doc/tuvo/changelog.gz \
    ./usr/share/doc/tuvo/使用说明.md ./usr/share/doc/tuvo/screenshots/dialog.png \
    ./usr/share/doc/tuvo/screenshots/problem-list.png ./usr/share/doc/tuvo/screenshots/batch-result.png \
    ./usr/share/doc/tuvo/examples/vat-invoices.xlsx ./usr/share/doc/tuvo/examples/freight-invoices.xlsx \
    ./usr/share/doc/tuvo/examples/vehicle-invoices.xlsx; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
if grep -v '^\./usr/' <<<"$contents" | grep -qvx '\./'; then
  fail "the package installs outside /usr: $(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./')"
fi

# The library dependencies come from the programs: Qt for the window, libzip and
# expat for the readers, libxlsxwriter for the blank templates, the C library
# for both (libzip and libxlsxwriter are loaded when first needed, so the
# loader's list in the programs does not name them).
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libqt6widgets6 libzip4 libexpat1 libxlsxwriter4; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = tuvo ] || fail "the package is not called tuvo"

root="$work/root"
dpkg -x "$deb" "$root"
# Neither program names libzip or libxlsxwriter to the loader: each brings
# libcrypto, whose relocating would cost every start (they are loaded when
# first needed); tuvo-cli has the C++ run-time linked in.
for program in tuvo tuvo-cli; do
  needed="$(objdump -p "$root/usr/bin/$program" | sed -n 's/^ *NEEDED *//p')"
  for library in libzip libxlsxwriter libcrypto $([ $program = tuvo-cli ] && echo libstdc++); do
    ! grep -q "^$library\." <<<"$needed" || fail "$program is linked to $library: $needed"
  done
done
"$root/usr/bin/tuvo" --version | grep -qx 'tuvo 1\.0\.0\.1' || fail "the unpacked tuvo --version"
for example in vat-invoices freight-invoices vehicle-invoices; do
  packaged="$root/usr/share/doc/tuvo/examples/$example.xlsx"
  "$root/usr/bin/tuvo-cli" convert "$packaged" -o "$work/$example.installed.xml" >/dev/null
  "$build_cli" convert "$source_dir/examples/$example.xlsx" -o "$work/$example.build.xml" >/dev/null
  cmp "$work/$example.installed.xml" "$work/$example.build.xml" ||
    fail "the unpacked tuvo-cli converts $example differently from the build tree's"
done
echo "install.deb: $(basename "$deb"), $(du -k --apparent-size "$deb" | cut -f1) KiB; examples identical"
rm -rf "$work"
