#!/bin/bash
# Rebuilds base/fmath_coeffs.h from scripts/fmath/gen_coeffs.cpp (needs
# libmpfr-dev, installed by scripts/setup.sh). The header is kept in the
# repository; run this only to change a kernel's degree or interval.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O2 -o "$tmp/gen_coeffs" scripts/fmath/gen_coeffs.cpp -lmpfr -lgmp
"$tmp/gen_coeffs" > "$tmp/fmath_coeffs.h"
mv "$tmp/fmath_coeffs.h" base/fmath_coeffs.h
echo "wrote base/fmath_coeffs.h"
