"""What the tone measurements under tools/measure share: 16-bit mono WAV files written and read
with numpy, and a tone's pitch in hops from its rising zero crossings, placed between samples (the
tones cross zero rising once a cycle, and the reading stays exact at periods of four samples, where
a tracker's parabola through whole lags does not)."""

import wave

import numpy as np


def write_wav(path, rate, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(np.round(x * 32767).astype("<i2").tobytes())


def read_wav(path):
    with wave.open(path, "rb") as r:
        return np.frombuffer(r.readframes(r.getnframes()), dtype="<i2").astype(np.float64) / 32768


def pitch_every_hop(x, hop):
    """Cycles per sample in each hop, from its rising zero crossings; 0 where it holds fewer than two."""
    rising = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    at = rising + x[rising] / (x[rising] - x[rising + 1])
    hops = []
    for start in range(0, len(x) - hop + 1, hop):
        inside = at[(at >= start) & (at < start + hop)]
        hops.append((len(inside) - 1) / (inside[-1] - inside[0]) if len(inside) > 1 else 0.0)
    return np.array(hops)
