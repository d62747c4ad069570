# Prints the paragraphs of a machine-readable Debian copyright file whose Files field names a path matching
# include (and none matching exclude), then the stand-alone licence paragraphs they refer to. Of the Files field
# only the matching paths are kept, and public-domain paragraphs are left out: they ask for no notice.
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
# The paragraph without its Files field.
function without_files(p,    i, out, on) {
  out = ""; on = 0
  n = split(p, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (lines[i] ~ /^Files:/) { on = 1; continue }
    if (on && lines[i] ~ /^[ \t]/) continue
    on = 0
    out = out lines[i] "\n"
  }
  return out
}
{
  files = field($0, "Files"); licence = field($0, "License")
  if (files == "") {
    if (licence != "") { name = licence; sub(/ .*/, "", name); standalone[name] = $0; order[++count] = name }
    next
  }
  first = licence; sub(/\n.*/, "", first); sub(/ .*/, "", first)
  if (first == "public-domain") next
  kept = ""
  m = split(files, paths, /[ \t]+/)
  for (i = 1; i <= m; i++)
    if (paths[i] ~ include && (exclude == "" || paths[i] !~ exclude)) kept = kept (kept == "" ? "" : "\n       ") paths[i]
  if (kept == "") next
  print "Files: " kept "\n" without_files($0)
  first = licence; sub(/\n.*/, "", first)
  k = split(first, names, /[ \t]+(and|or)[ \t]+|[ \t,]+/)
  for (i = 1; i <= k; i++) wanted[names[i]] = 1
}
END { for (i = 1; i <= count; i++) if (order[i] in wanted && !(order[i] in printed)) { print standalone[order[i]] "\n"; printed[order[i]] = 1 } }
