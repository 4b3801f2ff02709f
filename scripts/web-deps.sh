#!/usr/bin/env bash
# Makes sure the web build has what it needs: Debian's Emscripten, the browser the web tests
# drive, and SDL2, Bullet and SQLite compiled to WebAssembly from Debian's own source packages
# (Emscripten's "ports" would download from outside, which these machines cannot).
# The libraries are built once into a cache outside the build folder and reused by every later
# build and every worktree: ${XDG_CACHE_HOME:-$HOME/.cache}/coalhaul-web/<key>/sysroot.
# Prints the sysroot's path as its last line of output (on stdout; the rest goes to stderr).
set -euo pipefail

# All in one function, read whole before it runs: editing the script while a build runs is safe.
main() {

    say() { echo "web-deps: $*" >&2; }

    # What the libraries' build depends on: the recipe below and the compiler. A change to either
    # builds them again into a new folder; the old one stays until someone removes it.
    recipe=5
    packages=(emscripten chromium dpkg-dev ninja-build tcl cmake make libcli11-dev libstb-dev
              fonts-dejavu-core)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -ne 0 ]; then
            say "missing Debian packages; run: sudo apt-get install -y ${missing[*]}"
            exit 1
        fi
        say "installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi

    # NodeSource's node (where that is the node) does not search /usr/share/nodejs, where Debian's
    # node-acorn lives; emcc's JS optimizer needs it at every optimised link.
    export NODE_PATH=/usr/share/nodejs

    emver=$(dpkg-query -W -f='${Version}' emscripten)
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/coalhaul-web/r$recipe-emscripten-$emver
    sysroot=$cache/sysroot
    # The header-only libraries the game uses (the command line's, the letters' and pictures') are
    # Debian's own, copied beside the libraries: the web build looks nowhere else.
    headers() {
        mkdir -p "$sysroot/include" "$sysroot/share/cmake"
        [ -d "$sysroot/include/CLI" ] || cp -r /usr/include/CLI "$sysroot/include/"
        [ -d "$sysroot/share/cmake/CLI11" ] || cp -r /usr/share/cmake/CLI11 "$sysroot/share/cmake/"
        [ -d "$sysroot/include/stb" ] || cp -r /usr/include/stb "$sysroot/include/"
    }
    if [ -f "$sysroot/.complete" ]; then
        headers
        echo "$sysroot"
        exit 0
    fi
    mkdir -p "$cache"
    # Two builds at once (two worktrees, or make -j) wait for one another instead of racing.
    exec 8>"$cache/.lock"
    flock 8
    if [ -f "$sysroot/.complete" ]; then
        echo "$sysroot"
        exit 0
    fi

    jobs=$(nproc)
    src=$cache/src
    work=$cache/build
    rm -rf "$work" "$sysroot"
    mkdir -p "$src" "$work" "$sysroot/lib" "$sysroot/include"

    # The source packages need a deb-src entry; Debian 12's default sources have none. It is made
    # from the machine's own deb entries (the same archive, suites and key), never a guessed mirror.
    sources_ok() { apt-get source --print-uris -qq libsdl2 bullet sqlite3 >/dev/null 2>&1; }
    if ! (cd "$src" && sources_ok); then
        if [ "$(id -u)" -ne 0 ]; then
            say "no deb-src entry for the source packages; as root this script adds one (or add it yourself)"
            exit 1
        fi
        deb=/etc/apt/sources.list.d/debian.sources
        [ -f "$deb" ] || { say "no $deb to copy the archive from; add a deb-src entry for bookworm main"; exit 1; }
        say "adding deb-src entries (from $deb) as /etc/apt/sources.list.d/coalhaul-src.sources"
        sed -e 's/^Types:.*/Types: deb-src/' "$deb" > /etc/apt/sources.list.d/coalhaul-src.sources
        apt-get update -qq
    fi
    say "fetching the source packages"
    (cd "$src" && apt-get source -qq libsdl2 bullet sqlite3 >/dev/null 2>&1) || {
        say "apt-get source libsdl2 bullet sqlite3 failed: check the deb-src entry and the network"; exit 1; }
    sdl=$(find "$src" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
    bullet=$(find "$src" -maxdepth 1 -type d -name 'bullet-*' | head -1)
    sqlite=$(find "$src" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)
    tool=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    # emcmake would also set an emulator flag that today's node rejects; the toolchain file is all
    # it adds otherwise.
    cm=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$tool" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DCMAKE_INSTALL_PREFIX="$sysroot")

    # SQLite first (the quickest): the Debian source is the canonical tree, so the amalgamation is
    # made natively (tclsh) and compiled with emcc. One thread, as the web build has.
    say "SQLite: $(basename "$sqlite")"
    mkdir -p "$work/sqlite"
    (cd "$work/sqlite" && "$sqlite/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
    emcc -O2 -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
        -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_USE_URI=1
    emar rcs "$sysroot/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
    cp "$work/sqlite/sqlite3.h" "$work/sqlite/sqlite3ext.h" "$sysroot/include/"

    # Bullet in float, as Debian's libbullet-dev; SoftBody too, because CMake's FindBullet insists
    # on it (the linker drops it).
    say "Bullet: $(basename "$bullet")"
    cmake -S "$bullet" -B "$work/bullet" "${cm[@]}" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
        -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_GLUT=OFF -DINSTALL_LIBS=ON \
        -DINSTALL_CMAKE_FILES=OFF >/dev/null
    cmake --build "$work/bullet" -j"$jobs" --target LinearMath BulletCollision BulletDynamics BulletSoftBody >/dev/null
    for d in LinearMath BulletCollision BulletDynamics BulletSoftBody; do
        cmake -P "$work/bullet/src/$d/cmake_install.cmake" >/dev/null
    done
    cp "$bullet/src/btBulletCollisionCommon.h" "$bullet/src/btBulletDynamicsCommon.h" "$sysroot/include/bullet/"

    # SDL2 with its own Emscripten backend (video, GLES, audio, touch), static, no threads. Its
    # configure runs emcc for every check: three to four minutes.
    say "SDL2: $(basename "$sdl") (its configure takes a few minutes)"
    cmake -S "$sdl" -B "$work/sdl2" "${cm[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
    cmake --build "$work/sdl2" -j"$jobs" >/dev/null
    cmake --install "$work/sdl2" >/dev/null

    rm -rf "$work"
    headers
    touch "$sysroot/.complete"
    say "libraries ready in $sysroot"
    echo "$sysroot"
}

main "$@"
