#!/usr/bin/env bash
# print-bench: the whole print path against the pipeline a Linux user would
# pick instead, side by side in one run, on real documents: PDF manuals that
# Debian's documentation packages ship (fetched in the bench's own step, see
# below) and a synthetic PDF of text lines (made here by Ghostscript's
# pdfwrite from a PostScript program). Each document is
#   - printed by korla-print in the 600 mode to a file of a fresh machine, and
#   - rasterised by Ghostscript at 600 dpi (pbmraw), each page compressed by
#     JBIG-KIT's pbmtojbg with the printer's options (sequential, 128-line
#     stripes, the stream's order and option bytes, no template moves).
# Prints, for each, the seconds of both, their ratio, korla-print's peak
# resident memory in page buffers (a Letter page at 600 dpi, a byte a pixel)
# and its page faults (fresh memory the system hands out and clears): those of
# a job of the document's first page alone (start-up and one page), and those
# the further pages add, a page on average.
# Each side runs ROUNDS times, alternating, and keeps its best time.
#   bench/print-bench.sh [BUILD_DIR] [PAGES] [ROUNDS]   (build/release, 24, 2)
# PAGES is the synthetic document's. For a machine of two processors:
#   taskset -c 0,1 bench/print-bench.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/release}")
pages=${2:-24}
rounds=${3:-2}
bin="$build/bin"
for tool in gs pbmtojbg apt-get dpkg-deb "$bin/korla-print" "$bin/korla-machine"; do
  command -v "$tool" >/dev/null || { echo "print-bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/print-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The manuals, from their packages (kept in the build folder for the next run):
# one typeset with TeX, one with PassiveTeX, one made with an office suite.
documents="$build/bench-documents"
manuals=(
  "libtasn1-doc usr/share/doc/libtasn1-doc/libtasn1.pdf tex-libtasn1.pdf"
  "bzip2-doc usr/share/doc/bzip2/manual.pdf.gz passivetex-bzip2.pdf"
  "zlib1g-dev usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz office-crc.pdf"
)
mkdir -p "$documents"
for manual in "${manuals[@]}"; do
  read -r package path name <<<"$manual"
  [ -s "$documents/$name" ] && continue
  (cd "$work" && apt-get download -q "$package" >/dev/null) || { echo "print-bench: cannot fetch $package (apt-get update first?)" >&2; exit 1; }
  dpkg-deb -x "$work"/"${package}"_*.deb "$work/unpacked"
  case "$path" in
    *.gz) gzip -dc "$work/unpacked/$path" >"$documents/$name" ;;
    *) cp "$work/unpacked/$path" "$documents/$name" ;;
  esac
  rm -rf "$work/unpacked" "$work"/*.deb
done

# Lines of 11-point text, 14 points apart, on every page.
cat >"$work/text.ps" <<PS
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
PS
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=letter -sOutputFile="$documents/synthetic-text.pdf" "$work/text.ps"

export KORLA_MACHINE="$work/machine"
printer="KORLA QX-T7730N Series 0000"
"$bin/korla-machine" create >/dev/null
# The port is never used: the job goes to a file of the machine.
"$bin/korla-machine" install-printer "$printer" --host 127.0.0.1 --port 9 >/dev/null

# korla-print in the 600 mode on Letter paper, to a file of the machine.
korlaPrint=("$bin/korla-print" --printer "$printer" --quality 600 --paper letter --output 'C:\bench.prn')

now() { echo "$EPOCHREALTIME"; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

pageBufferKiB=$(( 5100 * 6600 / 1024 ))
echo "Letter pages at 600 dpi, best of $rounds rounds; one page buffer $(( pageBufferKiB / 1024 )) MiB;" \
  "processors $(nproc); load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-22s %5s %10s %10s %7s %9s %6s %12s %12s\n" document pages "pipeline s" "korla s" ratio "peak MiB" bufs \
  "first faults" "faults/page"
for pdf in "$documents"/tex-libtasn1.pdf "$documents"/passivetex-bzip2.pdf "$documents"/office-crc.pdf "$documents"/synthetic-text.pdf; do
  pipeline="" korla="" peakKiB=0 faults=0 printed=0
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dFirstPage=1 -dLastPage=1 -sOutputFile="$work/first.pdf" "$pdf" 2>/dev/null
  /usr/bin/time -f "%R" -o "$work/first-faults" "${korlaPrint[@]}" "$work/first.pdf" >/dev/null
  firstFaults=$(cat "$work/first-faults")
  for round in $(seq "$rounds"); do
    rm -f "$work"/page-*.pbm "$work"/page-*.jbg
    start=$(now)
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pbmraw -r600 -sOutputFile="$work/page-%03d.pbm" "$pdf"
    for page in "$work"/page-*.pbm; do pbmtojbg -q -s 128 -o 3 -p 92 -m 0 "$page" "${page%.pbm}.jbg"; done
    pipeline=$(best "$pipeline" "$(seconds "$start" "$(now)")")
    made=$(ls "$work"/page-*.jbg | wc -l)
    rm -f "$work"/page-*.pbm

    start=$(now)
    /usr/bin/time -f "%M %R" -o "$work/peak" "${korlaPrint[@]}" "$pdf" >"$work/progress"
    korla=$(best "$korla" "$(seconds "$start" "$(now)")")
    read -r peakKiB faults <"$work/peak"
    printed=$(grep -c "printed$" "$work/progress" || true)
    [ "$printed" -eq "$made" ] || { echo "print-bench: $(basename "$pdf"): korla-print printed $printed pages, the pipeline made $made" >&2; exit 1; }
  done
  awk -v name="$(basename "$pdf" .pdf)" -v n="$printed" -v p="$pipeline" -v k="$korla" -v peak="$peakKiB" -v faults="$faults" \
    -v first="$firstFaults" -v buf="$pageBufferKiB" 'BEGIN {
    printf "%-22s %5d %10.2f %10.2f %6.2fx %9.1f %6.2f %12d %12.0f\n", name, n, p, k, k / p, peak / 1024, peak / buf, first,
      (n > 1 ? (faults - first) / (n - 1) : 0)
  }'
done
