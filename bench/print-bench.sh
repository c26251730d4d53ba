#!/usr/bin/env bash
# print-bench: the whole print path against the pipeline a Linux user would
# pick instead, side by side in one run. A multi-page text PDF (Letter, made
# here by Ghostscript's pdfwrite from a PostScript program of text lines) is
#   - printed by korla-print in the 600 mode to a file of a fresh machine, and
#   - rasterised by Ghostscript at 600 dpi (pbmraw), each page compressed by
#     JBIG-KIT's pbmtojbg with the printer's options (sequential, 128-line
#     stripes, the stream's order and option bytes, no template moves).
# Prints pages per second of both, their ratio, korla-print's peak resident
# memory in page buffers (a Letter page at 600 dpi, a byte a pixel) and its
# page faults a page (fresh memory the system hands out and clears).
# Each side runs ROUNDS times, alternating, and keeps its best time.
#   bench/print-bench.sh [BUILD_DIR] [PAGES] [ROUNDS]   (build/release, 24, 2)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/release}")
pages=${2:-24}
rounds=${3:-2}
bin="$build/bin"
for tool in gs pbmtojbg "$bin/korla-print" "$bin/korla-machine"; do
  command -v "$tool" >/dev/null || { echo "print-bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/print-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Lines of 11-point text, 14 points apart, on every page.
cat >"$work/text.ps" <<EOF
%!PS
/Times-Roman findfont 11 scalefont setfont
1 1 $pages {
  /page exch def
  72 720 -14 72 {
    /y exch def
    72 y moveto
    (Page ) show page 8 string cvs show (, line at ) show y 8 string cvs show
    (: the quick brown fox jumps over the lazy dog; pack my box with five dozen jugs.) show
  } for
  showpage
} for
EOF
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -sOutputFile="$work/text.pdf" "$work/text.ps"

export KORLA_MACHINE="$work/machine"
printer="KORLA QX-T7730N Series 0000"
"$bin/korla-machine" create >/dev/null
# The port is never used: the job goes to a file of the machine.
"$bin/korla-machine" install-printer "$printer" --host 127.0.0.1 --port 9 >/dev/null

now() { echo "$EPOCHREALTIME"; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

pipeline="" korla="" peakKiB=0 faults=0
for round in $(seq "$rounds"); do
  rm -f "$work"/page-*.pbm "$work"/page-*.jbg
  start=$(now)
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pbmraw -r600 -sOutputFile="$work/page-%03d.pbm" "$work/text.pdf"
  for page in "$work"/page-*.pbm; do pbmtojbg -q -s 128 -o 3 -p 92 -m 0 "$page" "${page%.pbm}.jbg"; done
  pipeline=$(best "$pipeline" "$(seconds "$start" "$(now)")")
  made=$(ls "$work"/page-*.jbg | wc -l)
  [ "$made" -eq "$pages" ] || { echo "print-bench: the pipeline made $made pages of $pages" >&2; exit 1; }
  rm -f "$work"/page-*.pbm

  start=$(now)
  /usr/bin/time -f "%M %R" -o "$work/peak" "$bin/korla-print" --printer "$printer" --quality 600 --paper letter \
    --output 'C:\bench.prn' "$work/text.pdf" >/dev/null
  korla=$(best "$korla" "$(seconds "$start" "$(now)")")
  read -r peakKiB faults <"$work/peak"
done

pageBufferKiB=$(( 5100 * 6600 / 1024 ))
awk -v n="$pages" -v p="$pipeline" -v k="$korla" -v peak="$peakKiB" -v faults="$faults" -v buf="$pageBufferKiB" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  printf "%d Letter pages of text at 600 dpi, best of the rounds; load average %s\n", n, load
  printf "%-36s %9s %9s\n", "", "seconds", "pages/s"
  printf "%-36s %9.2f %9.2f\n", "Ghostscript + pbmtojbg", p, n / p
  printf "%-36s %9.2f %9.2f\n", "korla-print to a file", k, n / k
  printf "ratio (korla-print time / pipeline time): %.2fx\n", k / p
  printf "korla-print peak memory: %.1f MiB, %.2f page buffers of %.1f MiB\n", peak / 1024, peak / buf, buf / 1024
  printf "korla-print page faults: %.0f a page\n", faults / n
}'
