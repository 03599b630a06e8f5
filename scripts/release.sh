#!/usr/bin/env bash
# Makes a release of Pelkin: builds the install folder (the program and the
# marker that lets updates replace the folder), packs it as a gzip-compressed
# tar, signs it with minisign and writes the release record the update server
# hands out. Publishing is copying the package to where its URL points and
# serving the record at /api/update/check/linux/<arch>/<running version>.
#
#   PELKIN_RELEASE_KEY=~/keys/pelkin.key PELKIN_RELEASE_URL=https://downloads.example/pelkin \
#     scripts/release.sh [--notes TEXT] [--out DIR] [--program BUILT-PROGRAM --version VERSION]
#
# Settings (environment):
#   PELKIN_RELEASE_KEY  path of the minisign secret key; it stays outside the repository
#   PELKIN_RELEASE_URL  where the package will be served from (the record's `url` is URL/<package>)
# Options:
#   --notes TEXT        the release notes (the record's `notes`; none when left out)
#   --out DIR           output folder (default: release/ in the repository)
#   --program PATH      pack this already built program instead of building one;
#   --version VERSION   then the version that program reports (else the version in native/CMakeLists.txt)
# The build uses the update hosts and public key given as PELKIN_UPDATE_HOST_LOCAL,
# PELKIN_UPDATE_HOST_PUBLIC and PELKIN_UPDATE_PUBKEY (cmake settings) when they are set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
notes=""
has_notes=0
out="$root/release"
program=""
version=""
while [ $# -gt 0 ]; do
  case "$1" in
    --notes) notes="$2"; has_notes=1; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    *) echo "release.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
: "${PELKIN_RELEASE_KEY:?set PELKIN_RELEASE_KEY to the path of the minisign secret key}"
: "${PELKIN_RELEASE_URL:?set PELKIN_RELEASE_URL to where the package will be served from}"
[ -f "$PELKIN_RELEASE_KEY" ] || { echo "release.sh: no secret key at $PELKIN_RELEASE_KEY" >&2; exit 1; }

case "$(uname -m)" in
  x86_64) arch=x86_64 ;;
  aarch64 | arm64) arch=aarch64 ;;
  armv7*) arch=armv7 ;;
  i?86) arch=i686 ;;
  riscv64) arch=riscv64 ;;
  *) echo "release.sh: unknown processor architecture $(uname -m)" >&2; exit 1 ;;
esac

if [ -n "$program" ]; then
  [ -n "$version" ] || { echo "release.sh: --program needs --version" >&2; exit 2; }
else
  version="$(sed -n 's/^project(pelkin VERSION \([^ ]*\) .*/\1/p' "$root/native/CMakeLists.txt")"
  settings=(-DCMAKE_BUILD_TYPE=Release -DPELKIN_BUILD_TESTS=OFF)
  for name in PELKIN_UPDATE_HOST_LOCAL PELKIN_UPDATE_HOST_PUBLIC PELKIN_UPDATE_PUBKEY PELKIN_IDENTIFIER; do
    [ -n "${!name:-}" ] && settings+=("-D$name=${!name}")
  done
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
  cmake -S "$root/native" -B "$root/build-release" -G Ninja "${settings[@]}" >/dev/null
  cmake --build "$root/build-release" --target pelkin
  program="$root/build-release/pelkin"
fi
name="pelkin-$version-linux-$arch.tar.gz"
mkdir -p "$out"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
install -m 0755 "$program" "$folder/pelkin"
printf 'Pelkin install folder: updates replace this whole folder.\n' >"$folder/.pelkin-install"
tar -C "$folder" --owner=0 --group=0 --numeric-owner --sort=name -czf "$out/$name" .

# minisign's trusted comment names the file; the program refuses a package whose
# signature names another version's file.
rm -f "$out/$name.minisig"
minisign -S -s "$PELKIN_RELEASE_KEY" -m "$out/$name" -x "$out/$name.minisig"
# The program checks the package in pieces, which only a prehashed signature
# ("ED", minisign's default) allows; a legacy one would be refused.
if [ "$(sed -n 2p "$out/$name.minisig" | base64 -d 2>/dev/null | head -c 2)" != "ED" ]; then
  echo "release.sh: minisign made a legacy signature; sign with a minisign that signs prehashed (Debian 12's does), without -l" >&2
  exit 1
fi

NAME="$name" VERSION="$version" ARCH="$arch" URL="${PELKIN_RELEASE_URL%/}/$name" NOTES="$notes" HAS_NOTES="$has_notes" \
  SIGNATURE="$(base64 -w0 "$out/$name.minisig")" python3 - >"$out/release.json" <<'PY'
import datetime, json, os
record = {"version": os.environ["VERSION"]}
if os.environ["HAS_NOTES"] == "1":
    record["notes"] = os.environ["NOTES"]
record["pub_date"] = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
record["platforms"] = {f"linux-{os.environ['ARCH']}-tar.gz": {"url": os.environ["URL"], "signature": os.environ["SIGNATURE"]}}
print(json.dumps(record, ensure_ascii=False, indent=2))
PY
echo "release $version: $out/$name, $out/release.json"
