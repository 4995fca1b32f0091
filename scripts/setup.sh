# Shared by ./run and ./test: installs what is missing, then configures and builds.
# Sourced, not run; the caller sets BUILD_DIR and may add packages to EXTRA_PACKAGES.

set -euo pipefail

PROJECT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$PROJECT_DIR/build}"

REQUIRED_PACKAGES=(
    cmake g++ make
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    fonts-liberation2 fontconfig
    ${EXTRA_PACKAGES:-}
)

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
    "${sudo[@]}" apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq $missing >/dev/null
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
