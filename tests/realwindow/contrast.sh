# Colours read from a screenshot, and their contrast as the accessibility guidelines compute it
# (relative luminance). Source it; set $screen to the screenshot the functions read.

# stats X Y W H: "R,G,B RATIO" of a region of $screen: its most frequent colour (the background)
# and the highest contrast of any pixel in it against that colour.
stats() {
  convert "$screen" -crop "$3x$4+$1+$2" -depth 8 txt:- |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p' | awk '
    function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
    function lum(r, g, b) { return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) }
    { n[$0]++ }
    END {
      for (c in n) if (n[c] > most) { most = n[c]; bg = c }
      split(bg, b, ","); lb = lum(b[1], b[2], b[3]); best = 1
      for (c in n) {
        split(c, p, ","); l = lum(p[1], p[2], p[3])
        r = l > lb ? (l + 0.05) / (lb + 0.05) : (lb + 0.05) / (l + 0.05)
        if (r > best) best = r
      }
      printf "%s %.2f\n", bg, best
    }'
}
background() { stats "$@" | cut -d' ' -f1; }
ratio() { stats "$@" | cut -d' ' -f2; }
# contrast R,G,B R,G,B: the contrast ratio of two colours.
contrast() {
  awk -v a="$1" -v b="$2" '
    function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
    function lum(s) { split(s, p, ","); return 0.2126 * lin(p[1]) + 0.7152 * lin(p[2]) + 0.0722 * lin(p[3]) }
    BEGIN { x = lum(a); y = lum(b); printf "%.2f\n", (x > y ? (x + 0.05) / (y + 0.05) : (y + 0.05) / (x + 0.05)) }'
}
# at_pixel X Y: the colour of one pixel of $screen as "R,G,B".
at_pixel() {
  convert "$screen" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
# count_colour X Y W H R,G,B: how many pixels of the region have that colour.
count_colour() {
  convert "$screen" -crop "$3x$4+$1+$2" -depth 8 txt:- | grep -c "($5)"
}
# at_least RATIO LIMIT: "yes" when RATIO >= LIMIT.
at_least() { awk -v r="$1" -v l="$2" 'BEGIN { print (r >= l ? "yes" : "no") }'; }
# check_ratio DESCRIPTION RATIO LIMIT: a check of a contrast of LIMIT or more.
check_ratio() { check "$1 ($2:1)" "$(at_least "$2" "$3")" yes; }
