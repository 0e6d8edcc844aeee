#!/usr/bin/env python3
"""Writes the game's sound clips (assets/audio/*.wav) by simple synthesis, one per clip name of
assets/audio/clips.json: clicks, claps, a chime, an engine hum whose loop the game pitches with
the car's speed, a nitrous hiss, a crash thud, a soft background loop, and the race's coin chime,
level-complete jingle and game-over fall.

Repeatable: the noise comes from a fixed seed, so running it again writes the same files.
Run it after changing a sound:  python3 tools/make_sounds.py  (--assets DIR writes elsewhere)
"""
import json
import math
import os
import random
import struct
import wave

import assets_dir

RATE = 22050
rng = random.Random(11)


def envelope(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)


def tone(freq, seconds, attack=0.005, decay=0.3, harmonics=(1.0,)):
    out = []
    for n in range(int(seconds * RATE)):
        t = n / RATE
        v = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(v * envelope(t, attack, decay))
    return out


def noise_burst(seconds, decay, lowpass=0.5):
    out, y = [], 0.0
    for n in range(int(seconds * RATE)):
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * envelope(n / RATE, 0.001, decay))
    return out


def mix(length, *parts):
    out = [0.0] * int(length * RATE)
    for start, samples, gain in parts:
        s = int(start * RATE)
        for k, v in enumerate(samples):
            if s + k < len(out):
                out[s + k] += v * gain
    return out


def click():
    return mix(0.2, (0, tone(1800, 0.05, 0.001, 0.008), 0.7), (0, noise_burst(0.03, 0.004, 0.9), 0.4))


def blip():
    return mix(0.3, (0, tone(1200, 0.3, 0.002, 0.06, (1, 0.2)), 0.5))


def claps():
    parts = []
    t = 0.0
    while t < 1.7:
        parts.append((t, noise_burst(0.12, 0.025, 0.7), rng.uniform(0.35, 0.6)))
        t += rng.uniform(0.04, 0.11)
    return mix(2.0, *parts)


def chime():
    # Three rising bell notes: a checkpoint passed.
    return mix(0.8, (0, tone(880, 0.8, 0.002, 0.25, (1, 0.3, 0.1)), 0.35),
               (0.09, tone(1108.7, 0.7, 0.002, 0.25, (1, 0.3, 0.1)), 0.35),
               (0.18, tone(1318.5, 0.6, 0.002, 0.3, (1, 0.3, 0.1)), 0.35))


def start():
    # Three short beeps and a long high one: ready, steady, go.
    return mix(1.5, *[(k * 0.35, tone(660, 0.15, 0.005, 0.08), 0.4) for k in range(3)],
               (1.05, tone(990, 0.45, 0.005, 0.2), 0.45))


def glide(f0, f1, seconds, attack=0.01, decay=1.0, harmonics=(1.0,)):
    """A tone whose pitch slides from f0 to f1 (evenly in pitch, not in hertz)."""
    out, phase = [], 0.0
    count = int(seconds * RATE)
    for n in range(count):
        phase += 2 * math.pi * f0 * (f1 / f0) ** (n / count) / RATE
        v = sum(a * math.sin((k + 1) * phase) for k, a in enumerate(harmonics))
        out.append(v * envelope(n / RATE, attack, decay))
    return out


def fade_out(samples, seconds=0.05):
    """The last `seconds` ramped down to silence, so a clip that still rings ends without a click."""
    n = min(len(samples), int(seconds * RATE))
    for k in range(n):
        samples[len(samples) - n + k] *= 1 - (k + 1) / n
    return samples


def coin():
    # Two quick bright notes, the second a fourth up: a coin picked up.
    bright = (1, 0.35, 0.15)
    return fade_out(mix(0.5, (0, tone(987.8, 0.08, 0.001, 0.05, bright), 0.4),
                        (0.07, tone(1318.5, 0.43, 0.001, 0.12, bright), 0.4)))


def level_complete():
    # A rising major arpeggio, then its chord held and let ring: the level is done.
    notes = (523.3, 659.3, 784.0, 1046.5)
    bell = (1, 0.3, 0.1)
    parts = [(k * 0.14, tone(f, 0.5, 0.004, 0.12, bell), 0.35) for k, f in enumerate(notes)]
    chord = 0.7
    parts += [(chord, tone(f, 3.0 - chord, 0.01, 0.8, bell), 0.22) for f in notes]
    return fade_out(mix(3.0, *parts))


def game_over():
    # Three falling notes and a long slide down: the race is lost.
    soft = (1, 0.4, 0.2)
    notes = (392.0, 370.0, 349.2)
    parts = [(k * 0.22, tone(f, 0.2, 0.005, 0.1, soft), 0.4) for k, f in enumerate(notes)]
    parts.append((0.66, glide(329.6, 110.0, 0.84, 0.01, 0.35, soft), 0.45))
    return fade_out(mix(1.5, *parts))


def car_hit():
    thud = [v * envelope(n / RATE, 0.001, 0.12) for n, v in enumerate(tone(70, 0.6, 0.001, 1.0))]
    return mix(0.6, (0, thud, 0.8), (0, noise_burst(0.4, 0.08, 0.3), 0.6))


def loop_samples(seconds, fn):
    """A loop that joins without a click: whole periods of every partial."""
    return [fn(n / RATE) for n in range(int(seconds * RATE))]


def engine():
    # 50 Hz firing with a few harmonics and a slow wobble; the game sets the pitch.
    return loop_samples(1.0, lambda t: 0.45 * math.sin(2 * math.pi * 50 * t) + 0.25 * math.sin(2 * math.pi * 100 * t)
                        + 0.15 * math.sin(2 * math.pi * 150 * t + 0.5) + 0.08 * math.sin(2 * math.pi * 250 * t)
                        * (0.7 + 0.3 * math.sin(2 * math.pi * 4 * t)))


def nitrous():
    out, y, hist = [], 0.0, []
    n = int(1.0 * RATE)
    for k in range(n):
        y += 0.8 * (rng.uniform(-1, 1) - y)
        hist.append(y)
    # Cross-fade the ends so the loop has no seam.
    fade = 2000
    for k in range(fade):
        a = k / fade
        hist[k] = hist[k] * a + hist[n - fade + k] * (1 - a)
    return [v * 0.35 for v in hist[:n - fade]]


def bg():
    # A soft four-chord pad, one chord a second.
    chords = [(220.0, 277.2, 329.6), (196.0, 246.9, 293.7), (174.6, 220.0, 261.6), (196.0, 246.9, 293.7)]
    out = []
    for k, chord in enumerate(chords):
        for n in range(RATE):
            t = n / RATE
            env = min(1.0, t / 0.2, (1.0 - t) / 0.2)
            out.append(env * sum(0.08 * math.sin(2 * math.pi * f * (k + t)) for f in chord))
    return out


def write(folder, name, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    gain = min(1.0, 0.9 / peak)
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v * gain)) * 32767)) for v in samples))


def main():
    folder = os.path.join(assets_dir.parse(__doc__), "audio")
    makers = {"click": click, "claps": claps, "CheckPoint": chime, "start": start, "carHit": car_hit,
              "engine": engine, "nitrous": nitrous, "bg": bg, "coin": coin, "levelComplete": level_complete,
              "gameOver": game_over}
    with open(os.path.join(folder, "clips.json")) as f:
        names = json.load(f)
    for name in names:
        # A clip without a synthesis of its own gets a short blip, so every clip sounds.
        write(folder, name, makers.get(name, blip)())


if __name__ == "__main__":
    main()
