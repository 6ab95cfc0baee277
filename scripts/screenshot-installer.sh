#!/usr/bin/env bash
# Builds Stowline when needed, makes a small package (static and animated cursors, information and
# licence texts), installs it under a virtual X server as a user would, pressing the keys, and saves
# a screenshot of every page: scripts/screenshot-installer.sh OUT-FOLDER
# A second run types a folder that cannot be made, for the error page. Everything else goes to a
# throw-away home.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshot-installer.sh OUT-FOLDER}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
mkdir -p "$out"
scripts/setup.sh
. scripts/gui.sh
# The padded installer the main program carries is the front of every package.
gui_build orv_payloads
stub=$build/res/payloads/Stowline.stub

work=$(mktemp -d)
trap 'gui_stop; kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
package="$work/Neon Pointers.exe"
/usr/bin/python3 - "$stub" "$package" <<'PY'
import struct, sys, zlib

def dib(size, colour, alpha=True):
    """A 32-bit bitmap-form cursor image: a filled arrow on a transparent square."""
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b''
        for x in range(size):
            inside = x <= y * 0.7 and y < size * 0.85
            r, g, b = colour
            row += bytes((b, g, r, 255)) if inside else bytes((0, 0, 0, 0))
        rows.append(row)
    mask = bytes(((size + 31) // 32) * 4 * size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + mask

def cur(images):
    out = struct.pack('<HHH', 0, 2, len(images))
    offset = 6 + 16 * len(images)
    body = b''
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 1, len(data), offset + len(body))
        body += data
    return out + body

def ani(frames):
    def chunk(cid, data):
        return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
    anih = struct.pack('<9I', 36, len(frames), len(frames), 32, 32, 32, 1, 8, 1)
    fram = b'fram' + b''.join(chunk(b'icon', f) for f in frames)
    body = b'ACON' + chunk(b'anih', anih) + chunk(b'LIST', fram)
    return b'RIFF' + struct.pack('<I', len(body)) + body

def counted(text):
    data = text.encode('cp1252') + b'\0'
    return struct.pack('<I', len(data)) + data

palette = [(220, 40, 40), (40, 160, 60), (40, 90, 220), (230, 160, 20), (150, 60, 200), (20, 170, 190)]
cursors = []
for i in range(24):
    colour = palette[i % len(palette)]
    if i % 8 == 3:
        frames = [cur([(32, dib(32, palette[(i + k) % len(palette)]))]) for k in range(4)]
        cursors.append((f'Busy {i + 1}', ani(frames)))
    else:
        cursors.append((f'Pointer {i + 1}', cur([(32, dib(32, colour)), (48, dib(48, colour))])))
texts = ['Neon Pointers', '(c) 2026 Vantrel', 'Ann Example', 'https://www.vantrel.example/', 'Bright pointers.',
         'Neon Pointers holds 24 cursors, three of them animated.\r\n\r\nThey install into a folder of your choice.',
         'You may use these cursors on any computer you own.\r\n\r\nYou may not sell them.']
settings = b''.join(counted(t) for t in texts)
part = struct.pack('<I', len(cursors)) + b''.join(counted(n) + struct.pack('<I', len(d)) + d for n, d in cursors)
data = struct.pack('<II', len(settings), len(part)) + settings + part
block = struct.pack('<I', len(data)) + zlib.compress(data, 9)
with open(sys.argv[1], 'rb') as f:
    stub = f.read()
with open(sys.argv[2], 'wb') as f:
    f.write(stub + struct.pack('<I', len(block)) + block)
PY
chmod +x "$package"

start_xvfb 1024x768
mkdir -p "$work/home/Documents" "$work/runtime"
chmod 700 "$work/runtime"

# Key presses through the X server's test extension, as a user's keyboard would send them.
keys() {
  DISPLAY="$display" /usr/bin/python3 - "$@" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
names = {'/': 'slash', ' ': 'space', '.': 'period', '-': 'minus'}

def press(chord):
    codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(k.encode())) for k in chord.split('+')]
    for c in codes:
        xtst.XTestFakeKeyEvent(display, c, 1, 0)
    for c in reversed(codes):
        xtst.XTestFakeKeyEvent(display, c, 0, 0)
    x11.XFlush(display)
    time.sleep(0.15)

for arg in sys.argv[1:]:
    if arg.startswith('type:'):
        for ch in arg[5:]:
            press(names.get(ch, ch))
    else:
        press(arg)
PY
}
shot() {
  sleep "${2:-0.8}"
  DISPLAY="$display" import -window root "$out/$1.png"
  echo "screenshot: $out/$1.png"
}
start() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" LANG=C \
    ASAN_OPTIONS=detect_leaks=0 DISPLAY="$display" QT_QPA_PLATFORM=xcb gui_start "$package"
  sleep "${ORV_SCREENSHOT_WAIT:-3}"
}

start
shot 1-main
keys Tab space
shot 1-about
keys Escape
sleep 0.5
keys Return
shot 2-information
keys Return
shot 3-agreement
keys space Return
shot 4-choosefolder
keys Return
shot 5-copyprogress 1.2
shot 6-installdone 3.5
keys Return
wait "$app_pid" || true

# Again, into a folder that cannot be made.
start
for k in Return Return "space Return"; do
  keys $k
  sleep 0.8
done
keys Control_L+a type:/proc/none
shot 7-choosefolder-typed 0.3
keys Return
shot 8-installerror 1.5
keys Escape
wait "$app_pid" || true
