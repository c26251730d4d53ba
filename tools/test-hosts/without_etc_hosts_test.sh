#!/usr/bin/env bash
# On a root without /etc/hosts, programs that korla-test-hosts runs in the pc
# still resolve the printers' names. The test hides /etc/hosts in a mount
# namespace of its own: /etc there is a copy of the host's without it.
#   without_etc_hosts_test.sh KORLA_TEST_HOSTS
set -euo pipefail
hosts_tool=$(realpath "$1")
# Exit status 77: the test cannot run here, and CTest shows it skipped.
[ "$(id -u)" = 0 ] || { echo "network and mount namespaces need root" >&2; exit 77; }
if [ "${KORLA_ETC_HIDDEN:-}" != 1 ]; then
  unshare --mount true 2>/dev/null || { echo "mount namespaces cannot be made here" >&2; exit 77; }
  KORLA_ETC_HIDDEN=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
etc=$(mktemp -d)
prefix="korla-$$-nohosts"
trap '"$hosts_tool" down "$prefix" >/dev/null 2>&1 || true; umount /etc 2>/dev/null || true; rm -rf "$etc"' EXIT
cp -a /etc/. "$etc"
rm -f "$etc/hosts"
mount --bind "$etc" /etc
[ ! -e /etc/hosts ] || { echo "/etc/hosts is still there" >&2; exit 1; }

"$hosts_tool" up "$prefix" 2
for n in 1 2; do
  found=$("$hosts_tool" exec "$prefix" pc -- getent hosts "printer$n" 2>&1) || true
  read -r address name rest <<<"$found"
  [ "$address $name" = "192.0.2.$((19 + n)) printer$n" ] || { echo "printer$n in the pc: $found" >&2; exit 1; }
done
"$hosts_tool" down "$prefix"
