#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/.

usage: fuzz/make_corpus.py BUILD_DIR

BUILD_DIR is a build folder holding zbasm (to assemble the image seeds) and
fuzz/jpeg_seed_writer (to encode the JPEG seeds). Every other seed is built
here, byte by byte; random bytes come from a fixed seed, so that the corpus
is the same on every run.
"""
import os
import random
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")


def out(harness, name, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def image_header(image_size, zero, stack, major=5, minor=0):
    return b"ZUBO" + struct.pack("<HBBIII", 0x42, major, minor, image_size, zero, stack)


def image_seeds(build):
    out("image_loader", "header_only.zb", image_header(20, 0x100, 0x100))
    out("image_loader", "short_header.zb", image_header(20, 0, 0)[:12])
    out("image_loader", "body_short.zb", image_header(64, 16, 16) + b"\x00" * 8)
    zbasm = os.path.join(build, "zbasm")
    for source in ("seeds/loop.zbs", "seeds/float.zbs", "../games/demo/main.zbs"):
        name = os.path.splitext(os.path.basename(source))[0] + ".zb"
        target = os.path.join(CORPUS, "image_loader", name)
        subprocess.run([zbasm, os.path.join(HERE, source), "-o", target], check=True)
        os.remove(target + ".map")  # the source map zbasm writes beside the image is no seed


def services_seeds(rng):
    # Steps are read from both ends (FuzzedDataProvider): random bytes of a
    # few sizes, and one list that calls the drawing services over and over.
    for size in (16, 64, 256, 1024):
        out("services", "random_%d" % size, bytes(rng.getrandbits(8) for _ in range(size)))
    out("services", "calls", bytes([4, 32, 4, 36, 4, 48, 4, 62, 4, 98, 100, 4, 16, 4, 1]) * 8)
    out("services", "large_pictures", large_picture_calls())


def provider_tail(values):
    """The bytes from which FuzzedDataProvider's integral reads return
    `values` in order: each (value, width) is read from the end of the input,
    most significant byte first."""
    consumed = b""
    for value, width in values:
        consumed += value.to_bytes(width, "big")
    return consumed[::-1]


def large_picture_calls():
    # The names the services harness writes at 0x1000 ("wide", "sparse",
    # "huge", "deep"), each loaded from IMAGES/ (path flags 2) by the
    # picture load service (84): D[3C] = the name, B[EF] = 0 (SEG0), B[EE] = 2.
    steps = []
    for at in (0x1000, 0x1005, 0x100C, 0x1011):
        steps += [(0, 1), (0x3C, 1), (at, 4), (2, 1), (0xEF, 1), (0, 1), (2, 1), (0xEE, 1), (2, 1), (4, 1), (84, 1)]
    return provider_tail(steps)


def bmp(width, height, bits, pixels, palette=b""):
    offset = 54 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    return header + info + palette + pixels


def bmp_seeds():
    rows24 = b"".join(bytes([x * 40, y * 60, 0x81]) * 1 for y in range(2) for x in range(3))
    # 3 x 2 at 24 bits: rows of 9 bytes padded to 12.
    rows = b"".join(rows24[9 * y:9 * y + 9] + b"\0\0\0" for y in range(2))
    no_keys = b"\xff\xff\xff\xff"
    out("bmp", "rgb24_3x2.bin", no_keys + bmp(3, 2, 24, rows))
    palette = b"".join(bytes([i * 16, 255 - i * 16, 0x81, 0]) for i in range(16))
    rows8 = bytes(range(16))  # 4 x 4 at 8 bits: rows of 4 bytes
    out("bmp", "pal8_4x4_keyed.bin", b"\x00\x00\x03\x03" + bmp(4, 4, 8, rows8, palette))
    grey = bytes([0x81, 0x81, 0x81]) * 2 + b"\0\0"
    out("bmp", "grey_2x1_key.bin", b"\x00\x00\xff\xff" + bmp(2, 1, 24, grey))
    out("bmp", "top_down.bin", no_keys + bmp(3, -2, 24, rows))


def font_file(fonts):
    """fonts: list of (height, metric, flags, glyphs) with glyphs a list of
    (width, top, rows, advance, bits)."""
    table = 2 + 4 * len(fonts)
    body = b""
    offsets = []
    for height, metric, flags, glyphs in fonts:
        record_at = table + len(body)
        offsets.append(record_at)
        glyph_at = record_at + 6 + 4 * 192
        glyph_bytes = b""
        pointers = []
        for g in range(192):
            width, top, rows, advance, bits = glyphs[g % len(glyphs)]
            pointers.append(glyph_at + len(glyph_bytes))
            glyph_bytes += bytes([width, top, rows, advance]) + bits
        body += struct.pack("<HHH", height, metric, flags) + struct.pack("<192I", *pointers) + glyph_bytes
    return struct.pack("<H", len(fonts)) + struct.pack("<%dI" % len(fonts), *offsets) + body


def fonts_seeds():
    narrow = (3, 1, 5, 4, bytes([0x05, 0x02, 0x05, 0x02, 0x05]))
    wide = (12, 0, 4, 13, bytes([0xFF, 0x0F]) * 4)
    empty = (0, 0, 0, 2, b"")
    two = font_file([(8, 6, 0, [narrow, wide, empty]), (10, 8, 3, [wide])])
    out("fonts", "two_fonts.bin", bytes([4, 2, 0, 40, 20, 0x40, 0, 30]) + two)
    out("fonts", "edge_clip.bin", bytes([0xF8, 0xFC, 5, 17, 11, 0x80, 1, 8]) + two)
    out("fonts", "truncated.bin", bytes([0, 0, 0, 30, 30, 0, 0, 8]) + two[:len(two) // 2])


def settings_checksum(section):
    total = 0
    words = len(section) // 4
    for i in range(words):
        total += struct.unpack_from("<I", section, 4 * i)[0]
    tail = 0
    for b in section[4 * words:]:
        signed = b - 256 if b >= 128 else b
        tail = ((tail << 8) | (signed & 0xFFFFFFFF)) & 0xFFFFFFFF
    return (total + tail) & 0xFFFFFFFF


def settings_section(name, lines):
    body = b"[" + b"\0" * 10 + b"=" + name + b"]\r\n" + b"".join(k + b"=" + v + b"\r\n" for k, v in lines)
    field = b"0x%08X" % settings_checksum(body)
    return body[:1] + field + body[11:]


def settings_seeds(rng):
    good = settings_section(b"Game", [(b"Level", b"3"), (b"Name", b"Alex"), (b"Hex", b"0x1F")]) + \
        settings_section(b"Scores", [(b"1", b"100"), (b"2", b"077")])
    bad = bytearray(good)
    bad[20] ^= 1
    for name, text in (("good", good), ("bad_checksum", bytes(bad)), ("tiny", b"[x]")):
        steps = bytes(rng.getrandbits(8) for _ in range(48))
        # The file's length is read from the last two bytes, most significant last.
        out("settings", name, text + steps + struct.pack("<H", len(text)))


def wav(fmt_tag, channels, rate, bits, data, extra=b"", fact=False):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits) + extra
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if fact:
        chunks += b"fact" + struct.pack("<II", 4, len(data) // max(block, 1))
    chunks += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def wav_seeds():
    out("wav", "pcm8_mono.wav", wav(1, 1, 8000, 8, bytes(range(0, 256, 4))))
    out("wav", "pcm16_stereo.wav", wav(1, 2, 22050, 16, struct.pack("<16h", *range(-8000, 8000, 1000))))
    out("wav", "float32_fact.wav", wav(3, 1, 44100, 32, struct.pack("<4f", 0.0, 0.5, -0.5, 1.0), fact=True))
    out("wav", "header_only.wav", wav(1, 1, 11025, 8, b"")[:44])


def midi_var(n):
    out_bytes = [n & 0x7F]
    n >>= 7
    while n:
        out_bytes.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out_bytes)


def midi(fmt, division, tracks):
    data = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    for events in tracks:
        body = b"".join(midi_var(dt) + ev for dt, ev in events) + b"\x00\xff\x2f\x00"
        data += b"MTrk" + struct.pack(">I", len(body)) + body
    return data


def midi_seeds():
    tempo = (0, b"\xff\x51\x03\x07\xa1\x20")
    notes = [(0, b"\x90\x3c\x64"), (96, b"\x80\x3c\x00"), (0, b"\x91\x40\x50"), (48, b"\x40\x00")]
    out("midi", "format0.mid", midi(0, 96, [[tempo] + notes]))
    out("midi", "format1.mid", midi(1, 480, [[tempo, (960, b"\xff\x51\x03\x0f\x42\x40")],
                                           [(0, b"\xc0\x05"), (0, b"\x90\x30\x70"), (480, b"\x30\x00")],
                                           [(10, b"\xf0\x03\x7e\x7f\xf7"), (0, b"\xe2\x00\x40")]]))
    out("midi", "running_status.mid", midi(0, 24, [[(0, b"\x99\x24\x7f"), (6, b"\x26\x7f"), (6, b"\x24\x00")]]))


def paths_seeds():
    # One byte of flags (bit 4: the data folder), the name, a 0 byte, the pattern.
    for name, data in (
            ("ui_button", b"\x01UI\\Button\0*.BMP"),
            ("common_ui", b"\x07../COMMONUI/frame\0fr?me*"),
            ("climb", b"\x00Sub/../../outside/secret.txt\0*"),
            ("symlink", b"\x10Out/secret.txt\0*.txt"),
            ("music", b"\x04tune\0t*e*.mid"),
            ("no_ext", b"\x82IMAGES\\photo\0*?*?*?"),
    ):
        out("paths", name, data)


def vm_differential_seeds():
    # Any bytes make a program; these start the search with looped and
    # straight programs of several lengths (a generator of their own keeps
    # the other corpora as they were).
    rng = random.Random(20270105)
    for n, size in enumerate((16, 48, 96, 160, 256, 400, 640, 1000)):
        data = bytearray(rng.getrandbits(8) for _ in range(size))
        data[4] = n & 1 | 0x10  # the loop flag and a pass count
        out("vm_differential", "program_%d" % n, bytes(data))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    rng = random.Random(20261218)
    image_seeds(build)
    services_seeds(rng)
    bmp_seeds()
    os.makedirs(os.path.join(CORPUS, "jpeg"), exist_ok=True)
    subprocess.run([os.path.join(build, "fuzz", "jpeg_seed_writer"), os.path.join(CORPUS, "jpeg")], check=True)
    fonts_seeds()
    settings_seeds(rng)
    wav_seeds()
    midi_seeds()
    paths_seeds()
    vm_differential_seeds()
    return 0


if __name__ == "__main__":
    sys.exit(main())
