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
# Each document is measured in three settings: on the whole machine, on two
# processors of a quiet machine, and on the same two processors while other
# work keeps every processor of the machine busy (a busy loop a processor, as
# ../shared/tools/suite-under-load.sh makes them). Prints, for each document
# and setting, the seconds of both sides and their processor seconds (user and
# system, all threads and processes), the ratios of both, and korla-print's
# peak resident memory in page buffers (a Letter page at 600 dpi, a byte a
# pixel) and its page faults (fresh memory the system hands out and clears):
# those of a job of the document's first page alone (start-up and one page),
# and those the further pages add, a page on average.
# Each side runs ROUNDS times a setting, alternating, and keeps its best time
# (and the processor time of that run).
#   bench/print-bench.sh [BUILD_DIR] [PAGES] [ROUNDS] [TWO]   (build/release, 24, 2, the first two processors)
# PAGES is the synthetic document's; TWO the two processors, as taskset takes
# them (2,3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build/release}")
pages=${2:-24}
rounds=${3:-2}
bin="$build/bin"
for tool in gs pbmtojbg apt-get dpkg-deb taskset "$bin/korla-print" "$bin/korla-machine"; do
  command -v "$tool" >/dev/null || { echo "print-bench: $tool is missing" >&2; exit 1; }
done

# The processors this script may use, one a line, from a list such as 0-3,6.
allowed() {
  local range
  for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr , ' '); do
    seq "${range%-*}" "${range#*-}"
  done
}
two=${4:-$(allowed | head -2 | paste -sd,)}
[ "$(tr , '\n' <<<"$two" | grep -c .)" -eq 2 ] || { echo "print-bench: two processors are needed, not \"$two\"" >&2; exit 1; }

work=$(mktemp -d /tmp/print-bench-XXXXXX)
hogs=()
stopHogs() {
  [ ${#hogs[@]} -eq 0 ] || kill "${hogs[@]}" 2>/dev/null || true
  [ ${#hogs[@]} -eq 0 ] || wait "${hogs[@]}" 2>/dev/null || true
  hogs=()
}
trap 'stopHogs; rm -rf "$work"' EXIT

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

# Runs a command, its elapsed and processor seconds (all its processes)
# written to the file $1 as "elapsed processor".
timed() {
  local out=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$out.time" "$@"
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$out.time" >"$out"
}

# The pipeline: Ghostscript's 1-bit pages, each compressed by pbmtojbg.
pipeline() {
  local pdf=$1 page
  rm -f "$work"/page-*.pbm "$work"/page-*.jbg
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pbmraw -r600 -sOutputFile="$work/page-%03d.pbm" "$pdf"
  for page in "$work"/page-*.pbm; do pbmtojbg -q -s 128 -o 3 -p 92 -m 0 "$page" "${page%.pbm}.jbg"; done
}
export -f pipeline
export work

pageBufferKiB=$(( 5100 * 6600 / 1024 ))
echo "Letter pages at 600 dpi, best of $rounds rounds; one page buffer $(( pageBufferKiB / 1024 )) MiB; processors $(nproc)" \
  "(two: $two); load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
echo "s: elapsed seconds, cpu: processor seconds (user and system); ratios korla-print to the pipeline"
printf "%-20s %5s %-9s %6s %6s %6s %6s %6s %6s %6s %5s %7s %8s %5s\n" document pages setting "pipe s" "cpu" "korla s" "cpu" \
  ratio "cpu" "load" "bufs" "MiB" "1st flt" "flt/p"
# Measures one document in one setting: "whole", "two" or "two loaded".
measure() {
  local pdf=$1 setting=$2 pin=() round pipelineBest="" pipelineCpu korla korlaBest="" korlaCpu peakKiB faults printed made firstFaults
  [ "$setting" = whole ] || pin=(taskset -c "$two")
  if [ "$setting" = "two loaded" ]; then
    for _ in $(seq "$(nproc)"); do (while :; do :; done) & hogs+=($!); done
  fi
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dFirstPage=1 -dLastPage=1 -sOutputFile="$work/first.pdf" "$pdf" 2>/dev/null
  /usr/bin/time -f "%R" -o "$work/first-faults" "${pin[@]}" "${korlaPrint[@]}" "$work/first.pdf" >/dev/null
  firstFaults=$(cat "$work/first-faults")
  for round in $(seq "$rounds"); do
    timed "$work/pipeline" "${pin[@]}" bash -c 'pipeline "$0"' "$pdf"
    read -r elapsed cpu <"$work/pipeline"
    if [ -z "$pipelineBest" ] || awk -v a="$elapsed" -v b="$pipelineBest" 'BEGIN { exit !(a < b) }'; then
      pipelineBest=$elapsed pipelineCpu=$cpu
    fi
    made=$(ls "$work"/page-*.jbg | wc -l)
    rm -f "$work"/page-*.pbm

    /usr/bin/time -f "%e %U %S %M %R" -o "$work/korla" "${pin[@]}" "${korlaPrint[@]}" "$pdf" >"$work/progress"
    read -r elapsed user system peakKiB faults <"$work/korla"
    if [ -z "$korlaBest" ] || awk -v a="$elapsed" -v b="$korlaBest" 'BEGIN { exit !(a < b) }'; then
      korlaBest=$elapsed korlaCpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
    fi
    printed=$(grep -c "printed$" "$work/progress" || true)
    [ "$printed" -eq "$made" ] || { echo "print-bench: $(basename "$pdf"): korla-print printed $printed pages, the pipeline made $made" >&2; exit 1; }
  done
  local load
  load=$(cut -d' ' -f1 /proc/loadavg)
  stopHogs
  awk -v name="$(basename "$pdf" .pdf)" -v n="$printed" -v setting="$setting" -v p="$pipelineBest" -v pc="$pipelineCpu" \
    -v k="$korlaBest" -v kc="$korlaCpu" -v load="$load" -v peak="$peakKiB" -v faults="$faults" -v first="$firstFaults" \
    -v buf="$pageBufferKiB" 'BEGIN {
    printf "%-20s %5d %-9s %6.2f %6.2f %7.2f %6.2f %5.2fx %5.2fx %6.1f %5.2f %7.0f %8d %5.0f\n", name, n, setting, p, pc, k, kc,
      k / p, kc / pc, load, peak / buf, peak / 1024, first, (n > 1 ? (faults - first) / (n - 1) : 0)
  }'
}

for pdf in "$documents"/tex-libtasn1.pdf "$documents"/passivetex-bzip2.pdf "$documents"/office-crc.pdf "$documents"/synthetic-text.pdf; do
  for setting in whole two "two loaded"; do measure "$pdf" "$setting"; done
done
