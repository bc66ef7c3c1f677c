#!/usr/bin/env bash
# Builds the .deb from this build tree into a scratch folder and checks what
# an installation gets: the three programs, the desktop entry and its icon,
# the file service's unit, and the run-time dependencies the linker cannot
# see (the Qt database drivers, xmlsec1's OpenSSL back end).
set -euo pipefail
build=$1
saida=$(mktemp -d)
trap 'rm -rf "$saida"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$saida" >/dev/null
deb=$(ls "$saida"/balcora_*_amd64.deb)
conteudo=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/balcora ./usr/bin/balcora-admin ./usr/bin/balcora-fileservice \
         ./usr/share/applications/balcora.desktop \
         ./usr/share/icons/hicolor/scalable/apps/balcora.svg \
         ./usr/lib/systemd/system/balcora-fileservice.service; do
  grep -qx -- "$f" <<<"$conteudo" || { echo "missing in the package: $f"; exit 1; }
done
depende=$(dpkg-deb -f "$deb" Depends)
for d in libqt6sql6-sqlite libqt6sql6-psql libxmlsec1-openssl libqt6widgets6; do
  grep -q -- "$d" <<<"$depende" || { echo "missing dependency: $d ($depende)"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/balcora.desktop >"$saida/balcora.desktop"
  desktop-file-validate "$saida/balcora.desktop"
fi
echo "package ok: $(basename "$deb")"
