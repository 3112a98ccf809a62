#!/usr/bin/env python3
"""screenshot.py OUT.png - capture the X screen (Xvfb) to a PNG, for tests and for people.

Reads Xvfb's framebuffer file when Xvfb runs with -fbdir DIR and XVFB_FBDIR=DIR is set (what
tools/test.sh and tools/run.sh do); otherwise asks `xwd -root` (package x11-apps) on $DISPLAY. Under a
plain `xvfb-run` neither is there: give it `-s "-fbdir DIR"` and set XVFB_FBDIR=DIR.
OUT.png appears whole or not at all: the picture is written beside it and renamed."""
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwd2png  # noqa: E402


def screenshot(png):
    """Writes png; returns (width, height), or None when no capture is possible."""
    fbdir = os.environ.get('XVFB_FBDIR')
    src = os.path.join(fbdir, 'Xvfb_screen0') if fbdir else None
    tmp = None
    if not (src and os.path.exists(src)):
        if not shutil.which('xwd'):
            return None
        tmp = png + '.xwd'
        subprocess.run(['xwd', '-root', '-silent', '-out', tmp], check=True)
        src = tmp
    part = png + '.part'
    try:
        os.makedirs(os.path.dirname(os.path.abspath(png)), exist_ok=True)
        size = xwd2png.convert(src, part)
        os.replace(part, png)
        return size
    finally:
        for leftover in (tmp, part):
            if leftover and os.path.exists(leftover):
                os.remove(leftover)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # ended from outside: no part file left
    size = screenshot(sys.argv[1])
    if not size:
        sys.exit('no Xvfb -fbdir file (XVFB_FBDIR) and no xwd: nothing captured. Run Xvfb with -fbdir DIR '
                 'and set XVFB_FBDIR=DIR (xvfb-run -s "-fbdir DIR"), or install x11-apps for xwd')
    print('%s %dx%d' % (sys.argv[1], size[0], size[1]))
