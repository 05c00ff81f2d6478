"""The notation the scores are written in: pitches, melodic lines, chord progressions, the
figures that accompany them (bass, off-beat chords, arpeggios, held chords) and drum grids.

Times and lengths are in beats (quarter notes) from the start of the piece; pitches are MIDI
note numbers (c4 = 60). Everything is plain data, so a piece is the same on every run.
"""

import random
import re
from dataclasses import dataclass, field

LETTERS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
ACCENT = 18      # velocity added by the '>' mark
GATE = 0.92      # how much of its length a plain note sounds: a little air between notes
STACCATO = 0.45  # the same for a "'" mark


@dataclass(frozen=True)
class Note:
    start: float
    length: float
    pitch: int
    velocity: int


@dataclass
class Part:
    """One instrument of a piece: a track of its own in the MIDI file."""
    name: str
    program: int  # General MIDI program (0-based); on the drum channel, the kit
    notes: list = field(default_factory=list)
    drums: bool = False
    volume: int = 100  # channel volume, 0-127
    pan: int = 64      # 0 left, 64 centre, 127 right
    reverb: int = 40   # reverb send, 0-127


@dataclass
class Piece:
    name: str
    bpm: float
    beats_per_bar: int
    bars: int
    parts: list

    @property
    def beats(self):
        return self.bars * self.beats_per_bar

    @property
    def seconds(self):
        return self.beats * 60.0 / self.bpm


def pitch(name):
    """MIDI number of a note name: a letter, an optional '#' or 'b', an octave ("eb4" = 63)."""
    match = re.fullmatch(r"([a-g])([#b]?)(-?\d)", name)
    if not match:
        raise ValueError(f"not a note name: {name!r}")
    letter, accidental, octave = match.groups()
    shift = {"#": 1, "b": -1, "": 0}[accidental]
    return 12 * (int(octave) + 1) + LETTERS[letter] + shift


def _length(text):
    if "/" in text:
        top, bottom = text.split("/")
        return float(top) / float(bottom)
    return float(text)


def phrase(text, at=0.0, velocity=84, beats_per_bar=None, transpose=0):
    """Notes of a line such as "g4:1 a4:.5 b4:.5 | c5:2> r:1 e4+g4:1'".

    A token is one or more pitches joined by '+' (or 'r' for a rest), ':' and a length in
    beats (a decimal or a fraction such as 1/3), then any marks: '>' accent, "'" staccato,
    '-' held for its full length, '~' tied to the next token of the same pitches. '|' is a bar
    line: with `beats_per_bar` given, every complete bar must add up to it, which catches a
    mistyped length at once."""
    notes = []
    time = at
    bar_start = at
    tied = {}  # pitch -> (start, velocity) of a note still tied over
    for token in text.replace("|", " | ").split():
        if token == "|":
            if beats_per_bar is not None and abs(time - bar_start - beats_per_bar) > 1e-6:
                raise ValueError(f"a bar of {time - bar_start:g} beats, not {beats_per_bar}, before "
                                 f"beat {time - at:g} of {text!r}")
            bar_start = time
            continue
        match = re.fullmatch(r"([a-g#0-9+r-]+):([0-9./]+)([>'~-]*)", token)
        if not match:
            raise ValueError(f"not a note token: {token!r} in {text!r}")
        names, length_text, marks = match.groups()
        length = _length(length_text)
        if names != "r":
            strength = velocity + (ACCENT if ">" in marks else 0)
            gate = STACCATO if "'" in marks else 1.0 if ("-" in marks or "~" in marks) else GATE
            for name in names.split("+"):
                key = pitch(name) + transpose
                start, strength_now = tied.pop(key, (time, strength))
                if "~" in marks:
                    tied[key] = (start, strength_now)
                else:
                    notes.append(Note(start, time + length * gate - start, key, min(127, strength_now)))
        time += length
    if beats_per_bar is not None and time > bar_start and abs(time - bar_start - beats_per_bar) > 1e-6:
        raise ValueError(f"the last bar of {text!r} has {time - bar_start:g} beats, not {beats_per_bar}")
    if tied:
        raise ValueError(f"a tie leads nowhere at the end of {text!r}")
    return notes


# --- chords ------------------------------------------------------------------------------

QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11),
    "dim": (0, 3, 6), "dim7": (0, 3, 6, 9), "sus4": (0, 5, 7), "sus2": (0, 2, 7), "aug": (0, 4, 8),
    "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "add9": (0, 4, 7, 14), "madd9": (0, 3, 7, 14),
    "7sus4": (0, 5, 7, 10), "5": (0, 7, 12),
}


@dataclass(frozen=True)
class Chord:
    root: int       # pitch class 0-11
    intervals: tuple
    bass: int       # pitch class of the lowest note (the root unless written "C/E")
    start: float
    length: float

    def tones(self):
        """Pitch classes of the chord, root first."""
        return [(self.root + step) % 12 for step in self.intervals]


def _pitch_class(name):
    return (LETTERS[name[0].lower()] + {"#": 1, "b": -1}.get(name[1:2], 0)) % 12


def chord(symbol, start=0.0, length=4.0):
    """A chord from a symbol such as "Bb", "F/A", "Gm7", "C#dim", "D7sus4"."""
    match = re.fullmatch(r"([A-G][#b]?)([a-z0-9]*)(?:/([A-G][#b]?))?", symbol)
    if not match or match.group(2) not in QUALITIES:
        raise ValueError(f"not a chord symbol: {symbol!r}")
    root_name, quality, bass_name = match.groups()
    root = _pitch_class(root_name)
    return Chord(root, QUALITIES[quality], _pitch_class(bass_name) if bass_name else root, start, length)


def progression(text, at=0.0, beats_per_bar=4):
    """Chords of a line of bars such as "Bb | F/A | Gm:2 Eb:2 | F7 | %": the chords of a bar
    share it equally unless they give their own lengths; '%' repeats the bar before."""
    chords = []
    time = at
    previous = []
    for bar in text.split("|"):
        tokens = bar.split()
        if tokens == ["%"]:
            tokens = previous
        previous = tokens
        given = [_length(t.split(":")[1]) for t in tokens if ":" in t]
        free = [t for t in tokens if ":" not in t]
        share = (beats_per_bar - sum(given)) / len(free) if free else 0.0
        if share < 0 or (not free and abs(sum(given) - beats_per_bar) > 1e-6):
            raise ValueError(f"the chords of bar {bar!r} do not fill {beats_per_bar} beats")
        for token in tokens:
            symbol, _, length_text = token.partition(":")
            length = _length(length_text) if length_text else share
            chords.append(chord(symbol, time, length))
            time += length
    return chords


def voicing(chord_, low, high, previous=None):
    """The chord's tones in close position between `low` and `high`, the inversion nearest
    the voicing before it (smooth voice leading), or the one nearest the middle of the range."""
    tones = sorted(set(chord_.tones()))
    candidates = []
    for first in range(low, high + 1):
        if first % 12 not in tones:
            continue
        notes = [first]
        for _ in range(len(tones) - 1):
            notes.append(next(p for p in range(notes[-1] + 1, notes[-1] + 13) if p % 12 in tones))
        if notes[-1] <= high:
            candidates.append(notes)
    if not candidates:
        raise ValueError(f"no voicing of {tones} fits between {low} and {high}")
    if previous:
        centre = sum(previous) / len(previous)
    else:
        centre = (low + high) / 2
    return min(candidates, key=lambda notes: abs(sum(notes) / len(notes) - centre))


def _bass_pitch(chord_, degree, low):
    """Degree "1" (the bass note), "3", "5", "7" (the octave when the chord has none), "8",
    or "-5" (the fifth below), placed from `low` up."""
    base = low + (chord_.bass - low) % 12
    root = low + (chord_.root - low) % 12
    steps = chord_.intervals
    if degree == "1":
        return base
    if degree == "8":
        return base + 12
    if degree == "-5":
        return root + steps[2] - 12 if len(steps) > 2 else root - 5
    index = {"3": 1, "5": 2, "7": 3}[degree]
    return root + (steps[index] if index < len(steps) else 12)


def _cycle(chords, pattern, make):
    """Lays `pattern` (tokens "WHAT:LENGTH") from each chord's start, over again while the
    chord lasts, and calls make(chord, what, start, length) for every token that fits."""
    tokens = []
    for token in pattern.split():
        match = re.fullmatch(r"([^:]+):([0-9./]+)('?)", token)
        if not match:
            raise ValueError(f"not a pattern token: {token!r} in {pattern!r}")
        tokens.append((match.group(1) + match.group(3), _length(match.group(2))))
    notes = []
    for chord_ in chords:
        time = chord_.start
        end = chord_.start + chord_.length - 1e-6
        while time < end:
            for what, length in tokens:
                if time >= end:
                    break
                if what != "r":
                    notes += make(chord_, what, time, min(length, end + 1e-6 - time))
                time += length
    return notes


def bass(chords, pattern, low=36, velocity=88):
    """A bass line: pattern tokens are degrees of each chord ("1:1 5:1 1:1 5:1" = root and
    fifth on the beats), "r" a rest; a "'" after the length makes the note short."""
    def make(chord_, what, start, length):
        gate = STACCATO if what.endswith("'") else GATE
        return [Note(start, length * gate, _bass_pitch(chord_, what.rstrip("'"), low), velocity)]
    return _cycle(chords, pattern, make)


def comp(chords, pattern, low, high, velocity=70):
    """Chords struck in a rhythm: "x" is the whole voicing, "X" the same accented, "r" rest
    ("r:1 x:1 r:1 x:1" = the off-beat chords of a march)."""
    state = {"previous": None}

    def make(chord_, what, start, length):
        notes = voicing(chord_, low, high, state["previous"])
        state["previous"] = notes
        strength = min(127, velocity + (ACCENT if what == "X" else 0))
        return [Note(start, length * STACCATO * 1.4, p, strength) for p in notes]
    return _cycle(chords, pattern, make)


def arpeggio(chords, pattern, low, high, velocity=64):
    """Broken chords: tokens index the voicing from its lowest note, going on into the
    octaves above ("0:.5 1:.5 2:.5 3:.5" climbs the chord in quavers)."""
    state = {"previous": None}

    def make(chord_, what, start, length):
        notes = voicing(chord_, low, high, state["previous"])
        state["previous"] = notes
        index = int(what)
        return [Note(start, length * 1.6, notes[index % len(notes)] + 12 * (index // len(notes)), velocity)]
    return _cycle(chords, pattern, make)


def pad(chords, low, high, velocity=56, overlap=0.05):
    """Each chord held for its whole length, each voicing led smoothly from the last."""
    notes = []
    previous = None
    for chord_ in chords:
        previous = voicing(chord_, low, high, previous)
        notes += [Note(chord_.start, chord_.length + overlap, p, velocity) for p in previous]
    return notes


# --- drums -------------------------------------------------------------------------------

# General MIDI drum keys (the orchestra kit keeps the same keys).
KIT = {
    "kick": 36, "bass_drum": 35, "snare": 38, "rim": 37, "hat": 42, "open_hat": 46, "pedal_hat": 44,
    "crash": 49, "ride": 51, "splash": 55, "tom_low": 45, "tom_mid": 47, "tom_high": 50,
    "floor_tom": 41, "tambourine": 54, "cymbal": 57,
}
HITS = {"o": 54, "x": 86, "X": 112}


def drums(lines, at=0.0, steps_per_beat=4):
    """Drum grids, one line per instrument: "snare: x.x. xxX. ...". Each character is one
    step: '.' nothing, 'o' soft, 'x' a hit, 'X' an accent, 'r' a roll (two soft strokes in
    the step). Spaces and '|' only help the eye."""
    step = 1.0 / steps_per_beat
    notes = []
    for line in lines.strip().splitlines():
        name, _, grid = line.partition(":")
        key = KIT[name.strip()]
        cells = [c for c in grid if c not in " |"]
        for index, cell in enumerate(cells):
            time = at + index * step
            if cell == ".":
                continue
            if cell == "r":
                notes += [Note(time, step / 2, key, 62), Note(time + step / 2, step / 2, key, 70)]
            elif cell in HITS:
                notes.append(Note(time, step, key, HITS[cell]))
            else:
                raise ValueError(f"unknown drum stroke {cell!r} in {line!r}")
    return notes


def repeat(notes, times, every):
    """The notes again `times` times in all, each time `every` beats later."""
    return [Note(n.start + k * every, n.length, n.pitch, n.velocity) for k in range(times) for n in notes]


def humanise(notes, seed, timing=0.008, loudness=5):
    """Small, seeded changes of timing (in beats) and velocity, so that no two strokes are
    machine-identical; the same seed gives the same piece."""
    rng = random.Random(seed)
    out = []
    for n in notes:
        start = max(0.0, n.start + rng.uniform(-timing, timing))
        velocity = max(1, min(127, n.velocity + rng.randint(-loudness, loudness)))
        out.append(Note(start, n.length, n.pitch, velocity))
    return out
