# Shared functions of the third-party library builds (win64.sh, web.sh,
# arm64.sh). Sourced, not run.
#
# What it gives the build scripts:
#   - one-line progress messages on stderr (stdout is kept for the prefix path
#     the caller reads), and a loud stop with the failing command and the tail
#     of its log;
#   - Debian packages installed only when missing;
#   - a deb-src entry made by copying the machine's own Debian source list;
#   - Debian source packages fetched once into the cache and unpacked with
#     Debian's patches applied;
#   - a cache key made from the source package versions, the toolchain
#     versions and the hashes of the build script and of this file, so a change
#     of any of them builds a new prefix beside the old one.
#
# Cache root: ${VORMARK_DEPS_CACHE:-/var/cache/vormark-deps}, outside the
# checkout, so that a new clone or a clean of the work tree keeps it.

set -Eeuo pipefail
shopt -s inherit_errexit

VD_CACHE=${VORMARK_DEPS_CACHE:-/var/cache/vormark-deps}
VD_LIB=$(realpath "${BASH_SOURCE[0]}")
VD_DIR=$(dirname "$VD_LIB")
VD_ROOT=$(realpath "$VD_DIR/../..")
VD_TAG=${VD_TAG:-deps}
# Two cores are shared by several people: stay polite.
VD_JOBS=${VD_JOBS:-2}
VD_NICE=(nice -n 5)
# The extra list that carries the deb-src entry; its name says who made it.
VD_SRC_LIST_DEB822=/etc/apt/sources.list.d/vormark-deb-src.sources
VD_SRC_LIST_ONELINE=/etc/apt/sources.list.d/vormark-deb-src.list

vd_log() { printf '[deps %s] %s\n' "$VD_TAG" "$*" >&2; }

vd_die() {
  printf '[deps %s] FAILED: %s\n' "$VD_TAG" "$*" >&2
  exit 1
}

# Any failing command stops the script with its place, never silently.
VD_ERR_TRAP='rc=$?; vd_die "\"$BASH_COMMAND\" exited with status $rc (${BASH_SOURCE[0]##*/}:$LINENO)"'
trap "$VD_ERR_TRAP" ERR

# vd_step NAME COMMAND...: runs one build step with its output in a log file,
# prints one line before and one after; on failure prints the log's tail and
# stops. The command runs in a subshell with errexit, not in a condition
# (where bash would ignore errexit inside it), so that a failure inside a
# shell function stops that function too.
vd_step() {
  local name=$1; shift
  local log="$VD_LOGDIR/$name.log" t0=$SECONDS rc=0
  mkdir -p "$VD_LOGDIR"
  vd_log "$name: building"
  trap - ERR
  set +e
  (
    set -Eeuo pipefail
    trap 'echo "FAILED: \"$BASH_COMMAND\" exited with status $? (line $LINENO)" >&2' ERR
    "$@"
  ) >"$log" 2>&1
  rc=$?
  set -e
  trap "$VD_ERR_TRAP" ERR
  if [ $rc -ne 0 ]; then
    tail -n 40 "$log" | sed 's/^/    /' >&2
    vd_die "$name failed (status $rc), full log: $log"
  fi
  vd_log "$name: done in $((SECONDS - t0)) s"
}

# The installed packages, read with one dpkg-query (a warm run must take
# seconds, and on a busy machine each process costs): "name:arch" -> version
# for every package whose status is "install ok installed". A name without an
# architecture means the build machine's own (once a foreign architecture is
# added, a bare name can match two instances), or the architecture-independent
# package of that name.
declare -A VD_INSTALLED=()
VD_NATIVE_ARCH=$(dpkg --print-architecture)
vd_read_installed() {
  local name arch status version
  VD_INSTALLED=()
  while IFS=$'\t' read -r name arch status version; do
    [ "$status" = "install ok installed" ] && VD_INSTALLED["$name:$arch"]=$version
  done < <(dpkg-query -W -f='${Package}\t${Architecture}\t${Status}\t${Version}\n')
  VD_INSTALLED_READ=1
}

# Reads the table in the calling shell (not in a $(...) subshell, where it
# would be lost) when it is not read yet.
vd_need_installed() {
  [ -n "${VD_INSTALLED_READ:-}" ] || vd_read_installed
}

# vd_installed_key PKG: the table's key of PKG, or nothing when not installed.
vd_installed_key() {
  local k
  if [[ $1 == *:* ]]; then
    k=$1
  elif [ -n "${VD_INSTALLED["$1:$VD_NATIVE_ARCH"]+x}" ]; then
    k=$1:$VD_NATIVE_ARCH
  else
    k=$1:all
  fi
  if [ -n "${VD_INSTALLED["$k"]+x}" ]; then echo "$k"; fi
}

vd_have_pkg() {
  vd_need_installed
  [ -n "$(vd_installed_key "$1")" ]
}

# apt-get waiting for a lock held by another job instead of failing at once.
vd_apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

vd_apt_update() {
  local i
  vd_log "apt-get update"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    if vd_apt update -qq >&2; then return 0; fi
    vd_log "apt-get update failed (lock held by another job?), trying again in 20 s ($i/10)"
    sleep 20
  done
  vd_die "apt-get update kept failing"
}

# vd_apt_install PKG...: installs the packages that are not installed yet.
# A failed install is tried once more after refreshing the package lists (a
# machine may come with old lists whose files are gone from the archive).
vd_apt_install() {
  local missing=() p
  for p in "$@"; do vd_have_pkg "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  VD_INSTALLED_READ=  # read again after the install
  vd_log "installing ${missing[*]}"
  if ! vd_apt install -y -qq --no-install-recommends "${missing[@]}" >&2; then
    vd_log "install failed, refreshing the package lists and trying again"
    vd_apt_update
    vd_apt install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
      vd_die "could not install ${missing[*]}"
  fi
}

# vd_pkg_version PKG: the installed version of a binary package (for the key).
vd_pkg_version() {
  local k
  vd_need_installed
  k=$(vd_installed_key "$1")
  [ -n "$k" ] || vd_die "$1 is not installed"
  echo "${VD_INSTALLED[$k]}"
}

# vd_apt_knows_src PKG: whether apt has a source record for PKG. (Output is
# captured, not piped into grep -q, which with pipefail fails on SIGPIPE.)
vd_apt_knows_src() {
  [ -n "$(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')" ]
}

# vd_enable_deb_src: makes source packages visible to apt. The entry is a copy
# of the machine's own Debian list with its type changed, so it names the same
# mirrors and suites (and no host of ours).
vd_enable_deb_src() {
  vd_apt_knows_src zlib && return 0
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    vd_log "adding deb-src: copy of debian.sources as $VD_SRC_LIST_DEB822"
    sed -E 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >"$VD_SRC_LIST_DEB822"
  elif [ -f /etc/apt/sources.list ] && grep -qE '^deb[[:space:]]' /etc/apt/sources.list; then
    vd_log "adding deb-src: copy of sources.list as $VD_SRC_LIST_ONELINE"
    grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^deb([[:space:]])/deb-src\1/' \
      >"$VD_SRC_LIST_ONELINE"
  else
    vd_die "no Debian source list found (/etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list)"
  fi
  vd_apt_update
  vd_apt_knows_src zlib ||
    vd_die "apt still knows no source packages after adding the deb-src entry"
}

# vd_src_versions PKG: every version of the source package apt knows, highest
# first.
vd_src_versions() {
  local versions=() v sorted=() i inserted
  mapfile -t versions < <(apt-cache showsrc --only-source "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u)
  [ ${#versions[@]} -gt 0 ] || vd_die "apt knows no source package '$1'"
  # Insertion sort with dpkg's own version order (sort -V differs on ~ and +).
  for v in "${versions[@]}"; do
    inserted=0
    for i in "${!sorted[@]}"; do
      if dpkg --compare-versions "$v" gt "${sorted[$i]}"; then
        sorted=("${sorted[@]:0:$i}" "$v" "${sorted[@]:$i}")
        inserted=1
        break
      fi
    done
    [ $inserted -eq 1 ] || sorted+=("$v")
  done
  printf '%s\n' "${sorted[@]}"
}

# vd_src_version PKG: the version the build wants (the highest apt knows).
vd_src_version() {
  vd_src_versions "$1" | sed -n 1p
}

# vd_src_dir PKG: the cache folder of the wanted version (no ':' from epochs).
vd_src_dir() {
  local want
  want=$(vd_src_version "$1")
  echo "$VD_CACHE/src/${1}_${want//:/_}"
}

# vd_fetch_src PKG: prints the folder of the unpacked source package (Debian
# patches applied), fetching it into $VD_CACHE/src the first time. When the
# plain request fails (a version listed in the security pool is not always
# served: 404), each version apt knows is asked for by name, highest first,
# which ends with the release's own version.
vd_fetch_src() {
  local pkg=$1 dest tmp got="" v dir log
  dest=$(vd_src_dir "$pkg")
  if [ -f "$dest/.fetched" ]; then
    echo "$dest/tree"
    return 0
  fi
  vd_log "fetching source package $pkg"
  rm -rf "$dest"
  mkdir -p "$VD_CACHE/src"
  tmp=$(mktemp -d "$VD_CACHE/src/.fetch-$pkg-XXXXXX")
  log="$VD_CACHE/src/fetch-$pkg.log"
  : >"$log"
  if (cd "$tmp" && vd_apt source -q --only-source "$pkg" >>"$log" 2>&1); then
    got=$(vd_src_version "$pkg")
  else
    vd_log "plain 'apt-get source $pkg' failed (see $log), asking for each known version by name"
    while read -r v; do
      rm -rf "${tmp:?}"/*
      if (cd "$tmp" && vd_apt source -q --only-source "$pkg=$v" >>"$log" 2>&1); then
        got=$v
        break
      fi
      vd_log "version $v of $pkg is not served"
    done < <(vd_src_versions "$pkg")
  fi
  if [ -z "$got" ]; then
    tail -n 20 "$log" >&2
    rm -rf "$tmp"
    vd_die "no version of source package $pkg could be fetched (log: $log)"
  fi
  dir=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | sed -n 1p)
  [ -n "$dir" ] || vd_die "apt-get source $pkg unpacked nothing (log: $log)"
  mkdir -p "$dest"
  mv "$dir" "$dest/tree"
  rm -rf "$tmp"
  echo "$got" >"$dest/.fetched"
  vd_log "source package $pkg $got unpacked"
  echo "$dest/tree"
}

# vd_fetched_version PKG: the version actually unpacked (after vd_fetch_src).
vd_fetched_version() {
  cat "$(vd_src_dir "$1")/.fetched"
}

# vd_key SCRIPT SRC_PKGS... -- TOOL_PKGS...: 16 hex digits naming a prefix.
# Covers what changes the built files: the source package versions, the
# installed toolchain versions, and the build script and this file.
vd_key() {
  local script=$1; shift
  local p tools=0
  vd_need_installed
  {
    for p in "$@"; do
      if [ "$p" = "--" ]; then tools=1; continue; fi
      if [ $tools -eq 0 ]; then
        echo "src $p $(vd_src_version "$p")"
      else
        echo "tool $p $(vd_pkg_version "$p")"
      fi
    done
    echo "script $(sha256sum <"$script" | cut -d' ' -f1)"
    echo "lib $(sha256sum <"$VD_LIB" | cut -d' ' -f1)"
  } | sha256sum | cut -c1-16
}

# vd_lock NAME: holds an exclusive lock on the cache for this target until the
# script exits, so two builds of the same target do not write one prefix.
vd_lock() {
  mkdir -p "$VD_CACHE"
  exec {VD_LOCK_FD}>"$VD_CACHE/.lock-$1"
  if ! flock -n "$VD_LOCK_FD"; then
    vd_log "another build of $1 holds the cache lock, waiting"
    flock "$VD_LOCK_FD"
  fi
}

# vd_pc_static FILE: this prefix holds static libraries only, so the private
# link flags are the ones every consumer needs: move Libs.private into Libs and
# Requires.private into Requires, so that a plain `pkg-config --libs` (as
# CMake's pkg_check_modules uses) links.
vd_pc_static() {
  local f=$1 libs_priv req_priv
  libs_priv=$(sed -n 's/^Libs\.private:[[:space:]]*//p' "$f")
  req_priv=$(sed -n 's/^Requires\.private:[[:space:]]*//p' "$f")
  sed -i -E '/^Libs\.private:/d; /^Requires\.private:/d' "$f"
  if [ -n "$libs_priv" ]; then
    sed -i -E "s|^(Libs:.*)\$|\\1 $libs_priv|" "$f"
  fi
  if [ -n "$req_priv" ]; then
    if grep -q '^Requires:' "$f"; then
      sed -i -E "s|^(Requires:.*)\$|\\1 $req_priv|" "$f"
    else
      echo "Requires: $req_priv" >>"$f"
    fi
  fi
}

# vd_pc_add_cflags FILE FLAGS: appends defines every consumer must use.
vd_pc_add_cflags() {
  sed -i -E "s|^(Cflags:.*)\$|\\1 $2|" "$1"
}

# vd_compile_all OUTDIR FLAGS... -- SOURCES...: compiles C files with $CC in
# parallel ($VD_JOBS at a time), objects named from their paths so that equal
# base names in different folders do not collide.
vd_compile_all() {
  local out=$1; shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out"
  printf '%s\n' "$@" | "${VD_NICE[@]}" xargs -P "$VD_JOBS" -I{} sh -c '
    src=$1; out=$2; shift 2
    obj="$out/$(echo "$src" | sed "s|^\./||; s|/|_|g; s|\.c$|.o|")"
    echo "$CC $src"
    exec $CC "$@" -c "$src" -o "$obj"' _ {} "$out" "${flags[@]}"
}

# vd_build_minizip ZLIB_SRC PREFIX BUILD [EXTRA...]: zlib's contrib/minizip
# compiled directly with $CC $CFLAGS into PREFIX/lib (EXTRA: more of its
# files, such as iowin32), headers in PREFIX/include/minizip as Debian installs
# them, and a minizip.pc (PREFIX's zlib.pc gives the version).
# _LARGEFILE64_SOURCE makes glibc and musl declare fopen64 and friends, which
# ioapi.c uses.
vd_build_minizip() {
  local src="$1/contrib/minizip" prefix=$2 out=$3/minizip f version
  shift 3
  local names=(ioapi mztools unzip zip "$@")
  mkdir -p "$out" "$prefix/include/minizip"
  (cd "$src" && vd_compile_all "$out" $CFLAGS -D_LARGEFILE64_SOURCE -I"$prefix/include" -- \
    "${names[@]/%/.c}")
  "$AR" rcs "$prefix/lib/libminizip.a" "$out"/*.o
  for f in crypt ioapi mztools unzip zip "$@"; do
    install -m 644 "$src/$f.h" "$prefix/include/minizip/"
  done
  version=$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/zlib.pc")
  cat >"$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/minizip

Name: minizip
Description: Minizip zip file manipulation library
Version: $version
Requires: zlib
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}
PC
}

# vd_build_libpng SRC PREFIX BUILD: libpng's library sources compiled directly
# with $CC $CFLAGS and its prebuilt pnglibconf.h (what its configure makes by
# default), without its SIMD code (off by default on x86; none applies to
# WebAssembly). Headers and libpng16.pc/libpng.pc laid out as its own install
# does. (Its configure and libtool took 4 to 7 minutes here for 15 files.)
vd_build_libpng() {
  local src=$1 prefix=$2 out=$3/libpng version f
  mkdir -p "$out/inc" "$prefix/include/libpng16"
  cp "$src/scripts/pnglibconf.h.prebuilt" "$out/inc/pnglibconf.h"
  (cd "$src" && vd_compile_all "$out/obj" $CFLAGS -I"$out/inc" -I. -I"$prefix/include" -- \
    png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
    pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
  "$AR" rcs "$prefix/lib/libpng16.a" "$out"/obj/*.o
  ln -sf libpng16.a "$prefix/lib/libpng.a"
  for f in "$src/png.h" "$src/pngconf.h" "$out/inc/pnglibconf.h"; do
    install -m 644 "$f" "$prefix/include/libpng16/"
    ln -sf "libpng16/$(basename "$f")" "$prefix/include/$(basename "$f")"
  done
  version=$(sed -n 's/^#define PNG_LIBPNG_VER_STRING "\(.*\)"/\1/p' "$src/png.h")
  cat >"$prefix/lib/pkgconfig/libpng16.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/libpng16

Name: libpng
Description: Loads and saves PNG files
Version: $version
Requires: zlib
Libs: -L\${libdir} -lpng16
Cflags: -I\${includedir}
PC
  ln -sf libpng16.pc "$prefix/lib/pkgconfig/libpng.pc"
}

# vd_finish PREFIX: marks a prefix complete; only complete prefixes are used.
vd_finish() {
  date -u +%Y-%m-%dT%H:%M:%SZ >"$1/.complete"
}
