# Merges two runs' tables of tools/bench (markdown, the same columns) into one: the first run's
# figures, its verdict and the second run's ratio and verdict beside them. A verdict that differs
# between the runs is "unstable", never the better of the two; a row that one run lacks failed there.
# Usage: awk -f bench-merge.awk FIRST SECOND
function trim(s) { gsub(/^ +| +$/, "", s); return s }
function split_row(line, cells,    n, i, raw) {
  n = split(line, raw, "|")
  for (i = 2; i < n; i++) cells[i - 1] = trim(raw[i])
  return n - 2
}
function key(cells) { return cells[1] "|" cells[2] "|" cells[3] }
function join(cells, n,    i, s) { s = "|"; for (i = 1; i <= n; i++) s = s " " cells[i] " |"; return s }
function verdict(first, second) {
  if (first == second) return first
  if (first == "failed" || second == "") return "failed in run " (first == "failed" ? 1 : 2)
  if (second == "failed") return "failed in run 2"
  return "unstable (" first ", then " second ")"
}
FNR == 1 { run++ }
!/^\|/ || /^\|---/ { next }
/^\| Figure \|/ { if (run == 1) { columns = split_row($0, header) } ; next }
{
  n = split_row($0, cells)
  k = key(cells)
  if (run == 1) {
    order[++rows] = k; line[k] = $0
    for (i = 1; i <= n; i++) first[k, i] = cells[i]
  } else {
    seen[k] = 1; ratio2[k] = cells[columns - 6]; verdict2[k] = cells[columns - 1]
    if (!(k in line)) { order[++rows] = k; line[k] = $0; only2[k] = 1; for (i = 1; i <= n; i++) first[k, i] = cells[i] }
  }
}
END {
  result = columns - 1
  for (i = 1; i < result; i++) out[i] = header[i]
  out[result] = "Result, both runs"; out[result + 1] = "Second run"; out[result + 2] = header[columns]
  print join(out, columns + 1)
  s = "|"; for (i = 0; i <= columns; i++) s = s "---|"; print s
  for (r = 1; r <= rows; r++) {
    k = order[r]
    for (i = 1; i < result; i++) out[i] = first[k, i]
    if (only2[k]) {
      out[result] = "failed in run 1"; out[result + 1] = ratio2[k] ", " verdict2[k]
    } else if (!(k in seen)) {
      out[result] = verdict(first[k, result], ""); out[result + 1] = "no row"
    } else {
      out[result] = verdict(first[k, result], verdict2[k]); out[result + 1] = ratio2[k] ", " verdict2[k]
    }
    out[result + 2] = first[k, columns]
    print join(out, columns + 1)
  }
}
