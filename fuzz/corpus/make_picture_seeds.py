#!/usr/bin/env python3
"""Writes the picture seeds that declare far more than their data holds, and valid ones
compressed as hard as their formats allow, which would decode to far more than they weigh,
into fuzz/corpus/picture (the picture target replays them at a small device's limits and
at the default ones; the decoder tests read the first kind too). Each is well-formed as far
as it goes: valid PNG chunk CRCs, JPEG segments of correct lengths, real entropy-coded data.

    fuzz/corpus/make_picture_seeds.py
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "picture")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    print(f"{name}: {len(data)} bytes")


# ---- PNG ----

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_cut_idat(width, height):
    """RGB 8-bit; the image data is the start of a real deflate stream of zero rows."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    stream = zlib.compress(bytes(1 + width * 3) * 64, 9)[:24]
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", stream)


def png_flat(width, height, depth):
    """Grey of zeros, valid and whole, deflated by zlib at level 9."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, 0, 0, 0, 0)
    row = bytes(1 + (width * depth + 7) // 8)
    z = zlib.compressobj(9)
    rows_per_feed = max(1, (1 << 20) // len(row))
    out = []
    for y in range(0, height, rows_per_feed):
        out.append(z.compress(row * min(rows_per_feed, height - y)))
    out.append(z.flush())
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", b"".join(out)) + chunk(b"IEND", b"")


# ---- GIF ----

def gif(screen_w, screen_h, frame_w, frame_h):
    """Two colours; the frame's data is a single pixel."""
    return (b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff" +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0) + b"\x02\x02\x44\x01\x00\x3b")


def gif_flat(width, height):
    """Valid and whole: every pixel colour 0 of two, LZW-coded as giflib codes it (the
    longest string known, a new one each code, a clear code when the table is full)."""
    clear, eoi = 4, 5
    out = bytearray()
    acc = count = 0
    bits, running, max_code = 3, 6, 8

    def emit(code):
        nonlocal acc, count, bits, max_code
        acc |= code << count
        count += bits
        while count >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            count -= 8
        if running >= max_code and code <= 4095:
            bits += 1
            max_code = 1 << bits

    emit(clear)
    left = width * height
    while left:
        n = min(left, running - 5)  # codes 6, 7, ... hold 2, 3, ... pixels
        emit(0 if n == 1 else 6 + n - 2)
        left -= n
        if not left:
            break
        if running >= 4095:
            emit(clear)
            bits, running, max_code = 3, 6, 8
        else:
            running += 1
    emit(eoi)
    if count:
        out.append(acc & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff" +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02" + blocks + b"\x00\x3b")


# ---- JPEG ----

class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = 0
                self.count = 0

    def done(self):
        while self.count:
            self.put(1, 1)
        return bytes(self.out)


def segment(marker, data):
    return bytes([0xFF, marker]) + struct.pack(">H", len(data) + 2) + data


def dht(table_class, table_id, lengths_symbols):
    """lengths_symbols: [(code length, [symbols])]."""
    counts = [0] * 16
    symbols = []
    for length, syms in lengths_symbols:
        counts[length - 1] += len(syms)
        symbols += syms
    return segment(0xC4, bytes([(table_class << 4) | table_id] + counts + symbols))


def sof(marker, width, height, components):
    data = struct.pack(">BHHB", 8, height, width, len(components))
    for cid, hv in components:
        data += bytes([cid, hv, 0])
    return segment(marker, data)


def sos(component_ids, ss, se, ah_al):
    data = bytes([len(component_ids)])
    for cid in component_ids:
        data += bytes([cid, 0x00])
    return segment(0xDA, data + bytes([ss, se, ah_al]))


DQT = segment(0xDB, bytes([0]) + bytes([1] * 64))
# DC: category 0 (no difference) in one bit. AC: every end-of-band run symbol (EOB0..EOB14)
# in four bits, so that a run of up to 32767 blocks takes at most 18 bits.
DHT_DC = dht(0, 0, [(1, [0x00])])
DHT_AC = dht(1, 0, [(4, [n << 4 for n in range(15)])])
# Baseline: a zero DC difference and an end of block, one bit each.
DHT_BASE_AC = dht(1, 0, [(1, [0x00])])


def eob_runs(blocks):
    bits = Bits()
    while blocks:
        run = min(blocks, 32767)
        n = run.bit_length() - 1
        bits.put(n, 4)
        bits.put(run - (1 << n), n)
        blocks -= run
    return bits.done()


def zero_bits(count):
    bits = Bits()
    for _ in range(count):
        bits.put(0, 1)
    return bits.done()


def blocks_of(width, height):
    return ((width + 7) // 8) * ((height + 7) // 8)


def jpeg_baseline_cut(width, height):
    """Three components, 4:2:0; the scan holds a few blocks of data."""
    return (b"\xff\xd8" + DQT + sof(0xC0, width, height, [(1, 0x22), (2, 0x11), (3, 0x11)]) + DHT_DC + DHT_BASE_AC +
            sos([1, 2, 3], 0, 63, 0) + zero_bits(12 * 100) + b"\xff\xd9")


def jpeg_progressive(width, height, dc_blocks, ac_scans, ac_data=True):
    """Grey. A DC scan holding dc_blocks blocks, then ac_scans first-pass AC scans over the
    whole picture, each one end-of-band run (or nothing at all)."""
    blocks = blocks_of(width, height)
    data = b"\xff\xd8" + DQT + sof(0xC2, width, height, [(1, 0x11)]) + DHT_DC + DHT_AC
    data += sos([1], 0, 0, 0) + zero_bits(dc_blocks)
    for _ in range(ac_scans):
        data += sos([1], 1, 63, 0) + (eob_runs(blocks) if ac_data else b"")
    return data + b"\xff\xd9"


def jpeg_progressive_colour_cut(width, height):
    """Three components, 4:4:4, DC scan cut after a few blocks, then a few AC scans."""
    data = b"\xff\xd8" + DQT + sof(0xC2, width, height, [(1, 0x11), (2, 0x11), (3, 0x11)]) + DHT_DC + DHT_AC
    data += sos([1, 2, 3], 0, 0, 0) + zero_bits(3 * 300)
    for cid in (1, 2, 3, 1, 2, 3):
        data += sos([cid], 1, 63, 0) + eob_runs(64)
    return data + b"\xff\xd9"


def main():
    side = 16384
    write("held-png-16384-cut.png", png_cut_idat(side, side))
    write("held-jpeg-16384-baseline-cut.jpg", jpeg_baseline_cut(side, side))
    write("held-jpeg-16384-progressive-cut.jpg", jpeg_progressive_colour_cut(side, side))
    write("held-gif-16384-frame.gif", gif(side, side, side, side))
    write("held-gif-16384-screen.gif", gif(side, side, 1, 1))
    # Many tiny scans over a picture the file does hold (its DC scan is whole): 500 scans,
    # but each a pass over 262144 blocks.
    write("held-jpeg-4096-499-scans.jpg", jpeg_progressive(4096, 4096, blocks_of(4096, 4096), 499))
    # The same within a fuzzer's 4 KB inputs.
    write("held-jpeg-512-200-scans.jpg", jpeg_progressive(512, 512, blocks_of(512, 512), 200))
    # The same kind at 16384 x 16384: the DC scan is cut short, the AC scans are empty.
    write("held-jpeg-16384-499-scans.jpg", jpeg_progressive(side, side, 2000, 499, ac_data=False))
    # Within every limit: decodes to grey.
    write("held-jpeg-512-8-scans.jpg", jpeg_progressive(512, 512, blocks_of(512, 512), 8))
    # Valid and whole, but hundreds of megabytes decoded from under 100 KB; and within a
    # fuzzer's 4 KB inputs, where only PNG packs more than the free allowance.
    write("flat-png-1bit-16384.png", png_flat(side, side, 1))
    write("flat-png-8bit-9800.png", png_flat(9800, 9800, 8))
    write("flat-gif-9000.gif", gif_flat(9000, 9000))
    write("flat-jpeg-progressive-dc-7168.jpg", jpeg_progressive(7168, 7168, blocks_of(7168, 7168), 0))
    write("flat-png-1bit-8192x3840.png", png_flat(8192, 3840, 1))


if __name__ == "__main__":
    main()
