#!/usr/bin/env bash
# The game for the web: a WebAssembly build with Debian's emscripten, its libraries built from
# Debian's own source packages (no other downloads: Emscripten's ports are not used).
#   tools/web.sh            build the page into build/web/site
#   tools/web.sh --serve    build, then serve the page on http://localhost:${ML_WEB_PORT:-8080}
#   tools/web.sh --test     build, then play it in headless Chromium with touch (tools/web/browser_test.mjs)
#   tools/web.sh --smoke    build, then only load the page in headless Chromium up to its menu
#   tools/web.sh --deps     only install and build the libraries (the slow part, cached)
# The libraries (SDL2, SDL2_image, SDL2_ttf with FreeType, SDL2_mixer, fmt) are built once into
# ${ML_WEB_CACHE:-~/.cache/marchlands-web}, outside the work tree, so a fresh clone reuses them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-build}"
case "$mode" in build | --serve | --test | --smoke | --deps) ;; *)
  sed -n '2,10p' "$0" >&2
  exit 2
  ;;
esac
home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
cache="${ML_WEB_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/marchlands-web}"
out="$root/build/web"
jobs="${ML_WEB_JOBS:-$(nproc)}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
# Debian's emscripten finds its JavaScript parser among Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# The compiler's own library cache ships prebuilt with the package; keep it that way.
export EM_FROZEN_CACHE=1

# ---- Debian packages ----
want=(emscripten dpkg-dev cmake python3 nlohmann-json3-dev libcli11-dev fonts-dejavu-core)
case "$mode" in --test | --smoke) want+=(chromium nodejs) ;; esac
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---- source packages ----
# A deb-src entry beside each of the machine's own Debian entries (same addresses, same suites),
# written only when apt knows no sources yet.
add_source_entries() {
  local codename list=/etc/apt/sources.list.d/marchlands-deb-src.sources
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || { echo "web: no release codename in /etc/os-release" >&2; return 1; }
  local tmp
  tmp="$(mktemp)"
  # deb822 files: every stanza of type deb for this release, again as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    awk -v rel="$codename" '
      function flush() {
        if (isdeb && keep && stanza != "") { sub(/\n$/, "", stanza); print stanza "\n" }
        stanza = ""; isdeb = 0; keep = 0
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { if ($0 ~ /(^|[ :])deb( |$)/) isdeb = 1; stanza = stanza "Types: deb-src\n"; next }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == rel || index($i, rel "-") == 1) keep = 1 }
      /^Enabled:[[:space:]]*no/ { keep = 0; isdeb = 0 }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then
    # No deb822 entry for this release: take the one-line entries instead.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      grep -E "^deb[[:space:]].*[[:space:]]$codename([-[:space:]]|$)" "$f" | sed 's/^deb[[:space:]]/deb-src /' >>"$tmp" || true
    done
    [ -s "$tmp" ] || { rm -f "$tmp"; echo "web: no Debian entry for $codename in the apt sources" >&2; return 1; }
    list=/etc/apt/sources.list.d/marchlands-deb-src.list
  fi
  echo "web: adding the source entries of the machine's own archives in $list"
  $sudo_cmd install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  $sudo_cmd apt-get update -qq
}

# name of the source package, then its build; each is fetched and built once per version.
sources=(freetype fmtlib libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)
prefix="$cache/prefix"
mkdir -p "$cache/src" "$cache/build" "$prefix"

source_version() {  # the version apt would fetch
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

fetch_source() {  # package: prints the unpacked folder
  local pkg="$1" ver upstream dir
  ver="$(source_version "$pkg")"
  upstream="${ver#*:}"
  upstream="${upstream%-*}"
  dir="$cache/src/$pkg-$ver"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source -qq "$pkg=$ver" >/dev/null 2>&1) || {
      echo "web: apt-get source $pkg=$ver failed" >&2
      return 1
    }
    local unpacked
    unpacked="$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    mv "$unpacked" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

build_one() {  # package, cmake options...
  local pkg="$1" src ver stamp
  shift
  ver="$(source_version "$pkg")"
  # Built again when the version or the options change.
  stamp="$prefix/.built-$pkg-$ver-$(echo "$*" | md5sum | cut -c1-8)"
  [ -f "$stamp" ] && return 0
  src="$(fetch_source "$pkg")"
  echo "web: building $pkg $ver"
  local b="$cache/build/$pkg"
  rm -rf "$b"
  emcmake cmake -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1 ||
    { tail -n 40 "$b.log" >&2; return 1; }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { tail -n 40 "$b.log" >&2; return 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -n 40 "$b.log" >&2; return 1; }
  touch "$stamp"
}

build_libraries() {
  if ! apt-get source --print-uris libsdl2 >/dev/null 2>&1; then add_source_entries; fi
  build_one freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build_one fmtlib -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
  # No threads (the game streams its music and rasterises its art on the main thread in the
  # browser), so the page needs no cross-origin isolation headers.
  build_one libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  # The art is SVG (SDL_image's own rasteriser); nothing else is read in the browser.
  build_one libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  build_one libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
  build_one libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_CMD=OFF
}

build_libraries
# The two header-only libraries come from the machine's own -dev packages, copied beside the
# others (the cross build looks for packages under its prefix only).
headers="$cache/headers"
if [ ! -f "$headers/.copied" ] || [ /usr/share/cmake/nlohmann_json -nt "$headers/.copied" ] ||
  [ /usr/share/cmake/CLI11 -nt "$headers/.copied" ]; then
  rm -rf "$headers"
  mkdir -p "$headers/include" "$headers/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/CLI "$headers/include/"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$headers/share/cmake/"
  touch "$headers/.copied"
fi
[ "$mode" = --deps ] && exit 0

# ---- the clips: synthesised by a native build of the synthesiser ----
mkdir -p "$out"
echo "web: synthesising the clips"
cmake -S "$root" -B "$out/host" -DCMAKE_BUILD_TYPE=Release -DML_WITH_SDL=OFF -DML_WITH_TESTS=OFF \
  -DML_WITH_BENCH=OFF -DML_WITH_SHOT_PROGRAMS=OFF >"$out/host.log" 2>&1 || { tail -n 30 "$out/host.log" >&2; exit 1; }
cmake --build "$out/host" --target ml_audio_assets -j"$jobs" >>"$out/host.log" 2>&1 || { tail -n 30 "$out/host.log" >&2; exit 1; }
# The page fetches the music over the network: at 22,050 Hz in mono it is a quarter of the
# synthesiser's 44.1 kHz stereo (17 MB instead of 69) and still fills a phone's speaker.
audio="$out/audio"
mkdir -p "$audio/music"
rm -rf "$audio/sfx"
cp -r "$out/host/audio/sfx" "$audio/sfx"
cp "$out/host/audio/clips.txt" "$audio/clips.txt"
python3 -W ignore::DeprecationWarning - "$out/host/audio/music" "$audio/music" <<'PY'
import audioop, os, sys, wave
src, dst = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(src)):
    if not name.endswith('.wav'):
        continue
    out = os.path.join(dst, name)
    if os.path.exists(out) and os.path.getmtime(out) >= os.path.getmtime(os.path.join(src, name)):
        continue
    with wave.open(os.path.join(src, name)) as w:
        ch, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        frames = w.readframes(w.getnframes())
    if ch == 2:
        frames = audioop.tomono(frames, width, 0.5, 0.5)
    frames, _ = audioop.ratecv(frames, width, 1, rate, 22050, None)
    with wave.open(out + '.part', 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(22050)
        w.writeframes(frames)
    os.replace(out + '.part', out)
PY

# ---- the game ----
echo "web: building the game"
game="$out/game"
emcmake cmake -S "$root" -B "$game" -DCMAKE_BUILD_TYPE=Release -DML_WITH_TESTS=OFF -DML_WITH_BENCH=OFF \
  -DML_WITH_SHOT_PROGRAMS=OFF -DML_WITH_TOOLS=OFF -DML_WEB_AUDIO="$audio" \
  -DCMAKE_PREFIX_PATH="$prefix;$headers" -DCMAKE_FIND_ROOT_PATH="$prefix;$headers" >"$out/game.log" 2>&1 ||
  { tail -n 30 "$out/game.log" >&2; exit 1; }
rm -f "$game/src/marchlands.js"  # packs the data afresh at every run
cmake --build "$game" --target marchlands -j"$jobs" >>"$out/game.log" 2>&1 || { grep -E "error|Error" -A3 "$out/game.log" | head -n 60 >&2; exit 1; }
site="$out/site"
mkdir -p "$site/music"
cp "$game/src/marchlands.js" "$game/src/marchlands.wasm" "$game/src/marchlands.data" "$root/tools/web/index.html" "$site/"
cp "$root/dist/marchlands.svg" "$site/"
cp "$audio/music/"*.wav "$site/music/"
echo "web: the page is in $site ($(du -sh "$site" | cut -f1))"

port="${ML_WEB_PORT:-8080}"
case "$mode" in
  --serve)
    echo "web: open http://localhost:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
    ;;
  --test | --smoke)
    exec "$root/tools/web/browser_test.sh" "$site" "${mode#--}"
    ;;
esac
