#!/usr/bin/python3
"""Writes disc_write.avi, the write dialog's animation: a disc that turns,
16 frames of 32 x 32 pixels, uncompressed 8-bit, the form the animation
control plays without a codec. Run it again after changing the drawing:
    /usr/bin/python3 res/animations/make_disc_write_avi.py
"""
import math
import os
import struct

W = H = 32
FRAMES = 16
FRAME_US = 80000  # 12.5 frames a second

# Palette: 0 the background (the control's transparent colour: the first
# pixel), then the disc's greys, the hub and the light sector.
PALETTE = [(255, 0, 255), (192, 192, 192), (160, 160, 168), (96, 96, 104),
           (255, 255, 255), (120, 170, 230), (40, 40, 48)]


def pixel(x, y, frame):
    cx = cy = (W - 1) / 2.0
    dx, dy = x - cx, cy - y
    r = math.hypot(dx, dy)
    if r > 15.0:
        return 0
    if r > 14.0:
        return 6  # rim
    if r < 2.5:
        return 0  # the hole
    if r < 5.0:
        return 3  # hub
    # A light sector sweeps round the disc, one sixteenth a frame.
    angle = (math.degrees(math.atan2(dy, dx)) + 360.0) % 360.0
    sweep = (360.0 - frame * 360.0 / FRAMES) % 360.0
    ahead = (angle - sweep + 360.0) % 360.0
    if ahead < 30.0:
        return 4
    if ahead < 60.0:
        return 5
    return 1 if (r < 10.0) else 2


def frame_bytes(frame):
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up, as DIBs are stored
        rows.append(bytes(pixel(x, y, frame) for x in range(W)))
    return b"".join(rows)  # 32 bytes a row: already DWORD-aligned


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def make_list(kind, data):
    return chunk(b"LIST", kind + data)


def main():
    frames = [frame_bytes(i) for i in range(FRAMES)]
    size = W * H
    avih = struct.pack("<14I", FRAME_US, size * 1000000 // FRAME_US, 0, 0x10, FRAMES, 0, 1, size,
                       W, H, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", b"DIB ", 0, 0, 0, 0, FRAME_US, 1000000, 0,
                       FRAMES, size, 0xFFFFFFFF, 0, 0, 0, W, H)
    palette = b"".join(struct.pack("<4B", b, g, r, 0) for (r, g, b) in PALETTE)
    palette += b"\0\0\0\0" * (256 - len(PALETTE))
    bih = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, size, 0, 0, 256, 0)
    strl = make_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", bih + palette))
    hdrl = make_list(b"hdrl", chunk(b"avih", avih) + strl)

    movi_body = b""
    index = b""
    for data in frames:
        # Offsets count from the 'movi' identifier.
        index += struct.pack("<4sIII", b"00db", 0x10, 4 + len(movi_body), len(data))
        movi_body += chunk(b"00db", data)
    movi = make_list(b"movi", movi_body)
    riff = chunk(b"RIFF", b"AVI " + hdrl + movi + chunk(b"idx1", index))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "disc_write.avi")
    with open(out, "wb") as f:
        f.write(riff)


if __name__ == "__main__":
    main()
