#!/usr/bin/env bash
# Installs the build into a scratch prefix, validates the desktop entry and the AppStream
# metadata, builds the Debian package and inspects it. Installation and package are made under
# the umasks of Debian 13 (0002) and Debian 12 (0022), and must not differ.
# Usage: check-install.sh BUILD_DIR APP_ID CPACK BUILD_FLAGS_FILE
# BUILD_FLAGS_FILE holds the program's compile options on its first line, its link options on
# the second, and "sanitized" on the third where the build is a sanitizer build.
set -euo pipefail

build_dir=$1
app_id=$2
cpack=$3
build_flags=$4
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every folder 0755, every file 0644, the program 0755: "MODE PATH" per entry, sorted.
expected_modes() {
    local path
    while read -r path; do
        case "$path" in
        */) echo "drwxr-xr-x $path" ;;
        bin/ostrevan | usr/bin/ostrevan) echo "-rwxr-xr-x $path" ;;
        *) echo "-rw-r--r-- $path" ;;
        esac
    done
}

for mask in 0002 0022; do
    (umask "$mask" && cmake --install "$build_dir" --prefix "$scratch/prefix-$mask" >/dev/null)
done
prefix="$scratch/prefix-0002"
for mask in 0002 0022; do
    modes="$(cd "$scratch/prefix-$mask" && find . -mindepth 1 -printf '%M %P%y\n' \
        | sed 's/d$/\//; s/f$//' | LC_ALL=C sort -k2)"
    wanted="$(awk '{print $2}' <<<"$modes" | expected_modes)"
    [ "$modes" = "$wanted" ] \
        || fail "installed under umask $mask, modes differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$modes"))"
done

expected_files="bin/ostrevan
share/applications/$app_id.desktop
share/doc/ostrevan/changelog.gz
share/doc/ostrevan/copyright
share/icons/hicolor/128x128/apps/$app_id.png
share/icons/hicolor/16x16/apps/$app_id.png
share/icons/hicolor/22x22/apps/$app_id.png
share/icons/hicolor/24x24/apps/$app_id.png
share/icons/hicolor/256x256/apps/$app_id.png
share/icons/hicolor/32x32/apps/$app_id.png
share/icons/hicolor/48x48/apps/$app_id.png
share/icons/hicolor/64x64/apps/$app_id.png
share/icons/hicolor/scalable/apps/$app_id.svg
share/man/bg/man1/ostrevan.1.gz
share/man/man1/ostrevan.1.gz
share/metainfo/$app_id.metainfo.xml"
installed_files="$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
[ "$installed_files" = "$expected_files" ] \
    || fail "installed files differ:"$'\n'"$(diff <(echo "$expected_files") <(echo "$installed_files"))"
[ -x "$prefix/bin/ostrevan" ] || fail "bin/ostrevan is not executable"
for picture in "$prefix"/share/icons/hicolor/*x*/apps/"$app_id.png"; do
    size="$(basename "$(dirname "$(dirname "$picture")")")"
    [[ "$(file -b "$picture")" == "PNG image data, ${size/x/ x }, "* ]] \
        || fail "the icon in $size is not a $size PNG: $(file -b "$picture")"
done

# Both manual pages render without a warning, as lintian renders them, have the same sections,
# and name the window's buttons and boxes by their captions; man finds the Bulgarian one for the
# Bulgarian language and the English one otherwise.
manuals="$prefix/share/man"
sections=()
for page in man1/ostrevan.1.gz bg/man1/ostrevan.1.gz; do
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manuals/$page" \
        >/dev/null 2>"$scratch/man.log" || fail "man -l $page: $(cat "$scratch/man.log")"
    [ -s "$scratch/man.log" ] && fail "man -l $page warns: $(cat "$scratch/man.log")"
    rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manuals/$page" 2>&1 | LC_ALL=C.UTF-8 col -b)"
    for caption in "Вход:" "Изход:" "Започни" "Спри" "Скорост" "Enter" "Ctrl+Z"; do
        [[ "$rendered" == *"$caption"* ]] || fail "man page $page does not name $caption"
    done
    sections+=("$(zcat "$manuals/$page" | grep -c '^\.SH ')")
done
[ "${sections[0]}" = "${sections[1]}" ] \
    || fail "the manual pages have ${sections[0]} and ${sections[1]} sections"
[ "$(zcat "$manuals/bg/man1/ostrevan.1.gz" | grep '^\.SH ' | tr '\n' ' ')" \
    = '.SH ИМЕ .SH СИНТАКСИС .SH ОПИСАНИЕ .SH КЛАВИАТУРА .SH ОПЦИИ .SH СРЕДА ' ] \
    || fail "the Bulgarian manual page's sections: $(zcat "$manuals/bg/man1/ostrevan.1.gz" | grep '^\.SH ')"
[[ "$(zcat "$manuals/bg/man1/ostrevan.1.gz")" == *Интервал* ]] \
    || fail "the Bulgarian manual page does not name Space as the toolkit does, Интервал"
for language in bg:bg/man1 en:man1; do
    found="$(MANPATH="$manuals" man -L "${language%%:*}" -w ostrevan 2>&1)"
    [ "$found" = "$manuals/${language#*:}/ostrevan.1.gz" ] \
        || fail "man -L ${language%%:*} finds $found"
done

desktop="$prefix/share/applications/$app_id.desktop"
validation="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate reports: $validation"
for entry in "Name=Ostrevan" "Categories=Education;" "Icon=$app_id" "Exec=ostrevan"; do
    grep -qx "$entry" "$desktop" || fail "desktop entry lacks $entry"
done
grep -q '^Comment=.' "$desktop" || fail "desktop entry lacks an English Comment"
grep -q '^Comment\[bg\]=.' "$desktop" || fail "desktop entry lacks a Bulgarian Comment"

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 \
    || fail "appstreamcli: $(cat "$scratch/appstream.log")"
grep -Eq '^(E|W):' "$scratch/appstream.log" && fail "appstreamcli: $(cat "$scratch/appstream.log")"
for element in "<id>$app_id</id>" "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    '<summary xml:lang="bg">' '<p xml:lang="bg">' '<project_license>' '<content_rating' \
    'docs/screenshot.png</image>'; do
    grep -qF "$element" "$metainfo" || fail "metainfo lacks $element"
done

for mask in 0002 0022; do
    mkdir "$scratch/package-$mask"
    (cd "$scratch/package-$mask" && umask "$mask" \
        && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" >cpack.log 2>&1) \
        || fail "cpack under umask $mask: $(cat "$scratch/package-$mask/cpack.log")"
    [ -n "$(find "$scratch/package-$mask" -maxdepth 1 -name 'ostrevan_*.deb')" ] \
        || fail "cpack made no package under umask $mask"
done
package="$(find "$scratch/package-0002" -maxdepth 1 -name 'ostrevan_*.deb')"
# "MODE PATH" of every entry of the package, its top folder "./" left out.
packaged_modes() {
    dpkg-deb --contents "$1" | awk '$NF != "./" {sub(/^\.\//, "", $NF); print $1, $NF}' \
        | LC_ALL=C sort -k2
}
modes="$(packaged_modes "$package")"
other_modes="$(packaged_modes "$(find "$scratch/package-0022" -maxdepth 1 -name 'ostrevan_*.deb')")"
[ "$modes" = "$other_modes" ] \
    || fail "the packages made under umask 0002 and 0022 differ:"$'\n'"$(diff <(echo "$modes") <(echo "$other_modes"))"
wanted="$(awk '{print $2}' <<<"$modes" | expected_modes)"
[ "$modes" = "$wanted" ] \
    || fail "packaged modes differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$modes"))"

depends="$(dpkg-deb --field "$package" Depends)"
for dependency in fonts-liberation2 qt6-translations-l10n qt6-wayland libwayland-client0 libqt6widgets6 \
    libqt6gui6 libqt6core6; do
    [[ "$depends" == *"$dependency"* ]] || fail "package does not depend on $dependency: $depends"
done
recommends="$(dpkg-deb --field "$package" Recommends)"
[[ "$recommends" == *fonts-noto-color-emoji* ]] \
    || fail "package does not recommend fonts-noto-color-emoji: $recommends"
suggests="$(dpkg-deb --field "$package" Suggests)"
for font in fonts-noto-core fonts-noto-cjk; do
    [[ "$suggests" == *"$font"* ]] || fail "package does not suggest $font: $suggests"
done
dpkg-deb --info "$package" >/dev/null
contents="$(dpkg-deb --contents "$package" | awk '{print $NF}' | grep -v '/$')"
packaged_files="$(echo "$contents" | sed 's|^\./usr/||' | LC_ALL=C sort)"
[ "$packaged_files" = "$expected_files" ] \
    || fail "packaged files differ:"$'\n'"$(diff <(echo "$expected_files") <(echo "$packaged_files"))"

lintian --fail-on error,warning "$package" >"$scratch/lintian.log" 2>&1 \
    || fail "lintian: $(cat "$scratch/lintian.log")"

# Hardened as Debian builds its packages. hardening-check sees in the packaged program whether it
# is position independent, has stack protectors and full RELRO with immediate binding. What it
# cannot always see is checked in the flags that built it: fortified calls show only where the
# compiler could bound one (here it finds only memcpy and memmove of run-time lengths), probes
# against stack clash only in large frames, and Debian's C start files carry no control-flow
# marks, so no program linked with them is marked either.
compile_options="$(sed -n 1p "$build_flags")"
link_options="$(sed -n 2p "$build_flags")"
if [ "$(sed -n 3p "$build_flags")" = sanitized ]; then
    # The sanitizers' own instrumentation instead: fortified functions would hide their finds.
    [[ "$compile_options" != *_FORTIFY_SOURCE* ]] \
        || fail "the sanitizer build is fortified: $compile_options"
else
    dpkg-deb -x "$package" "$scratch/unpacked"
    program="$scratch/unpacked/usr/bin/ostrevan"
    # Arm's branch protection, which newer versions check too, is the control-flow marks' twin.
    unseen=(--nofortify --nocfprotection)
    options="$(hardening-check --help 2>&1 || true)"
    [[ "$options" != *--nobranchprotection* ]] || unseen+=(--nobranchprotection)
    hardening-check "${unseen[@]}" "$program" >"$scratch/hardening.log" 2>&1 \
        || fail "hardening-check: $(cat "$scratch/hardening.log")"
    for feature in "Position Independent Executable" "Stack protected" "Read-only relocations" \
        "Immediate binding"; do
        grep -q "^ $feature: yes" "$scratch/hardening.log" \
            || fail "hardening-check does not find \"$feature\": $(cat "$scratch/hardening.log")"
    done
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE= -fstack-clash-protection \
        '-f\(cf\|branch\)-protection\|-mbranch-protection'; do
        grep -q -- "\($flag\)" <<<"$compile_options" \
            || fail "the program is built without $flag: $compile_options"
    done
    for flag in -Wl,-z,relro -Wl,-z,now; do
        [[ " $link_options " == *" $flag "* ]] || fail "the program is linked without $flag: $link_options"
    done
fi

echo "installed, validated and packaged: $(basename "$package")"
