# Helpers for the tests that drive the game's window from outside, as a person would.
# Sourced: makes $dir, a scratch folder, and on exit stops the game or runner whose process id
# the test keeps in $child and removes the folder.

dir=$(mktemp -d)
child=
cleanup() {
    [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# wait_for FILE TEXT SECONDS: until a line of FILE holds TEXT; false when it does not in time.
wait_for() {
    local file=$1 text=$2 limit=$3 waited=0
    until grep -qF -- "$text" "$file" 2>/dev/null; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -ge $((limit * 10)) ] && return 1
    done
    return 0
}

# wait_heard RAW SECONDS: until the last half second that SDL's disk driver wrote to RAW (48 kHz,
# two channels, 16 bits) is heard; false when it is not in time. The game's clips are made while
# its window opens and draws, so its music may start a while after the menu (seconds under a
# sanitizer).
wait_heard() {
    local raw=$1 limit=$2 waited=0 r
    while :; do
        r=$(sox -t raw -r 48000 -e signed -b 16 -c 2 "$raw" -n trim -0.5 remix 1 stat 2>&1 |
            awk '/^RMS +amplitude/ { print $3 }')
        awk -v r="${r:-0}" 'BEGIN { exit !(r > 0.02) }' && return 0
        sleep 0.2
        waited=$((waited + 1))
        [ "$waited" -ge $((limit * 5)) ] && return 1
    done
}

# rect_centre "... x=X y=Y w=W h=H": prints "CX CY", the rectangle's middle pixel.
rect_centre() {
    sed -E 's/.*x=(-?[0-9]+) y=(-?[0-9]+) w=([0-9]+) h=([0-9]+).*/\1 \2 \3 \4/' <<<"$1" |
        awk '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'
}

# The game's window is the only one on the virtual screen, at its top left corner, so screen
# pixels are window pixels. xdotool's events reach whichever window has the focus: without a
# window manager that is the window under the pointer, so the pointer is moved onto it first.
point_at() {
    xdotool mousemove "$1" "$2"
}

say_and_fail() {
    echo "$1"
    for f in "${@:2}"; do
        [ -f "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }
    done
    exit 1
}

# pixel_of PNG X Y: prints "R G B" of the pixel at (X, Y).
pixel_of() {
    local p="p{$2,$3}"
    convert "$1" -format "%[fx:int(255*$p.r+0.5)] %[fx:int(255*$p.g+0.5)] %[fx:int(255*$p.b+0.5)]" info:
}

# pixel_near PNG X Y R G B: the pixel at (X, Y) is that colour, give or take 3 in each channel
# (the GL driver may differ by a level).
pixel_near() {
    local got
    got=$(pixel_of "$1" "$2" "$3")
    awk -v g="$got" -v r="$4" -v gg="$5" -v b="$6" 'BEGIN {
        split(g, c, " ");
        d1 = c[1] - r; d2 = c[2] - gg; d3 = c[3] - b;
        exit !(d1 * d1 <= 9 && d2 * d2 <= 9 && d3 * d3 <= 9) }' && return 0
    echo "$1 at $2,$3: $got, not $4 $5 $6"
    return 1
}

# moved_forward TRACE PATH: metres between the first two `show PATH.position` answers, along
# the heading of the first `show PATH.rotation` (Euler degrees; forward is +Z turned by yaw).
moved_forward() {
    grep -E "show $2\.(rotation|position) = " "$1" |
        sed -E 's/.*\.(rotation|position) = \((.*), (.*), (.*)\)/\1 \2 \3 \4/' |
        awk '$1 == "rotation" && !r { yaw = $3 * atan2(0, -1) / 180; r = 1 }
             $1 == "position" { n++; if (n == 1) { x = $2; z = $4 }
                                 if (n == 2) { printf "%.2f", ($2 - x) * sin(yaw) + ($4 - z) * cos(yaw) } }'
}
