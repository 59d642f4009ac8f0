# Sourced by bench/common.sh for the benchmark scripts; needs `work` (a scratch folder) and `runs`.
#
# Wall times are read from bash's microsecond clock around each run, less what starting the
# measuring tools costs (timed on `true`): /usr/bin/time gives them in hundredths of a second
# only, too coarse for runs of a fifth of a second and for ratios between two of them. Peak RSS
# and CPU time (user + system) come from /usr/bin/time -v.

# wall_of T0 T1: seconds between two $EPOCHREALTIME readings, less the launch cost, at least 0.
# (EPOCHREALTIME writes the locale's decimal mark.)
export LC_NUMERIC=C
launch_seconds=0
wall_of() {
  awk -v a="$1" -v b="$2" -v c="$launch_seconds" 'BEGIN {w = b - a - c; printf "%.6f", (w > 0 ? w : 0)}'
}

# set_launch_seconds CMD...: the median time of starting and ending CMD... true, 9 times.
set_launch_seconds() {
  local times=() t0 i
  launch_seconds=0
  for ((i = 0; i < 9; i++)); do
    t0="$EPOCHREALTIME"
    "$@" /usr/bin/time -v -o "$work/time.txt" true >/dev/null
    times+=("$(wall_of "$t0" "$EPOCHREALTIME")")
  done
  launch_seconds="$(printf '%s\n' "${times[@]}" | sort -g | sed -n 5p)"
}

# measure NAME CMD...: runs CMD `runs` times (each with an empty "$work/out") and keeps the best
# wall time with the peak RSS and the CPU time of that run in seconds[NAME], rss[NAME] (KB) and
# cpu[NAME]. CPU time is the steadier figure on a busy machine. CMD's standard output goes to
# the file named by measure_output (the last run's), else nowhere.
declare -A seconds rss cpu
measure() {
  local name="$1"; shift
  local best="" best_rss="" best_cpu=""
  set_launch_seconds
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/out"; mkdir -p "$work/out"
    local t0="$EPOCHREALTIME"
    /usr/bin/time -v -o "$work/time.txt" "$@" >"${measure_output:-/dev/null}"
    local wall kb used
    wall="$(wall_of "$t0" "$EPOCHREALTIME")"
    kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
    used="$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {print s}' "$work/time.txt")"
    if [[ -z "$best" ]] || awk "BEGIN {exit !($wall < $best)}"; then
      best="$wall"; best_rss="$kb"; best_cpu="$used"
    fi
  done
  seconds[$name]="$best"; rss[$name]="$best_rss"; cpu[$name]="$best_cpu"
  printf '%-16s %8.3f s %8.2f s cpu %10d KB\n' "$name" "$best" "$best_cpu" "$best_rss"
}

# measure_jobs NAME CMD...: runs CMD with -j 1 and -j 2 alternately, `pairs` pairs (default
# `runs`), each run in a
# session of its own at the highest scheduling priority when allowed (on a shared machine the
# other processes then rarely take the second core from -j 2). Sets seconds/cpu/rss[NAME-j1]
# and [NAME-j2] to the median wall time, the median CPU time and the largest peak, and
# pair_ratio[NAME] to the median of the pairs' -j 2 / -j 1 wall-time ratios, "lo..hi" in
# pair_spread[NAME]. One pair's ratio compares runs made a moment apart, so it is steadier than
# the ratio of two best times taken minutes apart.
declare -A pair_ratio pair_spread
measure_jobs() {
  local name="$1"; shift
  local runner=(bash -c 'exec "$@"' _)
  if [[ -w /proc/self/autogroup ]] && command -v setsid >/dev/null &&
     setsid -w bash -c 'echo -20 > /proc/self/autogroup' 2>/dev/null; then
    runner=(setsid -w bash -c 'echo -20 > /proc/self/autogroup 2>/dev/null; exec nice -n -20 "$@"' _)
  fi
  local walls1=() walls2=() cpus1=() cpus2=() ratios=() rss1=0 rss2=0
  local count="${pairs:-$runs}"
  set_launch_seconds "${runner[@]}"
  for ((r = 0; r < count; r++)); do
    local wall1=""
    for jobs in 1 2; do
      rm -rf "$work/out"; mkdir -p "$work/out"
      local t0="$EPOCHREALTIME"
      "${runner[@]}" /usr/bin/time -v -o "$work/time.txt" "$@" -j "$jobs" >/dev/null
      local wall kb used
      wall="$(wall_of "$t0" "$EPOCHREALTIME")"
      kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
      used="$(awk -F': ' '/(User|System) time \(seconds\)/ {s += $2} END {print s}' "$work/time.txt")"
      if [[ "$jobs" == 1 ]]; then
        walls1+=("$wall"); cpus1+=("$used"); ((kb > rss1)) && rss1="$kb"; wall1="$wall"
      else
        walls2+=("$wall"); cpus2+=("$used"); ((kb > rss2)) && rss2="$kb"
        ratios+=("$(awk -v a="$wall" -v b="$wall1" 'BEGIN {printf "%.4f", (b > 0 ? a / b : 0)}')")
      fi
    done
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
  seconds[$name-j1]="$(median "${walls1[@]}")"; cpu[$name-j1]="$(median "${cpus1[@]}")"
  seconds[$name-j2]="$(median "${walls2[@]}")"; cpu[$name-j2]="$(median "${cpus2[@]}")"
  rss[$name-j1]="$rss1"; rss[$name-j2]="$rss2"
  pair_ratio[$name]="$(median "${ratios[@]}")"
  pair_spread[$name]="$(printf '%s\n' "${ratios[@]}" | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f..%.2f", lo, hi}')"
  for jobs in 1 2; do
    printf '%-16s %8.3f s %8.2f s cpu %10d KB (median of %d)\n' "$name-j$jobs" \
           "${seconds[$name-j$jobs]}" "${cpu[$name-j$jobs]}" "${rss[$name-j$jobs]}" "$count"
  done
}

# report_pair BASE BASE_LABEL OTHER OTHER_LABEL TIME_GOAL MEMORY_GOAL: the best times and peaks of
# two measured commands side by side, then OTHER's ratios to BASE against their goals.
report_pair() {
  printf '%-28s %8.3f s %10d KiB\n' "$2" "${seconds[$1]}" "${rss[$1]}"
  printf '%-28s %8.3f s %10d KiB\n' "$4" "${seconds[$3]}" "${rss[$3]}"
  awk -v a="${seconds[$3]}" -v b="${seconds[$1]}" -v c="${rss[$3]}" -v d="${rss[$1]}" \
    -v tg="$5" -v mg="$6" \
    'BEGIN{printf "ratios: time %.2fx (goal <= %s), peak memory %.2fx (goal <= %s)\n", a/b, tg, c/d, mg}'
}
