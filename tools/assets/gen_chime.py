# Generates resources/files/swiftsound.wav: a soft two-note bell chime,
# 16-bit mono PCM at 22050 Hz, 0.42 s long.
import math, struct, wave, sys

RATE = 22050
LENGTH = 0.42
notes = [(0.00, 1046.50, 0.55), (0.09, 1567.98, 0.45)]  # C6, then G6
partials = [(1.0, 1.0), (2.0, 0.28), (3.01, 0.10), (4.2, 0.04)]

n = int(RATE * LENGTH)
samples = []
for i in range(n):
    t = i / RATE
    v = 0.0
    for start, freq, amp in notes:
        dt = t - start
        if dt < 0:
            continue
        attack = min(1.0, dt / 0.004)
        for mult, pamp in partials:
            decay = math.exp(-dt * (7.0 + 3.0 * mult))
            v += amp * pamp * attack * decay * math.sin(2 * math.pi * freq * mult * dt)
    fade = min(1.0, (LENGTH - t) / 0.03)  # no click at the end
    samples.append(v * fade)

peak = max(abs(s) for s in samples)
scale = 0.6 * 32767 / peak
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in samples))
