# Sourced by the scripts: the Debian packages each purpose needs, as named lists, and one
# function that installs the lists a script names. Every name here is the same on Debian 12
# and Debian 13 (no package that carries a compiler version in its name).
#
#   scripts/run, scripts/manual-shots:  HS_BUILD_PACKAGES
#   scripts/test:                       HS_BUILD_PACKAGES HS_TEST_PACKAGES
#   scripts/fuzz (from .ci/run):        HS_BUILD_PACKAGES HS_FUZZ_PACKAGES
#   scripts/package:                    HS_BUILD_PACKAGES HS_PACKAGE_PACKAGES
#   scripts/web:                        HS_BUILD_PACKAGES HS_WEB_PACKAGES
#   scripts/test-web (from .ci/run):    HS_BUILD_PACKAGES HS_TEST_PACKAGES HS_WEB_PACKAGES
#   scripts/test-slurm (from .ci/run):  HS_SLURM_PACKAGES
#                                       HS_WEB_TEST_PACKAGES

# Building and running the program and the export tool; the fonts are compiled in; the
# command lines of the export tool and the lab are parsed with CLI11; the PNG encoder of the
# browser build (built natively too, for its test) deflates with stb_image_write; the
# manual's HTML page is made with cmark.
HS_BUILD_PACKAGES="cmake make g++ pkg-config libsdl2-dev libpng-dev hershey-fonts-data \
console-setup-linux gzip libcli11-dev libstb-dev cmark"
# The tests and benchmarks; Xvfb gives the window tests a display of their own (with the X
# fonts SDL's message box is drawn in), and the install test checks the desktop entry with
# desktop-file-validate and the AppStream metadata with appstreamcli.
HS_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xfonts-base desktop-file-utils appstream"
# The fuzz targets: clang and its libFuzzer runtime (not pulled in without recommendations).
HS_FUZZ_PACKAGES="clang libclang-rt-dev"
# The Debian package: dpkg-shlibdeps works out its dependencies, lintian checks it.
HS_PACKAGE_PACKAGES="dpkg-dev file lintian"
# The browser build: emscripten (it brings node), the GoogleTest sources its tests are built
# from, and chromium for the page tests. The build also needs npm (the zip writer the page
# bundles, ui/device/web/package-lock.json; the lab page's chart library and bundler,
# apps/lab_page/package-lock.json): scripts/web and scripts/test-web install Debian's package
# "npm" only where there is no npm, since a node that comes with its own npm (as NodeSource's
# does) conflicts with that package.
HS_WEB_PACKAGES="emscripten googletest chromium"
# The page tests beyond chromium: firefox-esr (driven over WebDriver BiDi) and WebKitGTK's
# WebDriver with its MiniBrowser (on an Xvfb display: xvfb-run). Their npm packages need npm:
# Debian's package "npm" where node came without it (scripts/test-web asks for it only then).
HS_WEB_TEST_PACKAGES="firefox-esr webkit2gtk-driver xvfb xauth"

# The lab's Slurm job array tested for real (scripts/test-slurm, from .ci/run): a one-node
# Slurm and its authentication.
HS_SLURM_PACKAGES="slurm-wlm munge"

# hs_ensure_packages LIST...: as root installs what is missing of the given lists;
# otherwise prints the install line and stops.
hs_ensure_packages() {
  if [ $# -eq 0 ]; then
    echo "hs_ensure_packages: name the package lists to install" >&2
    exit 2
  fi
  local missing=()
  local p
  for p in "$@"; do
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
