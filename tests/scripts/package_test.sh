#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root and plays the
# installed copy from an empty folder with a bare environment, so that only the package's own
# binary, desktop module and content can be used.
#   tests/scripts/package_test.sh BUILD_DIR VERSION SOURCE_CONTENT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
source_content=$(cd "$3" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvex_package_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package test: $*" >&2
  exit 1
}

# The package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$scratch/out/zorvex_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/out")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', not '$2'"
}
expect_field Package zorvex
expect_field Version "$version"
expect_field Maintainer "Zorvex developers"
expect_field Section games
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
echo "depends: $depends"
# The binary's libraries, the desktop module's, and the GL library opened at run time.
names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for dep in libc6 libstdc++6 libsqlite3-0 libcurl4 libsdl2-2.0-0 libepoxy0 libgl1; do
  grep -qxF "$dep" <<<"$names" || fail "Depends has no $dep: $depends"
done

# Its files: the game and nothing of the tests, benchmarks, tools or static libraries.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$scratch/files"
expected=(usr/bin/zorvex usr/lib/zorvex/libzorvex_desktop.so
  usr/share/applications/zorvex.desktop)
for size in 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/zorvex.png"); done
(cd "$source_content" && find . -type f | sed 's|^\./|usr/share/zorvex/content/|') >>"$scratch/wanted"
printf '%s\n' "${expected[@]}" >>"$scratch/wanted"
sort -o "$scratch/wanted" "$scratch/wanted"
if ! diff -u "$scratch/wanted" "$scratch/files" >"$scratch/files.diff"; then
  cat "$scratch/files.diff" >&2
  fail "the package's files differ from the game's (+ unexpected, - missing)"
fi

root="$scratch/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin/zorvex"

# The libraries resolve on this system, none from the build or source tree.
for elf in "$bin" "$root/usr/lib/zorvex/libzorvex_desktop.so"; do
  ldd "$elf" >"$scratch/ldd" || fail "ldd $elf failed"
  ! grep -q "not found" "$scratch/ldd" || { cat "$scratch/ldd" >&2; fail "$elf misses a library"; }
  ! grep -qF -e "$build" -e "$(dirname "$source_content")" "$scratch/ldd" ||
    fail "$elf loads from the build or source tree"
  ! readelf -d "$elf" | grep -E 'RPATH|RUNPATH' | grep -qF -e "$build" -e "$(dirname "$source_content")" ||
    fail "$elf keeps a search path into the build or source tree"
done

# The desktop entry and its icon.
entry="$root/usr/share/applications/zorvex.desktop"
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate warns: $validation"
for line in Exec=zorvex Icon=zorvex Terminal=false "Categories=Game;ActionGame;"; do
  grep -qx "$line" "$entry" || fail "the desktop entry has no line $line"
done
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }
for size in 32 256; do
  [ "$(png_size "$root/usr/share/icons/hicolor/${size}x${size}/apps/zorvex.png")" = "$size $size" ] ||
    fail "the ${size}x${size} icon is $(png_size "$root/usr/share/icons/hicolor/${size}x${size}/apps/zorvex.png")"
done

# The installed copy, from an empty folder, with nothing in its environment but a home.
mkdir -p "$scratch/work" "$scratch/home"
cd "$scratch/work"
installed() {
  env -i HOME="$scratch/home" PATH=/usr/bin:/bin "$@"
}
out=$(installed "$bin" --version) || fail "--version failed"
[ "$out" = "zorvex $version" ] || fail "--version says '$out'"
out=$(installed "$bin" --check-content 2>&1) || fail "--check-content failed: $out"
[ "$out" = "content ok" ] || fail "--check-content says '$out'"

report="$scratch/report"
installed "$bin" --headless --autoplay --seed 1 --profile "$scratch/autoplay.db" >"$report" \
  2>"$scratch/autoplay.err" || { cat "$report" "$scratch/autoplay.err" >&2; fail "the autoplay failed"; }
cat "$report"
for line in "mode: campaign" "level: 1" "seed: 1" "outcome: won"; do
  grep -qx "$line" "$report" || fail "the autoplay's report has no '$line'"
done

# A picture drawn by the installed desktop module.
installed xvfb-run -a -n $((100 + $$ % 20000)) -s "-screen 0 1280x720x24" "$bin" --profile "$scratch/shot.db" \
  --screenshot "$scratch/shot.png" --frames 3 --size 320x180 >/dev/null 2>"$scratch/shot.err" ||
  { cat "$scratch/shot.err" >&2; fail "the installed copy drew no picture"; }
[ "$(png_size "$scratch/shot.png")" = "320 180" ] || fail "the picture is $(png_size "$scratch/shot.png")"

# The installed content is what it reads: spoilt, the check fails.
echo '{' >"$root/usr/share/zorvex/content/scenes/1.json"
if out=$(installed "$bin" --check-content 2>&1); then
  fail "--check-content passed on spoilt installed content: $out"
fi
echo "package ok"
