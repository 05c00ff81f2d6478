#!/usr/bin/env python3
"""Synthesises every sound the game's sound table names, as 16-bit mono PCM WAV files at 22.05 kHz.

Source: the sound table (Infos/sound.txt). Short sounds (flag 0) go to Audios/<name>.<ext>,
every other sound to Prefabs/Running/Audio/<name>.wav, under the asset root. The music is not
made here but by tools/make_music.py.

Everything is made here from noise, sines and envelopes; nothing is downloaded. Each file is
seeded from its own name, so the output is the same on every run and does not change when
rows are added or reordered. Reload sounds last exactly as long as the game's reload pause
should (a reload sound's length is the unit's reload time).

Levels: each kind of sound is brought to a loudness of its own (the RMS of its loudest 50 ms,
in dB below full scale; see LOUDNESS), set against the music, which plays at about -19 dBFS
RMS: explosions stand out, shots and hits sit around the music, interface clicks and the
engine loops of moving units under it. No sound peaks above PEAK_CEILING, which leaves
headroom for many sounds at once.

    python3 tools/make_sounds.py [--assets DIR] [--check]

--check writes nothing and exits 1 when a file is missing or differs from what would be made.
"""

import argparse
import array
import io
import math
import random
import sys
import wave
import zlib
from pathlib import Path
from generated_files import report, table_rows, write_or_check

RATE = 22050
PEAK_CEILING = 10 ** (-3 / 20)  # -3 dBFS
LOUDNESS_WINDOW = 0.05  # [s]

# Loudness (dBFS RMS of the loudest window) by name prefix; the first match counts.
LOUDNESS = [
    ("sfx_explode", -12), ("sfx_cannon", -12), ("sfx_artillery", -12), ("sfx_heavy_shell", -12),
    ("sfx_tank_destroyed", -12), ("sfx_vehicle_destroyed", -12), ("sfx_hq_destroyed", -12),
    ("sfx_building_collapse", -13), ("sfx_rocket", -14), ("sfx_missile", -14),
    ("sfx_rifle", -15), ("sfx_mg", -15), ("sfx_smg", -15), ("sfx_autocannon", -15),
    ("jingle_", -15), ("sfx_hq_alarm", -16), ("sfx_fort_captured", -16), ("sfx_death", -17),
    ("sfx_hit", -18), ("sfx_ricochet", -19), ("sfx_whizz", -20), ("sfx_shell_miss", -18),
    ("sfx_ground_impact", -18), ("sfx_radio", -18), ("vo_", -18), ("ui_upgrade", -18),
    ("ui_need_more", -19), ("ui_", -20), ("sfx_select", -20), ("sfx_reload", -22), ("loop_", -24),
]

# --- building blocks ---------------------------------------------------------------------


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(target, source, at=0.0, gain=1.0, wrap=False):
    """Mixes `source` into `target` from `at` seconds; with `wrap`, what runs past the end
    continues at the start (seamless loops)."""
    start = int(round(at * RATE))
    n = len(target)
    for i, value in enumerate(source):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        target[j] += value * gain
    return target


def fade_out(signal, seconds):
    n = min(len(signal), int(seconds * RATE))
    for i in range(n):
        signal[len(signal) - n + i] *= 1.0 - i / n
    return signal


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(round(seconds * RATE)))]


def lowpass(signal, cutoff, passes=1):
    """One-pole low-pass; `passes` > 1 runs over the signal again with the state it ended with,
    so a looping signal has no seam."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out = list(signal)
    state = 0.0
    for _ in range(passes):
        for i, value in enumerate(signal):
            state += a * (value - state)
            out[i] = state
    return out


def highpass(signal, cutoff, passes=1):
    low = lowpass(signal, cutoff, passes)
    return [s - l for s, l in zip(signal, low)]


def bandpass(signal, low, high, passes=1):
    return highpass(lowpass(signal, high, passes), low, passes)


def envelope(signal, attack, decay):
    """Linear attack over `attack` seconds, then exponential decay with time constant `decay`;
    the last 5 ms fade to silence so a cut-off tail does not click."""
    out = []
    for i, value in enumerate(signal):
        t = i / RATE
        gain = t / attack if attack > 0 and t < attack else math.exp(-(t - attack) / decay)
        out.append(value * gain)
    return fade_out(out, 0.005)


def tone(freq_start, seconds, freq_end=None, shape="sine", vibrato=0.0, vibrato_rate=6.0):
    """An oscillator sweeping exponentially from freq_start to freq_end."""
    freq_end = freq_end or freq_start
    n = int(round(seconds * RATE))
    phase = 0.0
    out = []
    for i in range(n):
        t = i / max(1, n - 1)
        freq = freq_start * (freq_end / freq_start) ** t
        freq *= 1.0 + vibrato * math.sin(2 * math.pi * vibrato_rate * i / RATE)
        phase = (phase + freq / RATE) % 1.0
        if shape == "sine":
            out.append(math.sin(2 * math.pi * phase))
        elif shape == "square":
            out.append(1.0 if phase < 0.5 else -1.0)
        elif shape == "saw":
            out.append(2.0 * phase - 1.0)
        else:  # triangle
            out.append(4.0 * abs(phase - 0.5) - 1.0)
    return out


# --- effects -----------------------------------------------------------------------------


def gunshot(rng, body=180.0, crack=0.02, tail=0.08, length=0.3):
    out = silence(length)
    add(out, envelope(highpass(noise(rng, 0.06), 2000), 0.0005, crack), gain=0.9)
    add(out, envelope(lowpass(noise(rng, length), 1800), 0.001, tail), gain=0.8)
    add(out, envelope(tone(body, 0.15, body * 0.5), 0.001, 0.03), gain=0.7)
    return out


def burst(rng, shots, interval, **shot):
    length = shots * interval + 0.25
    out = silence(length)
    for k in range(shots):
        at = k * interval + rng.uniform(0.0, interval * 0.08)
        add(out, gunshot(rng, **shot), at=at, gain=rng.uniform(0.8, 1.0))
    return out


def boom(rng, size, length):
    """Cannon shots and explosions: a crack, filtered noise and a falling low tone."""
    out = silence(length)
    add(out, envelope(highpass(noise(rng, 0.08), 1500), 0.0005, 0.02), gain=0.6)
    add(out, envelope(lowpass(noise(rng, length), 900 / size), 0.004, 0.18 * size), gain=1.0)
    add(out, envelope(tone(70 / size ** 0.3, length, 35), 0.003, 0.22 * size), gain=0.8)
    return fade_out(out, 0.05)


def launch(rng, length, sweep_from, sweep_to):
    out = silence(length)
    add(out, envelope(highpass(noise(rng, 0.05), 1200), 0.0005, 0.03), gain=0.7)
    whoosh = bandpass(noise(rng, length), 300, 2500)
    whoosh = [v * math.sin(math.pi * i / len(whoosh)) for i, v in enumerate(whoosh)]
    add(out, whoosh, gain=0.8)
    add(out, envelope(tone(sweep_from, length, sweep_to, "saw"), 0.02, length / 2), gain=0.15)
    return fade_out(out, 0.05)


def metal(rng, base, length, partials=(1.0, 2.41, 3.93, 5.37)):
    out = silence(length)
    for k, ratio in enumerate(partials):
        freq = base * ratio * rng.uniform(0.98, 1.02)
        add(out, envelope(tone(freq, length), 0.0005, length / (2.0 + k)), gain=0.5 / (1 + k * 0.5))
    add(out, envelope(highpass(noise(rng, 0.03), 3000), 0.0003, 0.006), gain=0.5)
    return out


def thud(rng, length=0.15, cutoff=600):
    out = envelope(lowpass(noise(rng, length), cutoff), 0.001, length / 4)
    return add(out, envelope(tone(110, length, 60), 0.001, length / 5), gain=0.6)


def ricochet(rng):
    start = rng.uniform(2600, 3400)
    return fade_out(envelope(tone(start, 0.4, start * 0.4, vibrato=0.02, vibrato_rate=35), 0.002, 0.12), 0.05)


def whizz(rng):
    length = 0.28
    band = bandpass(noise(rng, length), 1500, 5000)
    return [v * math.sin(math.pi * i / len(band)) ** 2 for i, v in enumerate(band)]


def shell_miss(rng):
    out = silence(0.8)
    add(out, envelope(tone(rng.uniform(1700, 2000), 0.45, 650), 0.05, 0.4), gain=0.3)
    add(out, thud(rng, 0.3, 500), at=0.45)
    return fade_out(out, 0.05)


def grunt(rng, pitch):
    out = silence(0.4)
    voice = lowpass(tone(pitch, 0.3, pitch * 0.6, "saw", vibrato=0.03), 900)
    add(out, envelope(voice, 0.02, 0.1), gain=0.7)
    add(out, thud(rng, 0.2, 400), at=0.18, gain=0.5)
    return out


def wreck(rng, size):
    out = boom(rng, size, 0.8 + 0.2 * size)
    return add(out, metal(rng, 180 / size, 0.6), at=0.25, gain=0.5)


def collapse(rng, length):
    out = envelope(lowpass(noise(rng, length), 350), 0.05, length / 3)
    for _ in range(24):
        add(out, thud(rng, 0.08, 1200), at=rng.uniform(0.05, length * 0.7), gain=rng.uniform(0.2, 0.5))
    return fade_out(out, 0.1)


def alarm(rng):
    out = silence(0.8)
    for k in range(4):
        add(out, envelope(tone(660 if k % 2 == 0 else 880, 0.19, shape="square"), 0.005, 0.5), at=k * 0.2, gain=0.35)
    return lowpass(out, 4000)


def clicks(rng, hits, length):
    """Mechanical sequences (reloads): (time fraction, kind) pairs over a quiet handling noise."""
    out = [v * 0.04 for v in envelope(lowpass(noise(rng, length), 500), 0.1, length)]
    for fraction, kind in hits:
        at = fraction * length
        if kind == "click":
            add(out, metal(rng, 2400, 0.08), at=at, gain=0.5)
        elif kind == "clack":
            add(out, metal(rng, 900, 0.18), at=at, gain=0.7)
        elif kind == "slide":
            add(out, envelope(bandpass(noise(rng, 0.2), 800, 4000), 0.05, 0.08), at=at, gain=0.5)
        else:  # "clank": heavy breech or rack
            add(out, metal(rng, 260, 0.45), at=at, gain=0.9)
            add(out, thud(rng, 0.2, 700), at=at, gain=0.5)
    return fade_out(out, 0.03)


RELOADS = {
    # name: (seconds = the unit's reload pause, mechanical hits)
    "sfx_reload_rifle": (2.0, [(0.1, "clack"), (0.55, "clack"), (0.8, "slide"), (0.88, "click")]),
    "sfx_reload_mg": (3.0, [(0.08, "clack"), (0.3, "slide"), (0.6, "clack"), (0.85, "click")]),
    "sfx_reload_rocket": (3.0, [(0.1, "slide"), (0.5, "clank"), (0.85, "click")]),
    "sfx_reload_cannon_s": (2.5, [(0.1, "clank"), (0.7, "slide"), (0.85, "clank")]),
    "sfx_reload_cannon_m": (3.0, [(0.1, "clank"), (0.65, "slide"), (0.85, "clank")]),
    "sfx_reload_cannon_l": (4.0, [(0.08, "clank"), (0.5, "slide"), (0.7, "slide"), (0.88, "clank")]),
    "sfx_reload_missile": (4.0, [(0.1, "clank"), (0.45, "slide"), (0.8, "clank"), (0.9, "click")]),
    "sfx_reload_autocannon": (3.0, [(0.1, "clack"), (0.35, "clank"), (0.7, "slide"), (0.86, "clank")]),
}


def engine_loop(rng, fundamental, length, clank_rate=0.0, roughness=0.3):
    """A seamless loop: every frequency fits a whole number of times into the loop."""
    def fit(freq):
        return round(freq * length) / length

    n = int(round(length * RATE))
    out = [0.0] * n
    f0 = fit(fundamental)
    firing = fit(fundamental / 2)
    for i in range(n):
        t = i / RATE
        hum = sum(math.sin(2 * math.pi * f0 * h * t) / h for h in (1, 2, 3, 5))
        out[i] = hum * (0.7 + 0.3 * math.sin(2 * math.pi * firing * t))
    grit = bandpass(noise(rng, length), 80, 700, passes=2)
    add(out, grit, gain=roughness * 3)
    if clank_rate:
        step = 1.0 / fit(clank_rate)
        for k in range(int(round(length / step))):
            add(out, metal(rng, 420, 0.07), at=k * step, gain=0.25, wrap=True)
    return out


def footsteps(rng, length):
    out = silence(length)
    for k in range(4):
        step = add(thud(rng, 0.12, 900), envelope(highpass(noise(rng, 0.1), 2500), 0.002, 0.02), gain=0.3)
        add(out, step, at=k * length / 4 + rng.uniform(0, 0.02), gain=0.6, wrap=True)
    return out


def chirp(freqs, length=0.16, shape="triangle"):
    out = silence(length)
    step = length / len(freqs)
    for k, freq in enumerate(freqs):
        add(out, envelope(tone(freq, step, shape=shape), 0.003, step / 2), at=k * step, gain=0.5)
    return out


def radio(rng, beeps, length, pitch):
    out = [v * 0.15 for v in bandpass(noise(rng, length), 300, 3000)]
    for at in beeps:
        add(out, envelope(tone(pitch, 0.12, shape="square"), 0.005, 0.3), at=at, gain=0.25)
    return fade_out(out, 0.1)


def voice(rng, pitch, syllables):
    """A spoken-line stand-in: formant-filtered buzz syllables over radio hiss."""
    length = 0.08 + syllables * 0.12
    out = [v * 0.05 for v in bandpass(noise(rng, length), 300, 3000)]
    for k in range(syllables):
        formant = rng.choice((500, 700, 1100, 1500))
        buzz = bandpass(tone(pitch * rng.uniform(0.9, 1.15), 0.12, pitch * rng.uniform(0.8, 1.0), "saw"),
                        formant * 0.6, formant * 1.6)
        add(out, envelope(buzz, 0.015, 0.05), at=0.04 + k * 0.12, gain=1.2)
    return fade_out(out, 0.03)


NOTES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name, octave):
    return 440.0 * 2 ** ((NOTES[name[0]] + (1 if name.endswith("#") else -1 if name.endswith("b") else 0)
                          + 12 * (octave - 4) - 9) / 12)


def chord(*names):
    return [note(n[:-1], int(n[-1])) for n in names]


def jingle(chords, step, hold):
    length = step * (len(chords) - 1) + hold + 0.3
    out = silence(length)
    for k, chord in enumerate(chords):
        last = k == len(chords) - 1
        for freq in chord:
            add(out, envelope(tone(freq, hold if last else step * 1.5, shape="triangle"), 0.01, hold / 2 if last else step),
                at=k * step, gain=0.25)
    return fade_out(out, 0.2)


def synthesise(name, rng):
    """The samples of the sound `name`, chosen by its name's pattern."""
    if name in RELOADS:
        seconds, hits = RELOADS[name]
        return clicks(rng, hits, seconds)
    recipes = [
        ("sfx_rifle_shot", lambda: gunshot(rng, body=rng.uniform(170, 210))),
        ("sfx_mg_burst", lambda: burst(rng, 5, 0.08, body=160, length=0.25)),
        ("sfx_smg_burst", lambda: burst(rng, 6, 0.06, body=220, tail=0.05, length=0.2)),
        ("sfx_autocannon", lambda: burst(rng, 3, 0.18, body=110, tail=0.12, length=0.4)),
        ("sfx_rocket_launch", lambda: launch(rng, 0.7, 200, 500)),
        ("sfx_missile_launch", lambda: launch(rng, 0.9, 150, 700)),
        ("sfx_cannon_s", lambda: boom(rng, 0.8, 0.6)),
        ("sfx_cannon_m", lambda: boom(rng, 1.0, 0.8)),
        ("sfx_cannon_l", lambda: boom(rng, 1.3, 1.0)),
        ("sfx_hit_soft", lambda: thud(rng, 0.15, 700)),
        ("sfx_hit_metal", lambda: metal(rng, rng.uniform(480, 620), 0.35)),
        ("sfx_hit_concrete", lambda: add(thud(rng, 0.2, 1800), envelope(highpass(noise(rng, 0.1), 2500), 0.001, 0.03), gain=0.5)),
        ("sfx_explode_s", lambda: boom(rng, 1.0, 0.7)),
        ("sfx_explode_m", lambda: boom(rng, 1.4, 1.0)),
        ("sfx_explode_l", lambda: boom(rng, 1.8, 1.1)),
        ("sfx_ricochet", lambda: ricochet(rng)),
        ("sfx_whizz", lambda: whizz(rng)),
        ("sfx_shell_miss", lambda: shell_miss(rng)),
        ("sfx_ground_impact", lambda: thud(rng, 0.4, 500)),
        ("sfx_death_inf", lambda: grunt(rng, rng.uniform(130, 170))),
        ("sfx_vehicle_destroyed", lambda: wreck(rng, 1.2)),
        ("sfx_tank_destroyed", lambda: wreck(rng, 1.6)),
        ("sfx_building_collapse", lambda: collapse(rng, 1.2)),
        ("sfx_hq_destroyed", lambda: add(boom(rng, 2.0, 1.4), collapse(rng, 1.0), at=0.3, gain=0.6)),
        ("sfx_hq_alarm", lambda: alarm(rng)),
        ("sfx_select_inf", lambda: chirp([1200, 1500])),
        ("sfx_select_vehicle", lambda: chirp([900, 1150])),
        ("sfx_select_tank", lambda: chirp([700, 900])),
        ("sfx_select_building", lambda: chirp([600, 600], shape="square")),
        ("sfx_select_hq", lambda: chirp([500, 750, 1000], length=0.24)),
        ("sfx_fort_captured", lambda: jingle([chord("C5"), chord("E5"), chord("G5", "C6")], 0.12, 0.5)),
        ("sfx_artillery_blast", lambda: boom(rng, 1.5, 0.9)),
        ("sfx_heavy_shell_blast", lambda: boom(rng, 2.0, 1.2)),
        ("sfx_radio_briefing", lambda: radio(rng, [0.05, 0.25], 1.0, 1000)),
        ("sfx_radio_alarm", lambda: radio(rng, [0.05, 0.2, 0.35, 0.5, 0.65], 1.0, 1400)),
        ("sfx_radio_enemy", lambda: radio(rng, [0.1, 0.5], 1.0, 600)),
        ("loop_footsteps", lambda: footsteps(rng, 2.0)),
        ("loop_engine_light", lambda: engine_loop(rng, 60, 2.0, roughness=0.2)),
        ("loop_engine_apc", lambda: engine_loop(rng, 48, 2.0, clank_rate=4, roughness=0.3)),
        ("loop_tank_tracks_m", lambda: engine_loop(rng, 38, 2.0, clank_rate=8, roughness=0.4)),
        ("loop_tank_tracks_h", lambda: engine_loop(rng, 30, 2.0, clank_rate=6, roughness=0.5)),
        ("ui_button", lambda: add(envelope(tone(1000, 0.05), 0.0005, 0.01), envelope(highpass(noise(rng, 0.01), 3000), 0.0002, 0.002), gain=0.3)),
        ("ui_need_more", lambda: chirp([440, 330], length=0.3, shape="square")),
        ("ui_upgrade", lambda: jingle([chord("G5"), chord("B5"), chord("D6"), chord("G6")], 0.07, 0.35)),
        ("jingle_victory", lambda: jingle([chord("C4", "E4"), chord("E4", "G4"), chord("G4", "C5"),
                                           chord("C4", "E4", "G4", "C5")], 0.25, 1.4)),
        ("jingle_defeat", lambda: jingle([chord("G4", "Bb4"), chord("Eb4", "G4"), chord("C4", "Eb4"),
                                          chord("C3", "G3", "C4", "Eb4")], 0.35, 1.3)),
        ("vo_inf", lambda: voice(rng, rng.uniform(150, 190), rng.choice((2, 3)))),
        ("vo_veh", lambda: voice(rng, rng.uniform(120, 150), rng.choice((2, 3)))),
        ("vo_tank", lambda: voice(rng, rng.uniform(100, 130), rng.choice((2, 3)))),
        ("vo_def", lambda: voice(rng, rng.uniform(130, 160), 2)),
        ("vo_hq", lambda: voice(rng, rng.uniform(110, 140), 3)),
    ]
    for prefix, make in recipes:
        if name.startswith(prefix):
            return make()
    return None


# --- files -------------------------------------------------------------------------------


def loudest_window(samples):
    """RMS of the loudest LOUDNESS_WINDOW of the samples (all of them when shorter)."""
    width = max(1, min(len(samples), int(LOUDNESS_WINDOW * RATE)))
    energy = sum(v * v for v in samples[:width])
    loudest = energy
    for i in range(width, len(samples)):
        energy += samples[i] * samples[i] - samples[i - width] * samples[i - width]
        loudest = max(loudest, energy)
    return math.sqrt(max(loudest, 0.0) / width)


def gain_for(name, samples):
    """The gain that brings the sound to its kind's loudness, held under the peak ceiling."""
    target = next((level for prefix, level in LOUDNESS if name.startswith(prefix)), None)
    if target is None:
        raise SystemExit(f"no loudness for the sound name {name!r}; add one to LOUDNESS")
    peak = max((abs(v) for v in samples), default=0.0)
    loud = loudest_window(samples)
    if peak == 0.0 or loud == 0.0:
        return 1.0
    return min(10 ** (target / 20) / loud, PEAK_CEILING / peak)


def wav_bytes(samples, gain):
    scale = gain * 32767
    pcm = array.array("h", (max(-32768, min(32767, int(round(v * scale)))) for v in samples))
    if sys.byteorder == "big":
        pcm.byteswap()
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm.tobytes())
    return buffer.getvalue()


def wanted_files(assets):
    """(relative path, sound name) for every sound the tables name, without repeats."""
    files = {}
    for cells in table_rows(assets / "Infos/sound.txt"):
        if len(cells) < 4:
            raise SystemExit(f"sound.txt: row {','.join(cells)!r} has fewer than 4 cells")
        name, ext, flag = cells[1].strip(), cells[2].strip(), cells[3].strip()
        folder = "Audios" if flag == "0" else "Prefabs/Running/Audio"
        files[f"{folder}/{name}.{ext}"] = name
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--assets", type=Path, default=root / "assets", help="asset root (default: assets/)")
    parser.add_argument("--check", action="store_true", help="only compare with the files present")
    args = parser.parse_args()

    problems = []
    total = 0
    for relative, name in sorted(wanted_files(args.assets).items()):
        if not relative.endswith(".wav"):
            problems.append(f"{relative}: only .wav files can be made")
            continue
        samples = synthesise(name, random.Random(zlib.crc32(name.encode("utf-8"))))
        if samples is None:
            problems.append(f"{relative}: no recipe for the sound name {name!r}; add one to {Path(__file__).name}")
            continue
        data = wav_bytes(samples, gain_for(name, samples))
        total += len(data)
        if not write_or_check(args.assets / relative, data, args.check):
            problems.append(f"{relative}: missing or out of date")
    return report(problems, args.check, f"{total / 1e6:.2f} MB of sounds")


if __name__ == "__main__":
    sys.exit(main())
