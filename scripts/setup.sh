# Shared by ./run and ./test: installs what is missing, then configures and builds.
# Sourced, not run. The packages come from scripts/packages/*.txt: build.txt for every
# command, the others for the commands that name them in PACKAGE_LISTS.

set -euo pipefail

PROJECT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$PROJECT_DIR/build}"

read_package_lists() {
    local list
    for list in build ${PACKAGE_LISTS:-}; do
        grep -v '^[[:space:]]*\(#\|$\)' "$PROJECT_DIR/scripts/packages/$list.txt"
    done
}
mapfile -t REQUIRED_PACKAGES < <(read_package_lists | sort -u)

missing_packages() {
    local package
    for package in "${REQUIRED_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            echo "$package"
        fi
    done
}

install_missing() {
    local missing
    missing="$(missing_packages)"
    [ -z "$missing" ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing packages: $missing; run this as root or install sudo." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: $(echo $missing)"
    # Another apt run may hold the lock for a while; wait for it rather than fail.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -qq)
    "${apt[@]}" update
    # shellcheck disable=SC2086
    "${apt[@]}" install -y $missing >/dev/null
}

build_project() {
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$PROJECT_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DOSTREVAN_WERROR="$werror" "$@" >/dev/null
    else
        cmake -S "$PROJECT_DIR" -B "$BUILD_DIR" -DOSTREVAN_WERROR="$werror" "$@" >/dev/null
    fi
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
