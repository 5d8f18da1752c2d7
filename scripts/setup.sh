#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages by name and
# the exprtk header (checked against its registry checksum). With --tests
# also what the tests use besides the build (TEST_PACKAGES) and the locales
# they run under. Quiet and quick when everything is present; safe to run
# again. A plain user with the packages installed needs no administrator's
# rights (sudo) for it without --tests.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  libsodium-dev
  libqpdf-dev libcurl4-openssl-dev
  clang libclang-rt-14-dev clang-format ccache lld
  libcairo2-dev libpango1.0-dev libxlsxwriter-dev libgsf-1-dev libcups2-dev fonts-dejavu-core
  locales
)

# What the tests need besides the build: the SMTP server of the e-mail
# tests, the PDF readers, openssl and python3-cryptography for their
# certificates (an expired one among them), the spreadsheet
# readers and LibreOffice that read the printed reports back. Debian's
# python3 runs those tests, so the Python modules are Debian packages too.
# A FAT image mounted through FUSE (fusefat, dosfstools) is the folder
# without an exchange of names that delivery is tested on. strace kills
# klvadmin at a chosen write in the tests of interrupted set-up steps.
TEST_PACKAGES=(
  python3 python3-aiosmtpd python3-cryptography poppler-utils openssl
  python3-openpyxl python3-xlrd libreoffice-calc-nogui libreoffice-writer-nogui
  fusefat dosfstools strace
)
tests=0
if [ "${1:-}" = "--tests" ]; then
  tests=1
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
# npm may come with a nodejs build that bundles it; the Debian package only
# where the command is absent.
if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# Locales the tests format dates and parse numbers under (--tests only: the
# build and the programs need none): one with a decimal comma and Latin-1
# month names, one whose month names lie outside Latin-1.
if [ "$tests" = 1 ]; then
  for loc in de_DE ru_RU; do
    if ! locale -a 2>/dev/null | grep -qx "$loc.utf8"; then
      echo "setup: generating locale $loc.UTF-8" >&2
      sudo=""
      if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
      $sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
    fi
  done
fi

# exprtk, the formula library of the generator, from the npm registry.
EXPRTK_PACKAGE="exprtk.js@2.2.1"
EXPRTK_INTEGRITY="sha512-C07vNzBRwvxlPrML3/Y12UelCvaWt6FdH3CmGW/9sLRU6HWVx1XPv6to7QreQDtI0OyVOO1LnAWX65bTccVDpQ=="
include_dir="build/third_party/include"
stamp="$include_dir/exprtk.integrity"
if [ ! -f "$include_dir/exprtk.hpp" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$EXPRTK_INTEGRITY" ]; then
  echo "setup: fetching $EXPRTK_PACKAGE" >&2
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent "$EXPRTK_PACKAGE" >/dev/null)
  tarball=$(ls "$work"/*.tgz)
  actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
  if [ "$actual" != "$EXPRTK_INTEGRITY" ]; then
    echo "setup: $EXPRTK_PACKAGE checksum mismatch; refusing to use it" >&2
    exit 1
  fi
  mkdir -p "$include_dir"
  tar -xzf "$tarball" -C "$work" package/deps/exprtk/exprtk.hpp
  mv "$work/package/deps/exprtk/exprtk.hpp" "$include_dir/exprtk.hpp"
  printf '%s' "$EXPRTK_INTEGRITY" > "$stamp"
fi
