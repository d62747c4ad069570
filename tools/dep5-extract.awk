# Prints the paragraphs of a machine-readable Debian copyright file whose Files field names a path matching
# include (and none matching exclude), then the stand-alone licence paragraphs they refer to.
BEGIN { RS = ""; FS = "\n" }
function field(p, name,    i, out, on) {
  out = ""; on = 0
  n = split(p, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (lines[i] ~ "^" name ":") { out = substr(lines[i], length(name) + 2); on = 1; continue }
    if (on && lines[i] ~ /^[ \t]/) { out = out " " lines[i]; continue }
    on = 0
  }
  gsub(/^[ \t]+|[ \t]+$/, "", out)
  return out
}
{
  files = field($0, "Files"); licence = field($0, "License")
  if (files == "") {
    if (licence != "") { name = licence; sub(/ .*/, "", name); standalone[name] = $0; order[++count] = name }
    next
  }
  keep = 0
  m = split(files, paths, /[ \t]+/)
  for (i = 1; i <= m; i++) if (paths[i] ~ include && (exclude == "" || paths[i] !~ exclude)) keep = 1
  if (!keep) next
  print $0 "\n"
  first = licence; sub(/\n.*/, "", first)
  k = split(first, names, /[ \t]+(and|or)[ \t]+|[ \t,]+/)
  for (i = 1; i <= k; i++) wanted[names[i]] = 1
}
END { for (i = 1; i <= count; i++) if (order[i] in wanted && !(order[i] in printed)) { print standalone[order[i]] "\n"; printed[order[i]] = 1 } }
