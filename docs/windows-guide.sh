#!/bin/sh
# windows-guide.sh GUIDE.md OUT.html [CMARK]: the clerk's guide for Windows, a
# page that opens on a double click. The guide is one text for both systems:
# lines between "<!-- Linux: -->" and "<!-- /Linux -->" are Linux's alone and
# left out here; lines between "<!-- Windows:" and "-->" are Windows's alone,
# hidden in the Markdown (an HTML comment) and shown here. The Markdown
# becomes HTML with cmark-gfm (GitHub's CommonMark, for the tables), in a
# page of its own with the styles it needs. The docs' build runs it for the
# Windows package.
set -eu
guide="$1" out="$2" cmark="${3:-cmark-gfm}"
{
  cat <<'HEAD'
<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>Tuvo 使用说明（发票文件转换工具）</title>
<style>
body { font-family: "Microsoft YaHei", "SimSun", sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; line-height: 1.6; color: #222; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; vertical-align: top; }
th { background: #eef2f6; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f4f4f4; }
pre { padding: 0.6em; overflow-x: auto; }
img { max-width: 100%; border: 1px solid #ccc; }
</style>
</head>
<body>
HEAD
  awk '
    /^[ \t]*<!-- Linux: -->[ \t]*$/ { linux = 1; next }
    linux && /^[ \t]*<!-- \/Linux -->[ \t]*$/ { linux = 0; next }
    linux { next }
    /^[ \t]*<!-- Windows:[ \t]*$/ { windows = 1; next }
    windows && /^[ \t]*-->[ \t]*$/ { windows = 0; next }
    { print }
    END { if (linux || windows) { print "windows-guide.sh: a Linux or Windows part is not closed" > "/dev/stderr"; exit 1 } }
  ' "$guide" | "$cmark" --extension table --to html |
    # A line break of the Markdown between two Chinese characters joins them:
    # browsers would show it as a space (code blocks are left as they are).
    perl -CSD -0777 -pe '
      my $cjk = qr/[\p{Han}\p{InCJKSymbolsAndPunctuation}\p{InHalfwidthAndFullwidthForms}\x{201C}\x{201D}]/;
      s{(<pre.*?</pre>)|($cjk)\n(?=$cjk)}{defined $1 ? $1 : $2}gse'
  printf '</body>\n</html>\n'
} > "$out.tmp"
mv "$out.tmp" "$out"
