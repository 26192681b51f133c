# Shared by ./run and ./test: installs missing Debian packages, configures and builds into build/.
ERP_PACKAGES=(cmake ninja-build g++ qt6-base-dev libsqlite3-dev libgtest-dev libgmock-dev
              libbenchmark-dev xvfb xauth libssl-dev clang libclang-rt-14-dev libqt6sql6-sqlite
              famfamfam-silk poppler-utils libcpp-httplib-dev pkg-config postgresql-client libpq-dev
              postgresql qt6-translations-l10n fonts-liberation2 sqlite3 libxlsxwriter-dev python3-openpyxl)

erp_install_missing() {
  local missing=()
  for p in "${ERP_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

erp_build() {
  erp_install_missing
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ERP_CMAKE_ARGS:-}
  fi
  cmake --build build -j"$(nproc)"
}
