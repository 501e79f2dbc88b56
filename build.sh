#!/usr/bin/env bash
# Builds and tests the client.
#   ./build.sh test               Release build in build/, then the whole test suite
#   ./build.sh test --sanitize    the suite under AddressSanitizer + UndefinedBehaviorSanitizer (build-sanitize/)
#   ./build.sh test --fuzz        the libFuzzer targets for a bounded time each (clang, build-fuzz/)
#   ./build.sh test --tsan        the threaded tests (label net, and the signed login's key requests) under ThreadSanitizer (build-tsan/)
#   ./build.sh bench              Release build, then every benchmark
#   ./build.sh run                Release build, the resource kit and the practice server in build/run/, then the client
#   ./build.sh run --server HOST:PORT   the same against that main server instead of the practice server
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev liblzma-dev liblz4-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  libfreetype-dev libfontconfig-dev fonts-arphic-uming fonts-wqy-microhei
  libsdl2-dev libsdl2-mixer-dev libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev
  libpixman-1-dev
  libwebkit2gtk-4.1-dev libgl1-mesa-dri xvfb xauth xdg-utils
)

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=$(nproc)

# configure <dir> <build type> [cmake options...]
configure() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

werror=()
[ -n "${CI:-}" ] && werror=(-DKORVATH_WERROR=ON)

# The tests that need a display (GTK, the web pages) get a virtual X display shared by the
# whole run; GTK and WebKit get what they need to run headless in these processes only.
run_tests() {
  local dir=$1 display=()
  shift
  command -v xvfb-run >/dev/null && display=(xvfb-run -a)
  (cd "$dir" && env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GDK_BACKEND=x11 \
    "${display[@]}" ctest --output-on-failure --no-tests=error -j "$jobs" "$@")
}

# The kit is already in build/run/ (the build writes it); the client runs with that folder
# as its program folder, against the practice server or the main server named.
run_client() {
  local folder=build/run server=build/tools/practice-server/korvath-practice-server
  local client=$folder/korvath main="" pid="" port=""
  if [ "${1:-}" = "--server" ]; then
    main=${2:?"--server needs HOST:PORT"}
    shift 2
  fi
  if [ -n "$main" ]; then
    "$server" --folder "$folder" --main-server "$main"
    echo "Main server: $main"
  else
    # Emptied first: the background server opens it only later, and an old run's port must not be read.
    : >"$folder/practice-server.out"
    "$server" --folder "$folder" >"$folder/practice-server.out" 2>"$folder/practice-server.log" &
    pid=$!
    # Global: the exit trap runs after this function's locals are gone.
    practice_pid=$pid
    trap 'kill "$practice_pid" 2>/dev/null; wait "$practice_pid" 2>/dev/null || true' EXIT
    # The server prints its port once the settings point at it.
    local i
    for i in $(seq 100); do
      port=$(sed -n 's/^ready \([0-9]*\)$/\1/p' "$folder/practice-server.out" 2>/dev/null || true)
      [ -n "$port" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$port" ] || ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "The practice server did not start; see $folder/practice-server.log" >&2
      exit 1
    fi
    echo "Practice server on 127.0.0.1:$port (log: $folder/practice-server.log)"
  fi
  if [ ! -x "$client" ]; then
    echo "The client ($client) is not built yet: nothing to start." >&2
    exit 1
  fi
  local rc=0
  "$client" "$@" || rc=$?
  exit "$rc"
}

command=${1:-}
shift || true
case "$command" in
  test)
    mode=${1:-}
    install_packages
    case "$mode" in
      "")
        configure build Release "${werror[@]}"
        run_tests build -LE fuzz
        ;;
      --sanitize)
        configure build-sanitize RelWithDebInfo -DKORVATH_SANITIZE=ON -DKORVATH_BENCH=OFF "${werror[@]}"
        LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
          run_tests build-sanitize -LE fuzz
        ;;
      --fuzz)
        CC=clang CXX=clang++ configure build-fuzz RelWithDebInfo -DKORVATH_FUZZ=ON "${werror[@]}"
        run_tests build-fuzz -L fuzz
        ;;
      --tsan)
        configure build-tsan RelWithDebInfo -DKORVATH_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread \
          -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread "${werror[@]}"
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_tests build-tsan -L net
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_tests build-tsan -L shell -R '^LoginWeb\.'
        ;;
      *) echo "unknown test mode: $mode" >&2; exit 2 ;;
    esac
    ;;
  bench)
    install_packages
    configure build Release
    for b in build/bench/*_bench; do [ -x "$b" ] && "$b"; done
    ;;
  run)
    install_packages
    configure build Release
    run_client "$@"
    ;;
  *)
    sed -n '2,9p' "$0" >&2
    exit 2
    ;;
esac
