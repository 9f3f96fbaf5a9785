#!/usr/bin/env bash
# Builds the Debian package from build/, installs it for real, checks what
# it installed and what postinst made, runs lintian and
# desktop-file-validate, then removes and purges it and checks that the
# clinic's data folder stays. Run as root after the normal build (./test.sh
# does); stops at the first failed check with a message saying what failed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "package-test: skipped (installing the package needs root)"
    exit 0
fi

build=build
data=/var/lib/ziriru
step() { echo "== package-test: $*"; }
fail() {
    echo "package-test: FAILED: $*" >&2
    exit 1
}

step "building the pictures and the package (cpack -G DEB in $build/)"
cmake --build "$build" --target artwork
rm -rf "$build/package"
(cd "$build" && cpack -G DEB)
shopt -s nullglob
debs=("$build"/package/ziriru_*_amd64.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one ziriru_VERSION_amd64.deb in $build/package, found ${#debs[@]}"
deb=${debs[0]}
version=$(sed -n 's/^project(ziriru VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(basename "$deb")" = "ziriru_${version}_amd64.deb" ] ||
    fail "$(basename "$deb") is not named ziriru_${version}_amd64.deb after project()'s version"

step "lintian on $(basename "$deb") (errors fail)"
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1) || true
echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then
    fail "lintian reports errors"
fi
lintian_summary="$(grep -c '^E:' <<<"$lintian_out" || true) errors, $(grep -c '^W:' <<<"$lintian_out" || true) warnings"

step "the control fields"
control=$(dpkg-deb --field "$deb")
echo "$control"
for field in Maintainer Section Priority Description Depends; do
    grep -q "^$field: " <<<"$control" || fail "the control file has no $field"
done
depends=$(dpkg-deb --field "$deb" Depends)
for p in adduser libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk mdbtools \
    libqt6widgets6; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

# A data folder and group this run makes are removed at its end, so the next
# run checks a first installation again; ones that were there stay as they are.
fresh_data=true
fresh_group=true
[ ! -e "$data" ] || fresh_data=false
! getent group ziriru >/dev/null || fresh_group=false

step "installing it (apt-get install)"
if dpkg-query -W -f='${Status}' ziriru 2>/dev/null | grep -q 'ok installed'; then
    apt-get purge -y ziriru
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"

step "the installed files (dpkg -L ziriru)"
installed=$(dpkg -L ziriru)
for f in /usr/bin/ziriru /usr/bin/ziriru-setup /usr/bin/ziriru-anthro /usr/bin/ziriru-scale-sim \
    /usr/share/ziriru/CPReport.fr3 /usr/share/ziriru/Main.jpg /usr/share/ziriru/CZSM.jpg \
    /usr/share/ziriru/SZFYZS.jpg /usr/share/applications/ziriru.desktop \
    /usr/share/icons/hicolor/scalable/apps/ziriru.svg /usr/share/icons/hicolor/48x48/apps/ziriru.png \
    /usr/share/icons/hicolor/256x256/apps/ziriru.png /usr/share/man/man1/ziriru.1.gz \
    /usr/share/man/man1/ziriru-setup.1.gz /usr/share/man/man1/ziriru-anthro.1.gz \
    /usr/share/man/man1/ziriru-scale-sim.1.gz /usr/share/doc/ziriru/copyright \
    /usr/share/doc/ziriru/changelog.gz; do
    grep -qxF "$f" <<<"$installed" || fail "$f is not among the package's files"
    [ -f "$f" ] || fail "$f is listed but not on disk"
done
files=$(while read -r f; do if [ -f "$f" ]; then echo "$f"; fi; done <<<"$installed")
fonts=$(grep -c '^/usr/share/ziriru/fonts/.*\.otf$' <<<"$installed" || true)
[ "$fonts" -gt 0 ] || fail "no faces under /usr/share/ziriru/fonts"
if grep -q '^/var/lib/ziriru' <<<"$installed"; then
    fail "the package itself holds files in /var/lib/ziriru (the data must not be packaged)"
fi
for b in ziriru ziriru-setup ziriru-anthro ziriru-scale-sim; do
    if file "/usr/bin/$b" | grep -q 'not stripped'; then fail "/usr/bin/$b is not stripped"; fi
done
for m in ziriru ziriru-setup ziriru-anthro ziriru-scale-sim; do
    gzip -t "/usr/share/man/man1/$m.1.gz" || fail "$m.1.gz is no gzip file"
    warnings=$(MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$m.1.gz" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "man reports for $m.1: $warnings"
done
/usr/bin/ziriru-setup --help | grep -q '^usage: ziriru-setup' || fail "the installed ziriru-setup does not run"

step "desktop-file-validate /usr/share/applications/ziriru.desktop"
desktop-file-validate /usr/share/applications/ziriru.desktop || fail "the desktop entry is not valid"
# The operators read Chinese whatever the desktop's language: the entry's own name is Chinese.
grep -qx 'Name=朗瑞婴幼儿生长发育测评' /usr/share/applications/ziriru.desktop ||
    fail "the desktop entry's Name is not the program's Chinese name"

step "postinst: the group ziriru and $data (root:ziriru, mode 2775) with CPReport.fr3"
getent group ziriru >/dev/null || fail "no group ziriru"
[ -d "$data" ] || fail "$data was not made"
[ "$(stat -c '%U:%G %a' "$data")" = "root:ziriru 2775" ] ||
    fail "$data is $(stat -c '%U:%G %a' "$data"), not root:ziriru 2775"
if $fresh_data; then
    cmp -s /usr/share/ziriru/CPReport.fr3 "$data/CPReport.fr3" || fail "$data/CPReport.fr3 is not the shipped template"
else
    [ -f "$data/CPReport.fr3" ] || fail "no $data/CPReport.fr3"
fi

if $fresh_data; then
    [ "$(stat -c '%a' "$data/CPReport.fr3")" = 660 ] ||
        fail "$data/CPReport.fr3 is $(stat -c '%a' "$data/CPReport.fr3"), not 660"
fi

step "an operator's edited template is kept on a re-install; an earlier version's readable file is closed"
cp -p "$data/CPReport.fr3" "$data/CPReport.fr3.package-test"
echo "edited" >>"$data/CPReport.fr3"
edited=$(sha256sum <"$data/CPReport.fr3")
# As an earlier version left its files: readable by every account.
earlier="$data/ZIRiru.log.package-test"
install -m 0644 /dev/null "$earlier"
# A member of the group may plant a link in the folder: root must not follow it.
outside=$(mktemp)
chmod 0644 "$outside"
ln -s "$outside" "$data/ZIRiru.planted-link"
DEBIAN_FRONTEND=noninteractive apt-get install -y --reinstall "./$deb"
[ "$(stat -c '%a' "$outside")" = 644 ] || fail "postinst followed a link in $data to $outside"
rm -f "$data/ZIRiru.planted-link" "$outside"
[ "$(sha256sum <"$data/CPReport.fr3")" = "$edited" ] || fail "the re-install replaced the edited $data/CPReport.fr3"
[ "$(stat -c '%a' "$earlier")" = 660 ] || fail "postinst left $earlier at $(stat -c '%a' "$earlier"), not 660"
rm -f "$earlier"
mv "$data/CPReport.fr3.package-test" "$data/CPReport.fr3"

if [ -f scripts/installed-program-test.sh ]; then
    step "the installed program (scripts/installed-program-test.sh)"
    # A window that never comes must not hold the whole run.
    timeout 300 bash scripts/installed-program-test.sh || fail "the installed program's first run (above)"
fi

step "apt-get remove keeps $data"
touch "$data/keep-me"
DEBIAN_FRONTEND=noninteractive apt-get remove -y ziriru
[ ! -e /usr/bin/ziriru ] || fail "/usr/bin/ziriru is still there after the removal"
[ -d "$data" ] || fail "the removal took $data"
[ -f "$data/keep-me" ] || fail "the removal took $data/keep-me"

step "apt-get purge keeps $data"
DEBIAN_FRONTEND=noninteractive apt-get purge -y ziriru
[ -d "$data" ] || fail "the purge took $data"
[ -f "$data/keep-me" ] || fail "the purge took $data/keep-me"
[ -f "$data/CPReport.fr3" ] || fail "the purge took $data/CPReport.fr3"
rm -f "$data/keep-me"
if $fresh_data; then
    rm -rf "$data"
fi
if $fresh_group; then
    delgroup --quiet ziriru
fi

echo
echo "package-test: passed"
echo "Package: $deb ($(du -h "$deb" | cut -f1))"
echo "Installed files:"
grep -v '^/usr/share/ziriru/fonts/' <<<"$files" | sed 's/^/  /'
echo "  /usr/share/ziriru/fonts/: $fonts faces"
echo "lintian: $lintian_summary"
grep -E '^[WE]:' <<<"$lintian_out" | sed 's/^/  /' || true
