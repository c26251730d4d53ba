#!/usr/bin/env bash
# The main job on built tools (scripts/main.sh runs it after the build):
#   scripts/main-job.sh BIN PACKAGE FOLDER [DOCUMENT]
# makes a Windows 10 machine in FOLDER/machine, attaches the stand-in printer
# on USB001, puts the printer package PACKAGE into it as C:\KVT30 Package and
# installs from it through setup.exe, prints DOCUMENT (or the test page) and
# writes the pages the printer received into FOLDER/pages. The printer stays
# attached when the job has succeeded, for the commands a person runs next
# (its process id in FOLDER/usb-printer.pid; kill it to take the printer
# away); a main job on the same FOLDER takes an earlier one's away first.
set -euo pipefail
[ $# -ge 3 ] && [ $# -le 4 ] || { echo "usage: scripts/main-job.sh BIN PACKAGE FOLDER [DOCUMENT]" >&2; exit 2; }
bin=$(realpath "$1") package=$(realpath "$2") folder=$(realpath "$3") document=${4:-test}

export KORLA_MACHINE="$folder/machine"
pages="$folder/pages"
printer="KORLA QX-T7730N Series"
pid_file="$folder/usb-printer.pid"

# The printer an earlier main job left attached to this machine goes first.
if [ -f "$pid_file" ]; then
  earlier=$(cat "$pid_file")
  if [[ "$earlier" =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$earlier/cmdline" 2>/dev/null | grep -q 'korla-virtual-usb-printer '; then
    kill "$earlier" 2>/dev/null || true
    tail --pid="$earlier" -f /dev/null
  fi
  rm -f "$pid_file"
fi
rm -rf "$KORLA_MACHINE" "$pages"
mkdir -p "$pages"

"$bin/korla-machine" create
# The package in the machine as on its disc: C:\KVT30 Package.
cp -r "$package" "$KORLA_MACHINE/drives/c/KVT30 Package"

# The stand-in printer on USB001; it says when it is plugged in. It is taken
# away again when the job fails, and stays attached when it succeeds.
ready="$pages/printer.ready"
mkfifo "$ready"
"$bin/korla-virtual-usb-printer" --usb-id 'USB\VID_ABCD&PID_0001\5&1' --printer-id 'USBPRINT\KORLAQX-T7730N\7&1&0&USB001' \
  --port 1 --name "$printer" --ready-fd 3 3>"$ready" >"$folder/usb-printer.log" 2>&1 </dev/null &
printer_pid=$!
trap 'kill "$printer_pid" 2>/dev/null || true' EXIT
if [ -z "$(head -c1 "$ready")" ]; then
  cat "$folder/usb-printer.log" >&2
  echo "main-job.sh: the stand-in USB printer could not be attached" >&2
  exit 1
fi
rm -f "$ready"

"$bin/korla-setup-install" 'C:\KVT30 Package' "$pages/setup"

"$bin/korla-print" --printer "$printer" "$document"
job=
for _ in $(seq 600); do
  job=$(ls "$KORLA_MACHINE"/run/usb/*.jobs/job1.prn 2>/dev/null || true)
  [ -n "$job" ] && break
  sleep 0.1
done
[ -n "$job" ] || { echo "main-job.sh: the printer received no job" >&2; exit 1; }
"$bin/korla-stream-reader" --png "$pages" "$job"
"$bin/korla-machine" printers
echo "pages the printer would print: $(ls "$pages"/*.png)"
echo "$printer_pid" >"$pid_file"
trap - EXIT
echo "the stand-in printer stays attached on USB001 (process $printer_pid): kill \"\$(cat $pid_file)\" takes it away"
