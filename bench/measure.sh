# Sourced by the end-to-end benchmark scripts; needs `work` (a scratch folder) and `runs`.
#
# measure NAME CMD...: runs CMD `runs` times (each with an empty "$work/out") and keeps the best
# wall time with the peak RSS and the CPU time (user + system) of that run, from /usr/bin/time -v,
# in seconds[NAME], rss[NAME] (KB) and cpu[NAME]. CPU time is the steadier figure on a busy
# machine.
declare -A seconds rss cpu
measure() {
  local name="$1"; shift
  local best="" best_rss="" best_cpu=""
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null
    local wall kb used
    wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt" |
            awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')"
    kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
    used="$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {print s}' "$work/time.txt")"
    if [[ -z "$best" ]] || awk "BEGIN {exit !($wall < $best)}"; then
      best="$wall"; best_rss="$kb"; best_cpu="$used"
    fi
  done
  seconds[$name]="$best"; rss[$name]="$best_rss"; cpu[$name]="$best_cpu"
  printf '%-16s %8.2f s %8.2f s cpu %10d KB\n' "$name" "$best" "$best_cpu" "$best_rss"
}
