# Sourced by scripts/test and scripts/run: makes sure the Debian packages the build needs are
# there. As root it installs what is missing; otherwise it prints the install line and stops.
HS_PACKAGES="cmake make g++ pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
libbenchmark-dev hershey-fonts-data console-setup-linux gzip clang libclang-rt-14-dev"

hs_ensure_packages() {
  local missing=()
  local p
  for p in $HS_PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}
