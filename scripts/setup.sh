# Shared by ./run, ./test and ./benchmark: installs what is missing, then configures and builds.
# Sourced, not run. The packages come from scripts/packages/*.txt: build.txt for every
# command, the others for the commands that name them in PACKAGE_LISTS.

set -euo pipefail

PROJECT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$PROJECT_DIR/build}"
COMMAND_NAME="./$(basename "$0")"
source "$PROJECT_DIR/scripts/display.sh"

# A line of a list is a package name, optionally followed by "without-recommends" where the
# package's recommendations are not wanted, and by "if-known OTHER" where the package is wanted
# only on releases whose archive holds the package OTHER (what apt-cache knows): a package that
# one release has in the version a test needs and another in an older one, or not at all.
read_package_lists() {
    local list
    for list in build ${PACKAGE_LISTS:-}; do
        grep -v '^[[:space:]]*\(#\|$\)' "$PROJECT_DIR/scripts/packages/$list.txt"
    done
}

# Whether apt has package lists at all: a fresh system has none until root runs apt-get update,
# and before that apt-cache knows no package, so no "if-known" condition can be decided.
apt_has_lists() {
    local LISTS=/var/lib/apt/lists/
    eval "$(apt-config shell LISTS Dir::State::Lists/d 2>/dev/null)"
    compgen -G "${LISTS%/}/*_Packages*" >/dev/null
}

# The lines that this machine's release wants, with their conditions met and removed. Without
# package lists, a line with a condition is left out here and kept in UNDECIDED_LINES.
wanted_package_lines() {
    local name options
    while read -r name options; do
        if [[ " $options " =~ \ if-known\ ([^ ]+) ]]; then
            apt-cache show --no-all-versions "${BASH_REMATCH[1]}" >/dev/null 2>&1 || continue
        fi
        echo "$name $options"
    done < <(read_package_lists)
}

# Sets REQUIRED_PACKAGES and WITHOUT_RECOMMENDS, and UNDECIDED_LINES ("NAME OPTIONS" of the lines
# whose condition waits for package lists); again after apt-get update, which may let apt know
# a package that a condition names.
choose_packages() {
    local lines
    lines="$(wanted_package_lines)"
    mapfile -t REQUIRED_PACKAGES < <(awk '{print $1}' <<<"$lines" | sort -u)
    mapfile -t WITHOUT_RECOMMENDS < <(awk '/ without-recommends( |$)/ {print $1}' <<<"$lines" | sort -u)
    UNDECIDED_LINES=()
    apt_has_lists || mapfile -t UNDECIDED_LINES < <(read_package_lists | grep -E ' if-known [^ ]+' || true)
}
choose_packages

missing_packages() {
    local package
    for package in "${REQUIRED_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            echo "$package"
        fi
    done
}

# The packages of the lines whose condition waits for package lists, where not installed.
undecided_missing() {
    local line name
    for line in "${UNDECIDED_LINES[@]}"; do
        read -r name _ <<<"$line"
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || echo "$name"
    done
}

# Root installs directly; anyone else through sudo, when sudo will actually let them (asking for
# the password on a terminal). Otherwise the user gets the command to give to root, alone on its
# lines so that it can be copied and pasted as it is: running the whole script as root would
# leave build folders that the user can no longer write.
choose_installer() {
    INSTALLER=()
    [ "$(id -u)" -eq 0 ] && return 0
    if command -v sudo >/dev/null; then
        if sudo -n true 2>/dev/null; then
            INSTALLER=(sudo)
            return 0
        fi
        if [ -t 0 ] && [ -t 2 ]; then
            echo "Installing needs root; sudo asks for your password." >&2
            if sudo -v; then
                INSTALLER=(sudo)
                return 0
            fi
        fi
    fi
    root_command "$@"
    exit 1
}

# Prints, for a user who cannot install, what is missing, what it costs and the command to give
# to root, alone on its lines so that it can be copied and pasted as it is. The command covers
# every choice that depends on the release: without package lists those choices cannot be made
# here, so the command makes them itself once apt-get update has run.
root_command() {
    local summary commands=("apt-get update") undecided=()
    local install="apt-get install -y"
    if apt_has_lists; then
        summary="$(plan_summary "$@")"
    else
        # apt then says itself what the first install costs, and asks before it goes on.
        install="apt-get install"
        summary=
        mapfile -t undecided < <(undecided_commands)
    fi
    split_by_recommends "$@"
    [ "${#WITH_RECOMMENDS[@]}" -eq 0 ] || commands+=("$install ${WITH_RECOMMENDS[*]}")
    [ "${#LEAN[@]}" -eq 0 ] || commands+=("apt-get install -y --no-install-recommends ${LEAN[*]}")
    commands+=("${undecided[@]}")
    {
        if [ -n "$summary" ]; then
            echo "Some packages are missing; with what they depend on: $summary."
        elif apt_has_lists; then
            echo "Some packages are missing: $*."
        else
            [ $# -eq 0 ] || echo "Some packages are missing: $*."
            echo "apt has no package lists here yet (apt-get update has never run), so what they bring"
            echo "with them, their size and the time to install them cannot be counted before root reads"
            echo "the lists. The command below reads them first; apt then says what the install costs"
            echo "and asks before it goes on."
            [ "${#undecided[@]}" -eq 0 ] ||
                echo "Its last line adds, where this release has them: $(undecided_missing | tr '\n' ' ' | sed 's/ $//')."
        fi
        echo "Installing them needs root. As root, run:"
        echo
        # One command over several lines: each line but the last ends in "&&".
        printf '%s &&\n' "${commands[@]:0:${#commands[@]}-1}"
        echo "${commands[-1]}"
        echo
        echo "Then run $COMMAND_NAME again as yourself."
    } >&2
}

# For each condition that waits for package lists, one shell line that installs its missing
# packages where apt knows the package it names.
undecided_commands() {
    local conditions condition line name options with lean
    mapfile -t conditions < <(printf '%s\n' "${UNDECIDED_LINES[@]}" | grep -oE 'if-known [^ ]+' | sort -u | awk '{print $2}')
    for condition in "${conditions[@]}"; do
        with=()
        lean=()
        for line in "${UNDECIDED_LINES[@]}"; do
            read -r name options <<<"$line"
            [[ " $options " == *" if-known $condition "* ]] || continue
            dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" && continue
            if [[ " $options " == *" without-recommends "* ]]; then lean+=("$name"); else with+=("$name"); fi
        done
        local install=()
        [ "${#with[@]}" -eq 0 ] || install+=("apt-get install -y ${with[*]}")
        [ "${#lean[@]}" -eq 0 ] || install+=("apt-get install -y --no-install-recommends ${lean[*]}")
        [ "${#install[@]}" -eq 0 ] && continue
        local joined
        joined="$(printf '%s && ' "${install[@]}")"
        echo "if apt-cache show $condition >/dev/null 2>&1; then ${joined% && }; fi"
    done
}

# Reads apt's machine-readable status lines and shows one line of progress per tenth.
show_apt_progress() {
    local kind percent shown_download=-10 shown_install=-10 rest
    while IFS=: read -r kind _ percent rest; do
        percent="${percent%%.*}"
        [[ "$percent" =~ ^[0-9]+$ ]] || continue
        case "$kind" in
        dlstatus)
            if ((percent >= shown_download + 10)); then
                shown_download=$((percent / 10 * 10))
                echo "  downloading: $shown_download %"
            fi
            ;;
        pmstatus)
            if ((percent >= shown_install + 10)); then
                shown_install=$((percent / 10 * 10))
                echo "  installing: $shown_install %"
            fi
            ;;
        esac
    done
}

# Splits the packages given into WITH_RECOMMENDS and LEAN (installed without them).
split_by_recommends() {
    WITH_RECOMMENDS=()
    LEAN=()
    local package
    for package in "$@"; do
        if printf '%s\n' "${WITHOUT_RECOMMENDS[@]}" | grep -qx -- "$package"; then
            LEAN+=("$package")
        else
            WITH_RECOMMENDS+=("$package")
        fi
    done
}

# What apt would install for the packages given, read without installing anything: one line per
# package, "NAME DOWNLOAD_BYTES" (0 where apt has it already), each package once even where both
# groups need it.
planned_packages() {
    split_by_recommends "$@"
    local plan=()
    [ "${#WITH_RECOMMENDS[@]}" -eq 0 ] || plan+=("${WITH_RECOMMENDS[*]}")
    [ "${#LEAN[@]}" -eq 0 ] || plan+=("--no-install-recommends ${LEAN[*]}")
    local group
    for group in "${plan[@]}"; do
        # shellcheck disable=SC2086 # a group is the options and names, split on purpose
        LC_ALL=C apt-get install -s -qq $group 2>/dev/null | awk '$1 == "Inst" {print $2, 0}'
        # shellcheck disable=SC2086
        LC_ALL=C apt-get install --print-uris -qq $group 2>/dev/null \
            | awk "\$1 ~ /^'/ {sub(/_.*/, \"\", \$2); print \$2, \$3}"
    done | sort -k1,1 -k2,2nr | sort -u -k1,1
}

# "N packages, X MB to download, Y of disk space; about Z": what apt would install for the
# packages given, from the package lists this machine has; empty where apt knows none of them.
plan_summary() {
    local names=() count bytes kib seconds estimate plan
    plan="$(planned_packages "$@")"
    [ -n "$plan" ] || return 0
    mapfile -t names < <(awk '{print $1}' <<<"$plan")
    count="${#names[@]}"
    bytes="$(awk '{sum += $2} END {printf "%d", sum}' <<<"$plan")"
    kib="$(LC_ALL=C apt-cache show --no-all-versions "${names[@]}" 2>/dev/null \
        | awk '/^Installed-Size:/ {sum += $2} END {printf "%d", sum}')"
    # Measured on fresh Debian 12 and 13 roots: unpacking and setting up takes about a fifth of
    # a second a package; the download is reckoned at 40 Mbit/s.
    seconds=$((bytes / 5000000 + count / 5 + 5))
    if ((seconds < 60)); then
        estimate="under a minute"
    elif ((seconds < 90)); then
        estimate="about a minute at 40 Mbit/s"
    else
        estimate="about $(((seconds + 30) / 60)) minutes at 40 Mbit/s"
    fi
    echo "$count package$( ((count == 1)) || echo s)," \
        "$(human_size "$bytes") to download, $(human_size $((kib * 1024))) of disk space;" \
        "$estimate"
}

human_size() {
    awk -v bytes="$1" 'BEGIN {
        if (bytes >= 1e9) printf "%.1f GB", bytes / 1e9
        else if (bytes >= 1e6) printf "%d MB", bytes / 1e6 + 0.5
        else printf "%d kB", bytes / 1e3 + 0.5 }'
}

# Installs the packages given, with or without their recommendations (with: "recommends"),
# showing apt's progress; apt's ordinary output is kept for a failure.
apt_install() {
    local recommends=$1
    shift
    [ $# -gt 0 ] || return 0
    local options=(-q -y -o APT::Status-Fd=3)
    [ "$recommends" = recommends ] || options+=(--no-install-recommends)
    local log status=0
    log="$(mktemp)"
    # apt writes its status lines to descriptor 3. Its standard input is not the terminal: where
    # it is, apt puts the terminal in raw mode while dpkg runs, and the progress lines printed
    # meanwhile would each start where the last ended (a line feed without a carriage return).
    "${APT[@]}" "${options[@]}" install "$@" 3>&1 </dev/null >"$log" 2>&1 | show_apt_progress || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 30 "$log" >&2
        rm -f "$log"
        echo "Installing the packages failed; the lines above say why." >&2
        exit 1
    fi
    rm -f "$log"
}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages)
    # Without package lists, what only some releases want may be missing too; apt-get update
    # decides it.
    [ "${#missing[@]}" -eq 0 ] && [ -z "$(undecided_missing)" ] && return 0
    choose_installer "${missing[@]}"

    # Another apt run may hold the lock for a while; wait for it rather than fail.
    APT=("${INSTALLER[@]}" env DEBIAN_FRONTEND=noninteractive apt-get
        -o DPkg::Lock::Timeout=600)
    echo "Installing what Ostrevan needs: $({ [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"; undecided_missing; } | sort -u | tr '\n' ' ' | sed 's/ $//')"
    echo "Reading the package lists..."
    "${APT[@]}" -qq update </dev/null
    choose_packages
    mapfile -t missing < <(missing_packages)
    [ "${#missing[@]}" -eq 0 ] && return 0
    # What it is about to cost, from what is missing here.
    local summary
    summary="$(plan_summary "${missing[@]}")"
    [ -z "$summary" ] || echo "With what they depend on: $summary. Progress follows."
    split_by_recommends "${missing[@]}"
    apt_install recommends "${WITH_RECOMMENDS[@]}"
    apt_install without "${LEAN[@]}"
    if [ -n "$(missing_packages)" ]; then
        echo "Installing the packages failed: still missing $(missing_packages | tr '\n' ' ')" >&2
        exit 1
    fi
    echo "Installed."
}

# A build folder made by another user (typically root) cannot be reused; say so plainly.
check_build_dir_writable() {
    [ -e "$BUILD_DIR" ] || return 0
    if [ ! -w "$BUILD_DIR" ] || [ -n "$(find "$BUILD_DIR" -maxdepth 2 ! -writable -print -quit 2>/dev/null)" ]; then
        echo "$BUILD_DIR belongs to another user (it was built as root?); remove it, as that user: rm -rf $BUILD_DIR" >&2
        exit 1
    fi
}

# Builds quietly: the compiler's output is kept in the build folder and shown only on failure.
build_project() {
    check_build_dir_writable
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    mkdir -p "$BUILD_DIR"
    local log="$BUILD_DIR/build.log"
    local configure=(cmake -S "$PROJECT_DIR" -B "$BUILD_DIR" -DOSTREVAN_WERROR="$werror")
    [ -f "$BUILD_DIR/CMakeCache.txt" ] || configure+=(-DCMAKE_BUILD_TYPE=Release)
    echo "Building in $(basename "$BUILD_DIR")/..."
    if ! { "${configure[@]}" "$@" && cmake --build "$BUILD_DIR" --parallel "$(nproc)"; } >"$log" 2>&1; then
        if grep -q -E 'error|Error' "$log"; then
            grep -E -B2 -A8 'error|Error' "$log" | head -n 80 >&2
        else
            tail -n 40 "$log" >&2
        fi
        echo "The build failed; the whole output is in $log" >&2
        exit 1
    fi
    if grep -q 'warning:' "$log"; then
        grep -A4 'warning:' "$log" >&2
    fi
}
