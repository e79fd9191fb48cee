#!/usr/bin/env python3
"""Writes the placeholder sounds the game names into content/Sounds as 16-bit mono WAV files.

Each clip is a short run of tones that tells it apart from the others; its length is the one
the game gives the clip. Only the standard library is used:

    python3 tools/art/make_sounds.py [CONTENT_DIR]
"""
import math
import os
import struct
import sys
import wave

RATE = 22050

# name: (seconds, [(frequency in Hz, share of the length), ...])
CLIPS = {
    "CoinGet": (0.8, [(988, 0.15), (1319, 0.85)]),  # the hub's coin chime: two rising notes
}


def tone_run(seconds, notes):
    frames = []
    total = int(seconds * RATE)
    start = 0
    for freq, share in notes:
        n = int(total * share)
        for i in range(n):
            t = i / RATE
            envelope = math.exp(-4.0 * i / max(1, n))
            frames.append(int(12000 * envelope * math.sin(2 * math.pi * freq * t)))
        start += n
    frames.extend([0] * (total - len(frames)))
    return frames


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    folder = os.path.join(content, "Sounds")
    os.makedirs(folder, exist_ok=True)
    for name, (seconds, notes) in CLIPS.items():
        with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", s) for s in tone_run(seconds, notes)))


if __name__ == "__main__":
    main()
