#!/usr/bin/env bash
# On a machine where every package is installed (as after scripts/test.sh
# installed them), install-deps.sh must go to no network: an apt-get or sudo
# it called would fail this test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s was called" >&2\nexit 1\n' "$tool" >"$fake/$tool"
  chmod +x "$fake/$tool"
done
PATH="$fake:$PATH" "$here/install-deps.sh"
