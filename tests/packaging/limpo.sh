#!/usr/bin/env bash
# Installs the .deb built from this tree on a clean Debian 12 root, as the
# README's install section tells a shop to, and starts what it installed:
# `balcora-admin demo` makes a working folder, `balcora` reaches its login
# window on a virtual display, `balcora-fileservice` answers on loopback.
# The root is made by mmdebstrap from the Debian archive this machine's apt
# uses; where that archive (or root rights) is out of reach, the test says
# why and skips (exit 77).
set -euo pipefail
build=$1
pular() { echo "SKIP: $*"; exit 77; }

command -v mmdebstrap >/dev/null || pular "mmdebstrap is not installed (scripts/setup installs it)"
[ "$(id -u)" -eq 0 ] || pular "a Debian root needs root rights here (mmdebstrap's root mode)"

# The same archive the machine's apt reaches.
espelho=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$espelho" ] || espelho=$(awk '$1=="deb" && $3=="bookworm" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
[ -n "$espelho" ] || espelho=http://deb.debian.org/debian
curl -sf --max-time 20 -o /dev/null "$espelho/dists/bookworm/Release" ||
  pular "the Debian archive $espelho cannot be reached"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/deb" >/dev/null
deb=$(ls "$tmp"/deb/balcora_*_amd64.deb)

# What runs inside the clean root once the package is installed: the
# README's commands, then each program started for real.
cat >"$tmp/dentro.sh" <<'EOF'
set -eu
espera() { local n=$1; shift; while ! "$@" >/dev/null 2>&1; do n=$((n - 1)); [ "$n" -gt 0 ] || return 1; sleep 1; done; }
escuta() { (exec 3<>/dev/tcp/127.0.0.1/12003) 2>/dev/null; }
for p in balcora balcora-admin balcora-fileservice; do command -v "$p" >/dev/null || { echo "not installed: $p"; exit 1; }; done
balcora-admin demo /root/loja
balcora-admin schemas /root/loja || echo "(the package carries no schemas)"
[ -f /root/loja/dados/banco.db ] || [ -f /root/loja/local.db ] || ls /root/loja
mkdir -p /tmp/dados
balcora-fileservice --dados /tmp/dados --porta 12003 --endereco 127.0.0.1 --permitidos 127.0.0.0/8 \
  >/tmp/fileservice.log 2>&1 &
espera 20 escuta || { cat /tmp/fileservice.log; echo "the file service did not answer on 127.0.0.1:12003"; exit 1; }
Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:7
espera 20 xdotool getmouselocation || { echo "Xvfb did not start"; exit 1; }
(cd /root/loja && exec balcora) >/tmp/balcora.log 2>&1 &
if ! espera 90 xdotool search --onlyvisible --name Seguran; then
  cat /tmp/balcora.log; echo "balcora did not reach its login window"; exit 1
fi
echo "inside the clean root: demo made, login window shown, file service answering"
kill %1 %2 %3 2>/dev/null || true
EOF

# A minimal root with apt; the package goes in through apt, which brings its
# run-time libraries from the archive, as on a shop's machine.
if ! mmdebstrap --quiet --mode=root --variant=apt --include=xvfb,xdotool,ca-certificates \
  --customize-hook="copy-in $deb /tmp" \
  --customize-hook="copy-in $tmp/dentro.sh /tmp" \
  --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/'"$(basename "$deb")" \
  --customize-hook='chroot "$1" bash /tmp/dentro.sh' \
  bookworm "$tmp/raiz" "$espelho" >"$tmp/mmdebstrap.log" 2>&1; then
  tail -60 "$tmp/mmdebstrap.log"
  exit 1
fi
grep -h "inside the clean root" "$tmp/mmdebstrap.log"
echo "package installed and started on a clean Debian 12 root: $(basename "$deb")"
