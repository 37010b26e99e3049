#!/usr/bin/env bash
# Builds and runs every test: once plainly, once with the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for kind in plain asan; do
  dir="$root/build/test-$kind"
  san=OFF; [ "$kind" = asan ] && san=ON
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVONU_SANITIZE=$san >/dev/null
  cmake --build "$dir" -j "$jobs" | tee "$dir/build.log"; echo "$kind build: $(grep -c 'warning:' "$dir/build.log" || true) warnings in what it compiled"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
done
