#!/usr/bin/env bash
# lintian on the package: no error and no hardening tag (of any level). Its other warnings and
# notes are printed for the record.
set -euo pipefail
: "${PACKAGE_DIR:?}"
deb=$(ls "$PACKAGE_DIR"/control-grua_*.deb)
# lintian warns when run as root; it reads the package only.
report=$(lintian --info --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "$report"
if grep -q '^E: ' <<<"$report"; then
    echo "FAIL: lintian reports errors" >&2
    exit 1
fi
if grep -q '^[EWIP]: [^ ]*: hardening-' <<<"$report"; then
    echo "FAIL: the programs lack hardening Debian expects: $(grep '^[EWIP]: [^ ]*: hardening-' <<<"$report")" >&2
    exit 1
fi
echo "PASS"
