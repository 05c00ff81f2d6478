"""The scores of the game's music: a march for each battlefield, a calmer theme for the home
screen, and tense pieces for the final battle and the endless mode.

A piece is a list of sections. Each section has its chords, its tune and the part that plays
it, maybe a second line over the tune, and a style in which the rest of the band accompanies.
Each piece is one loop: its last bar leads back into its first, and notes may ring on over the
loop point (the render plays the loop three times over and keeps the middle pass).
"""

from collections import defaultdict
from dataclasses import dataclass

from .notation import Part, Piece, arpeggio, bass, comp, drums, humanise, pad, phrase, progression

# General MIDI programs (0-based).
GLOCKENSPIEL = 9
XYLOPHONE = 13
CELLO = 42
CONTRABASS = 43
PIZZICATO = 45
HARP = 46
TIMPANI = 47
STRINGS = 48
SLOW_STRINGS = 49
CHOIR = 52
TRUMPET = 56
TROMBONE = 57
TUBA = 58
HORNS = 60
OBOE = 68
BASSOON = 70
CLARINET = 71
PICCOLO = 72
FLUTE = 73
ORCHESTRA_KIT = 48  # on the drum channel

LEAD = 104    # velocity of a tune
COUNTER = 76  # of a line over it


@dataclass(frozen=True)
class Section:
    bars: int
    chords: str                # progression(), one bar between bars lines
    style: object              # the accompaniment: style(band, chords, at, bars, busy, meter)
    tune: str = ""             # phrase() of the section's melody
    lead: str = ""             # the part that plays it
    counter: str = ""          # a second line, over the tune
    counter_part: str = ""
    counter_shift: int = 0     # semitones the second line is moved by


def compose(name, bpm, beats_per_bar, orchestra, sections):
    """The piece: sections one after another, each part's notes humanised with a seed of its
    own. `orchestra`: (part name, program, volume, pan, reverb) for every part, drums last."""
    band = defaultdict(list)
    at = 0
    for section in sections:
        chords = progression(section.chords, at=at, beats_per_bar=beats_per_bar)
        if section.tune:
            band[section.lead] += phrase(section.tune, at=at, velocity=LEAD, beats_per_bar=beats_per_bar)
        if section.counter:
            band[section.counter_part] += phrase(section.counter, at=at, velocity=COUNTER,
                                                 beats_per_bar=beats_per_bar, transpose=section.counter_shift)
        busy = {section.lead, section.counter_part} - {""}
        section.style(band, chords, at, section.bars, busy, beats_per_bar)
        at += section.bars * beats_per_bar
    unknown = set(band) - {entry[0] for entry in orchestra}
    if unknown:
        raise ValueError(f"{name}: parts without an instrument: {sorted(unknown)}")
    parts = []
    for part_name, program, volume, pan, reverb in orchestra:
        notes = humanise(band[part_name], f"{name}/{part_name}")
        parts.append(Part(part_name, program, notes, drums=part_name == "Drums", volume=volume, pan=pan,
                          reverb=reverb))
    return Piece(name, bpm=bpm, beats_per_bar=beats_per_bar, bars=at // beats_per_bar, parts=parts)


# --- accompaniment styles ----------------------------------------------------------------

GRID_BAR = 4  # beats in a bar of the drum grids below: 16 semiquavers of 4/4
MARCH_SNARE = {
    # Two bars each.
    "full": "x..x x..x X..x r.x. | x..x x..x X.xx x.rX",
    "light": "o..o o... o..o o.r. | o..o o... o.oo o.r.",
    "drive": "x.xx x.xx X.xx x.xx | x.xx x.xx X.xx rrrX",
}
BASS_DRUM = "X... .... x... .... | X... .... x... ...."
CYMBALS = "X... .... .... .... | .... .... x... ...."
ROLL_IN = "rrrr rrrr rrrr rrrX"


def march_drums(band, at, bars, snare, cymbals=False):
    """Snare of the given kind, bass drum on one and three, cymbals with it when asked, and a
    roll on the last bar into the next section."""
    lines = f"snare: {MARCH_SNARE[snare]}\nbass_drum: {BASS_DRUM}"
    if cymbals:
        lines += f"\ncymbal: {CYMBALS}"
    last_bar = at + (bars - 1) * GRID_BAR
    for bar in range(0, bars - 1, 2):
        band["Drums"] += [n for n in drums(lines, at=at + bar * GRID_BAR) if n.start < last_bar]
    band["Drums"] += drums(f"snare: {ROLL_IN}\nbass_drum: X... .... x... ....", at=last_bar)


def _off_beats(band, chords, busy, parts, velocity):
    """Off-beat chords on two and four, by every part of `parts` (name, low, high) that is not
    busy with a line of its own."""
    for part, low, high in parts:
        if part not in busy:
            band[part] += comp(chords, "r:1 x:1 r:1 x:1", low, high, velocity=velocity)


def tutti(band, chords, at, bars, busy, meter):
    """The whole band: tuba and timpani on one and three, brass off the beat, strings held,
    full snare with cymbals."""
    band["Tuba"] += bass(chords, "1:1 r:1 5:1 r:1", low=33, velocity=90)
    band["Timpani"] += bass(chords, "1:1 r:1 5:1 r:1", low=40, velocity=80)
    _off_beats(band, chords, busy, [("Horns", 53, 67), ("Trombone", 46, 60)], 70)
    band["Strings"] += pad(chords, 55, 72, velocity=60)
    march_drums(band, at, bars, "full", cymbals=True)


def light(band, chords, at, bars, busy, meter):
    """Half the band: a softer tuba, horns off the beat, strings held, a light snare."""
    band["Tuba"] += bass(chords, "1:1 r:1 5:1 r:1", low=33, velocity=76)
    _off_beats(band, chords, busy, [("Horns", 53, 67)], 60)
    band["Strings"] += pad(chords, 52, 69, velocity=54)
    march_drums(band, at, bars, "light")


def flowing(band, chords, at, bars, busy, meter):
    """Strings running in quavers over a plucked bass, a light snare: a march near water."""
    band["Strings"] += arpeggio(chords, "0:.5 1:.5 2:.5 3:.5 2:.5 1:.5 0:.5 1:.5", 55, 70, velocity=56)
    band["Pizzicato"] += bass(chords, "1:1 5:1 1:1 5:1", low=38, velocity=84)
    _off_beats(band, chords, busy, [("Horns", 53, 67)], 56)
    march_drums(band, at, bars, "light")


def trio(band, chords, at, bars, busy, meter):
    """The quiet middle of a march: plucked bass, low strings, rim clicks on the beat."""
    band["Pizzicato"] += bass(chords, "1:1 5:1 1:1 5:1", low=38, velocity=82)
    band["Strings"] += pad(chords, 50, 66, velocity=62)
    band["Drums"] += [n for bar in range(bars - 1)
                      for n in drums("rim: x... o... x... o...", at=at + bar * meter)]
    band["Drums"] += drums("snare: o.o. o.o. rrrr rrrX", at=at + (bars - 1) * meter)


def staccato(band, chords, at, bars, busy, meter):
    """Street fighting: short bass quavers, plucked off-beats, a dry snare."""
    band["Bassoon"] += bass(chords, "1:.5' r:.5 1:.5' 5:.5' 8:.5' r:.5 5:.5' 1:.5'", low=36, velocity=86)
    band["Pizzicato"] += comp(chords, "r:.5 x:.5 r:.5 x:.5 r:.5 x:.5 r:.5 x:.5", 55, 67, velocity=62)
    band["Strings"] += pad(chords, 48, 60, velocity=46)
    march_drums(band, at, bars, "light")


def build(band, chords, at, bars, busy, meter):
    """A climb: strings in semiquavers, bass in driving quavers, brass stabs, timpani and a
    snare that keeps pushing."""
    band["Strings"] += arpeggio(chords, "0:.25 1:.25 2:.25 1:.25", 55, 72, velocity=58)
    band["Tuba"] += bass(chords, "1:.5' 1:.5' 1:.5' 1:.5' 1:.5' 1:.5' 5:.5' 8:.5'", low=33, velocity=84)
    if "Trombone" not in busy:
        band["Trombone"] += comp(chords, "X:.5 r:1 x:.5 r:1 x:.5 r:.5", 46, 60, velocity=74)
    band["Timpani"] += bass(chords, "1:1 1:1 1:1 1:.5 1:.5", low=40, velocity=76)
    if "Choir" not in busy:
        band["Choir"] += pad(chords, 57, 72, velocity=58)
    march_drums(band, at, bars, "drive")


def storm(band, chords, at, bars, busy, meter):
    """The tense pieces' engine: semiquaver strings, a pounding low line, timpani, brass
    stabs on the off-beats, a driving snare and cymbals."""
    build(band, chords, at, bars, busy, meter)
    _off_beats(band, chords, busy, [("Horns", 53, 67)], 72)
    band["Drums"] += [n for bar in range(0, bars - 1, 2) for n in drums(f"cymbal: {CYMBALS}", at=at + bar * GRID_BAR)]


def gallop(band, chords, at, bars, busy, meter):
    """Endless riders: a galloping low line (a quaver and two semiquavers), toms under the
    snare, held choir, brass off the beat."""
    band["Cello"] += bass(chords, "1:.5' 1:.25' 1:.25' 1:.5' 1:.25' 1:.25' 1:.5' 1:.25' 1:.25' 5:.5' 8:.25' 5:.25'",
                          low=38, velocity=88)
    band["Tuba"] += bass(chords, "1:2 5:2", low=33, velocity=80)
    band["Choir"] += pad(chords, 57, 72, velocity=54)
    _off_beats(band, chords, busy, [("Horns", 53, 67), ("Trombone", 46, 60)], 68)
    pattern = ("tom_low: X..x x..x X..x x..x | X..x x..x X..x x.xx\n"
               "snare: .... X... .... X... | .... X... .... X.rr\n"
               "cymbal: X... .... .... .... | .... .... .... ....")
    for bar in range(0, bars, 2):
        band["Drums"] += drums(pattern, at=at + bar * GRID_BAR)


def breakdown(band, chords, at, bars, busy, meter):
    """The floor drops away: choir and low strings held, timpani and toms alone, rising
    strings on the last bars."""
    band["Strings"] += pad(chords, 45, 62, velocity=60)
    band["Timpani"] += bass(chords, "1:1.5 1:.5 r:1 1:1", low=40, velocity=74)
    for bar in range(bars):
        band["Drums"] += drums("tom_low: X... ..x. .... x... \nfloor_tom: .... .... X... ....", at=at + bar * meter)
    tail = [c for c in chords if c.start >= at + (bars - 2) * meter]
    band["Cello"] += arpeggio(tail, "0:.25 1:.25 2:.25 3:.25", 45, 60, velocity=70)


def fanfare(band, chords, at, bars, busy, meter):
    """A turn back to the start: brass chords on every beat over a snare roll."""
    band["Trombone"] += comp(chords, "X:1 x:1 x:1 x:1", 46, 60, velocity=80)
    band["Horns"] += comp(chords, "X:1 x:1 x:1 x:1", 55, 69, velocity=80)
    band["Tuba"] += bass(chords, "1:1 1:1 1:1 1:1", low=33, velocity=90)
    band["Strings"] += arpeggio(chords, "0:.25 1:.25 2:.25 3:.25", 55, 74, velocity=62)
    for bar in range(bars):
        band["Drums"] += drums("snare: rrrr rrrr rrrr rrrr\nbass_drum: X... X... X... X...", at=at + bar * meter)


def serenade(band, chords, at, bars, busy, meter):
    """The home theme's bed: harp arpeggios, held strings, a bass note to each bar."""
    band["Harp"] += arpeggio(chords, "0:.5 1:.5 2:.5 3:.5 2:.5 1:.5", 53, 69, velocity=58)
    band["Strings"] += pad(chords, 50, 65, velocity=50)
    band["Bass"] += bass(chords, "1:3", low=36, velocity=66)


def glowing(band, chords, at, bars, busy, meter):
    """The home theme's return: the bed with a horn chord under it and a glockenspiel touch
    at every other bar."""
    serenade(band, chords, at, bars, busy, meter)
    band["Horns"] += pad(chords, 53, 65, velocity=46)
    band["Glockenspiel"] += arpeggio(chords[::2], "2:1 r:2", 76, 91, velocity=46)


# --- 主页: the calm theme of the home screen, F major, 3/4 --------------------------------

HOME_A = "a4:2 c5:1 | f5:1.5 e5:.5 d5:1 | c5:2 a4:1 | g4:3 | a4:2 c5:1 | d5:1.5 c5:.5 bb4:1 | g4:1.5 a4:.5 bb4:1 | a4:3"
HOME_A_CHORDS = "F | Bb | F | C | F | Gm | C7 | F"
HOME_A2 = "a4:2 c5:1 | f5:1.5 e5:.5 d5:1 | c5:2 a4:1 | g4:3 | a4:2 c5:1 | f5:2 e5:1 | e5:1.5 d5:.5 e5:1 | f5:3"
HOME_A2_CHORDS = "F | Bb | F | C7 | F | Bb:2 C:1 | C7 | F"
HOME_CELLO = "c4:3 | d4:2 f4:1 | c4:2 a3:1 | bb3:2 g3:1 | a3:2 c4:1 | d4:2 e4:1 | g3:1 bb3:1 c4:1 | a3:3"
HOME_B = "d5:2 e5:1 | f5:1.5 e5:.5 d5:1 | c5:2 a4:1 | bb4:2 a4:1 | d5:2 f5:1 | a5:1.5 g5:.5 f5:1 | e5:1.5 d5:.5 c#5:1 | e5:2 c5:1"
HOME_B_CHORDS = "Dm | Bb | F | Gm:2 A7:1 | Dm | F | A7 | C7"
HOME_A3 = "a4:2 c5:1 | f5:1.5 e5:.5 d5:1 | c5:2 a4:1 | g4:3 | a4:2 c5:1 | d5:1.5 c5:.5 bb4:1 | bb4:1.5 a4:.5 g4:1 | g4:2 c5:1"
HOME_A3_CHORDS = "F | Bb | F | C7 | F | Gm | Gm7 | C7sus4:2 C7:1"
HOME_FLUTE = "c6:3 | d6:3 | c6:2 a5:1 | g5:1 bb5:1 e6:1 | f6:3 | g5:3 | f5:1 g5:1 bb5:1 | c6:2 bb5:1"
HOME_ORCHESTRA = [
    ("Flute", FLUTE, 100, 50, 70), ("Oboe", OBOE, 96, 76, 70), ("Violins", STRINGS, 92, 40, 75),
    ("Cello", CELLO, 90, 84, 70), ("Horns", HORNS, 70, 60, 75), ("Harp", HARP, 92, 70, 70),
    ("Strings", SLOW_STRINGS, 80, 64, 80), ("Bass", CONTRABASS, 84, 64, 60),
    ("Glockenspiel", GLOCKENSPIEL, 64, 90, 80),
]


def bgm_home():
    return compose("bgm_home", 84, 3, HOME_ORCHESTRA, [
        Section(8, HOME_A_CHORDS, serenade, HOME_A, "Flute"),
        Section(8, HOME_A2_CHORDS, serenade, HOME_A2, "Flute", HOME_CELLO, "Cello"),
        Section(8, HOME_B_CHORDS, serenade, HOME_B, "Oboe"),
        Section(8, HOME_A3_CHORDS, glowing, HOME_A3, "Violins", HOME_FLUTE, "Flute"),
    ])


# --- 麦田平原: a bright march in B flat ----------------------------------------------------

PLAINS_A = ("bb4:1.5 c5:.5 d5:1 bb4:1 | f5:2> d5:1 bb4:1 | c5:1.5 d5:.5 eb5:1 c5:1 | g5:2> f5:2 | "
            "eb5:1.5 d5:.5 c5:1 a4:1 | d5:1.5 c5:.5 bb4:1 g4:1 | c5:1 f4:1 a4:1 c5:1 |")
PLAINS_A_CHORDS = "Bb | Bb | Cm | Eb:2 F7:2 | F7 | Gm | F | Bb:2 F7:2"
PLAINS_B = ("d5:2 c5:1 bb4:1 | a4:1.5 bb4:.5 c5:2 | eb5:2 d5:1 c5:1 | bb4:1.5 c5:.5 d5:2 | "
            "g5:2 f5:1 eb5:1 | d5:1 eb5:1 f5:2 | c5:1.5 d5:.5 eb5:1 c5:1 | d5:2 r:1 ab4:1")
PLAINS_B_CHORDS = "Gm | F | Cm | Bb | Eb | Bb/D | Cm:2 F7:2 | Bb:2 Bb7:2"
PLAINS_TRIO = ("g4:2 bb4:1 eb5:1 | d5:1.5 c5:.5 bb4:2 | ab4:1 c5:1 f5:1 eb5:1 | d5:2 bb4:2 | "
               "g4:1 ab4:1 bb4:1 eb5:1 | g5:1.5 f5:.5 eb5:1 c5:1 | c5:1 eb5:1 d5:1 f5:1 | eb5:2 r:1 f4:.5 a4:.5")
PLAINS_TRIO_CHORDS = "Eb | Bb7 | Fm7 | Bb7 | Eb | Cm | Ab:2 Bb7:2 | Eb:2 F7:2"
PLAINS_COUNTER = ("d6:4 | r:1 bb5:.5 c6:.5 d6:.5 c6:.5 bb5:.5 a5:.5 | eb6:4 | "
                  "r:.5 g5:.5 bb5:.5 eb6:.5 r:.5 a5:.5 c6:.5 eb6:.5 | c6:2 a5:2 | bb5:2 g5:2 | "
                  "a5:1 c6:1 f6:1 c6:1 | d6:2 r:2")
MARCH_ORCHESTRA = [
    ("Trumpet", TRUMPET, 118, 58, 50), ("Horns", HORNS, 100, 44, 60), ("Trombone", TROMBONE, 84, 84, 50),
    ("Tuba", TUBA, 100, 70, 35), ("Clarinet", CLARINET, 100, 52, 55), ("Piccolo", PICCOLO, 80, 76, 55),
    ("Strings", STRINGS, 86, 64, 70), ("Pizzicato", PIZZICATO, 96, 80, 45), ("Timpani", TIMPANI, 84, 64, 55),
    ("Drums", ORCHESTRA_KIT, 90, 64, 45),
]


def bgm_battle_plains():
    return compose("bgm_battle_plains", 120, 4, MARCH_ORCHESTRA, [
        Section(8, PLAINS_A_CHORDS, tutti, PLAINS_A + " bb4:2> r:1 a4:.5 c5:.5", "Trumpet"),
        Section(8, PLAINS_B_CHORDS, light, PLAINS_B, "Horns"),
        Section(8, PLAINS_TRIO_CHORDS, trio, PLAINS_TRIO, "Clarinet"),
        Section(8, PLAINS_A_CHORDS, tutti, PLAINS_A + " bb4:2> r:1 f4:.5 a4:.5", "Trumpet", PLAINS_COUNTER,
                "Piccolo"),
    ])


# --- 银河谷: a horn march in D minor, with running strings ---------------------------------

VALLEY_A = ("d4:1.5 e4:.5 f4:1 a4:1 | g4:1.5 f4:.5 e4:1 c4:1 | d4:1 f4:1 bb4:1 a4:1 | a4:3> r:1 | "
            "d5:1.5 c5:.5 a4:1 f4:1 | g4:1.5 a4:.5 bb4:1 d5:1 | bb4:1 g4:1 a4:1 c#5:1 |")
VALLEY_A_CHORDS = "Dm | C | Bb | A | Dm | Gm | Gm:2 A7:2 | Dm"
VALLEY_B = ("c5:1.5 d5:.5 f5:1 c5:1 | d5:1.5 c5:.5 bb4:1 d5:1 | c5:1 a4:1 f4:1 a4:1 | g4:2 c5:2 | "
            "d5:1.5 e5:.5 f5:1 d5:1 | bb4:1.5 c5:.5 d5:1 f5:1 | g5:1.5 f5:.5 e5:1 c5:1 | f5:2 r:1 eb5:1")
VALLEY_B_CHORDS = "F | Bb | F | C | Dm | Bb | C7 | F:2 F7:2"
VALLEY_C = ("d5:3 c5:.5 bb4:.5 | bb4:2 d5:2 | eb5:3 d5:.5 c5:.5 | c5:2 a4:2 | "
            "d5:1.5 eb5:.5 f5:2 | g5:2 f5:1 eb5:1 | d5:2 c#5:2 | e5:2 r:1 a4:1")
VALLEY_C_CHORDS = "Bb | Gm | Eb | F | Bb | Eb:2 F7:2 | Gm:2 A7:2 | A7"
VALLEY_COUNTER = ("a5:.5 f5:.5 d5:.5 f5:.5 a5:.5 d6:.5 a5:.5 f5:.5 | g5:.5 e5:.5 c5:.5 e5:.5 g5:.5 c6:.5 g5:.5 e5:.5 | "
                  "f5:.5 d5:.5 bb4:.5 d5:.5 f5:.5 bb5:.5 f5:.5 d5:.5 | e5:.5 c#5:.5 a4:.5 c#5:.5 e5:.5 a5:.5 e5:.5 c#5:.5 | "
                  "d6:2 c6:1 a5:1 | bb5:2 d6:2 | g5:1 bb5:1 a5:1 g5:1 | f5:2 r:2")
VALLEY_ORCHESTRA = [
    ("Horns", HORNS, 110, 48, 65), ("Trumpet", TRUMPET, 100, 70, 55), ("Violins", STRINGS, 100, 40, 70),
    ("Trombone", TROMBONE, 82, 84, 50), ("Tuba", TUBA, 96, 70, 40), ("Flute", FLUTE, 90, 78, 60),
    ("Strings", STRINGS, 84, 60, 70), ("Pizzicato", PIZZICATO, 96, 80, 45), ("Timpani", TIMPANI, 84, 64, 55),
    ("Drums", ORCHESTRA_KIT, 92, 64, 50),
]


def bgm_battle_valley():
    return compose("bgm_battle_valley", 108, 4, VALLEY_ORCHESTRA, [
        Section(8, VALLEY_A_CHORDS, flowing, VALLEY_A + " d5:2> r:1 a4:1", "Horns"),
        Section(8, VALLEY_B_CHORDS, tutti, VALLEY_B, "Trumpet"),
        Section(8, VALLEY_C_CHORDS, trio, VALLEY_C, "Violins"),
        Section(8, VALLEY_A_CHORDS, tutti, VALLEY_A + " d5:2> r:1 a3:1", "Horns", VALLEY_COUNTER, "Flute"),
    ])


# --- 旧港镇: a staccato street march in C minor ---------------------------------------------

TOWN_A = ("g4:.5' g4:.5' c5:.5' d5:.5' eb5:1 d5:.5' c5:.5' | b4:.5' c5:.5' d5:.5' b4:.5' g4:2 | "
          "c5:.5' eb5:.5' g5:.5' eb5:.5' f5:.5' eb5:.5' d5:.5' c5:.5' | d5:1.5 b4:.5 g4:2 | "
          "f4:.5' ab4:.5' c5:.5' f5:.5' eb5:1 d5:.5' c5:.5' | eb5:.5' d5:.5' c5:.5' g4:.5' c5:2 | "
          "ab4:.5' c5:.5' eb5:.5' c5:.5' b4:.5' d5:.5' f5:.5' d5:.5' | c5:2> r:2")
TOWN_A_CHORDS = "Cm | G7 | Cm | G | Fm | Cm | Ab:2 G7:2 | Cm"
TOWN_B = ("bb4:1.5 g4:.5 eb5:2 | d5:1.5 c5:.5 bb4:2 | c5:1 eb5:1 g5:1.5 f5:.5 | eb5:2 d5:2 | "
          "g5:1.5 f5:.5 eb5:1 bb4:1 | c5:1.5 d5:.5 eb5:1 ab5:1 | ab5:1 f5:1 d5:1 b4:1 | g4:2> r:2")
TOWN_B_CHORDS = "Eb | Bb | Cm | Ab:2 Bb:2 | Eb | Ab | Fm:2 G7:2 | G7"
TOWN_C = "c5:4 | d5:4 | c5:4 | b4:4 | c5:4 | d5:4 | f5:4 | g5:2 f5:1 d5:1"
TOWN_C_CHORDS = "Ab | Bb | Fm | G | Ab | Bb | Db | G7"
TOWN_ORCHESTRA = [
    ("Clarinet", CLARINET, 104, 52, 45), ("Xylophone", XYLOPHONE, 80, 76, 45), ("Trumpet", TRUMPET, 104, 60, 50),
    ("Horns", HORNS, 90, 44, 55), ("Trombone", TROMBONE, 86, 84, 45), ("Tuba", TUBA, 96, 70, 35),
    ("Bassoon", BASSOON, 96, 66, 40), ("Choir", CHOIR, 70, 64, 70), ("Strings", STRINGS, 84, 64, 60),
    ("Pizzicato", PIZZICATO, 92, 86, 40), ("Timpani", TIMPANI, 84, 64, 50), ("Drums", ORCHESTRA_KIT, 96, 64, 40),
]


def bgm_battle_town():
    return compose("bgm_battle_town", 126, 4, TOWN_ORCHESTRA, [
        Section(8, TOWN_A_CHORDS, staccato, TOWN_A, "Clarinet", TOWN_A, "Xylophone", 12),
        Section(8, TOWN_B_CHORDS, tutti, TOWN_B, "Trumpet"),
        Section(8, TOWN_C_CHORDS, build, TOWN_C, "Trumpet"),
        Section(8, TOWN_A_CHORDS, tutti, TOWN_A, "Trumpet", TOWN_A, "Clarinet", -12),
    ])


# --- 鹰脊山: a heavy march in E minor, low brass and timpani -------------------------------

RIDGE_A = ("e4:1.5 b4:.5 b4:2 | c5:1 b4:1 a4:1 g4:1 | a4:1.5 e4:.5 a4:1 c5:1 | b4:3> r:1 | "
           "e5:1.5 d5:.5 b4:1 g4:1 | a4:1.5 b4:.5 c5:1 e5:1 | g4:1 e4:1 d#4:1 f#4:1 |")
RIDGE_A_CHORDS = "Em | C:2 Am7:2 | Am | B | Em | Am | C:2 B7:2 | Em"
RIDGE_B = ("d5:2 b4:1 d5:1 | f#5:1.5 e5:.5 a4:2 | g5:2 f#5:1 e5:1 | e5:1.5 d5:.5 c5:2 | "
           "b4:1 d5:1 g5:1 f#5:1 | e5:2 c5:2 | d5:1.5 e5:.5 f#5:1 a5:1 | g5:2 f#5:2")
RIDGE_B_CHORDS = "G | D/F# | Em | C | G/B | Am | D | C:2 B7:2"
RIDGE_CALL = "b4:1.5 b4:.5 e5:2 | e5:1.5 e5:.5 g5:2 | a5:1.5 g5:.5 e5:1 c5:1 | b4:2> d#5:1 f#5:1"
RIDGE_CALL_CHORDS = "Em | C | Am | B7"
RIDGE_ORCHESTRA = [
    ("Horns", HORNS, 112, 48, 70), ("Violins", STRINGS, 100, 40, 75), ("Trumpet", TRUMPET, 104, 66, 65),
    ("Trombone", TROMBONE, 92, 84, 60), ("Tuba", TUBA, 104, 70, 45), ("Choir", CHOIR, 72, 64, 80),
    ("Strings", STRINGS, 86, 60, 75), ("Timpani", TIMPANI, 100, 64, 65), ("Drums", ORCHESTRA_KIT, 92, 64, 55),
]


def bgm_battle_ridge():
    return compose("bgm_battle_ridge", 100, 4, RIDGE_ORCHESTRA, [
        Section(8, RIDGE_A_CHORDS, light, RIDGE_A + " e4:2> r:2", "Horns"),
        Section(8, RIDGE_B_CHORDS, tutti, RIDGE_B, "Violins"),
        Section(4, RIDGE_CALL_CHORDS, build, RIDGE_CALL, "Trumpet"),
        Section(8, RIDGE_A_CHORDS, tutti, RIDGE_A + " e4:2> r:1 b3:1", "Horns", RIDGE_A + " e4:2> r:2", "Trumpet"),
    ])


# --- 黑石要塞: brass and choir before the fortress, A minor --------------------------------

FORTRESS_A = ("a3:1 a3:.5 b3:.5 c4:1 e4:1 | a4:2 g4:1 e4:1 | f4:1.5 e4:.5 c4:1 a3:1 | e4:2> g#3:2 | "
              "d4:1 f4:1 a4:1.5 g4:.5 | e4:1.5 d4:.5 c4:1 a3:1 | d4:1 f4:1 e4:1 g#4:1 | a4:2> r:2")
FORTRESS_A_CHORDS = "Am | Am | F | E | Dm | Am | Dm:2 E7:2 | Am"
FORTRESS_B = ("c5:1.5 a4:.5 f4:1 a4:1 | g4:1.5 c5:.5 e5:2 | f5:1.5 e5:.5 d5:1 a4:1 | b4:2 d5:2 | "
              "a4:1 c5:1 f5:1.5 e5:.5 | e5:1.5 d5:.5 c5:1 g4:1 | f5:1 d5:1 b4:1 g#4:1 | a4:2 r:1 c#5:1")
FORTRESS_B_CHORDS = "F | C | Dm | G | F | C/E | Dm:2 E7:2 | Am:2 A7:2"
FORTRESS_C = "d5:2 f5:2 | f5:2 d5:2 | e5:2 g5:2 | e5:4 | a5:2 f5:2 | g5:2 d5:2 | f5:2 e5:2 | e5:2 d5:1 b4:1"
FORTRESS_C_CHORDS = "Dm | Bb | C | A | Dm | Gm | Bb:2 C:2 | E7"
FORTRESS_ORCHESTRA = [
    ("Trombone", TROMBONE, 108, 70, 60), ("Horns", HORNS, 104, 48, 65), ("Trumpet", TRUMPET, 104, 60, 60),
    ("Choir", CHOIR, 100, 64, 85), ("Tuba", TUBA, 104, 70, 45), ("Strings", STRINGS, 90, 64, 75),
    ("Timpani", TIMPANI, 100, 64, 65), ("Drums", ORCHESTRA_KIT, 96, 64, 55),
]


def bgm_battle_fortress():
    return compose("bgm_battle_fortress", 116, 4, FORTRESS_ORCHESTRA, [
        Section(8, FORTRESS_A_CHORDS, light, FORTRESS_A, "Trombone"),
        Section(8, FORTRESS_B_CHORDS, tutti, FORTRESS_B, "Trumpet"),
        Section(8, FORTRESS_C_CHORDS, build, FORTRESS_C, "Choir"),
        Section(8, FORTRESS_A_CHORDS, tutti, FORTRESS_A, "Trombone", FORTRESS_A, "Trumpet", 12),
    ])


# --- 黑石决战: the final push, C minor, relentless ----------------------------------------

FINAL_INTRO_CHORDS = "Cm | Cm | Ab | G"
FINAL_A = ("c4:1.5 d4:.5 eb4:1 g4:1 | c5:2 b4:1 g4:1 | ab4:1.5 g4:.5 f4:1 eb4:1 | c4:2 f4:2 | "
           "f4:1.5 g4:.5 ab4:1 c5:1 | db5:2 c5:1 ab4:1 | b4:1.5 c5:.5 d5:1 b4:1 | g4:2> r:2")
FINAL_A_CHORDS = "Cm | Cm:2 G:2 | Ab | Ab:2 Fm:2 | Fm | Db | G | G7"
FINAL_B = ("g5:2 eb5:1 c5:1 | f5:1.5 ab5:.5 f5:1 db5:1 | eb5:1.5 g5:.5 eb5:1 c5:1 | db5:2 f5:2 | "
           "c5:1 eb5:1 ab5:1.5 g5:.5 | f5:1.5 d5:.5 bb4:1 d5:1 | d5:2 eb5:2 | b4:2> d5:1 f5:1")
FINAL_B_CHORDS = "Cm | Db | Cm | Db | Ab | Bb | G:2 Ab:2 | G7"
FINAL_C = "c5:4 | d5:4 | eb5:4 | f5:4 | eb5:4 | f5:4 | ab5:2 bb5:2 | b5:2 g5:2"
FINAL_C_CHORDS = "Ab | Bb | Cm | Db | Ab | Bb | Db:2 Eb:2 | G7"
TENSE_ORCHESTRA = [
    ("Horns", HORNS, 108, 48, 60), ("Trumpet", TRUMPET, 106, 62, 55), ("Trombone", TROMBONE, 90, 84, 50),
    ("Tuba", TUBA, 100, 70, 40), ("Cello", CELLO, 96, 76, 45), ("Choir", CHOIR, 86, 64, 80),
    ("Strings", STRINGS, 88, 54, 60), ("Timpani", TIMPANI, 100, 64, 55), ("Drums", ORCHESTRA_KIT, 100, 64, 45),
]


def bgm_battle_final():
    return compose("bgm_battle_final", 136, 4, TENSE_ORCHESTRA, [
        Section(4, FINAL_INTRO_CHORDS, build),
        Section(8, FINAL_A_CHORDS, storm, FINAL_A, "Horns"),
        Section(8, FINAL_B_CHORDS, storm, FINAL_B, "Trumpet"),
        Section(8, FINAL_C_CHORDS, build, FINAL_C, "Trumpet"),
        Section(8, FINAL_A_CHORDS, storm, FINAL_A, "Horns", FINAL_A, "Trumpet", 12),
    ])


# --- 无尽模式: the endless ride, D minor --------------------------------------------------

ENDLESS_A = ("d4:1.5 f4:.5 a4:1 d5:1 | c5:1.5 bb4:.5 g4:1 e4:1 | f4:1.5 g4:.5 bb4:1 d5:1 | c#5:2> a4:2 | "
             "d5:1 e5:.5 f5:.5 a5:1 f5:1 | e5:1.5 d5:.5 c5:1 g4:1 | bb4:1 d5:1 g4:1 bb4:1 | a4:2> e4:1 c#4:1")
ENDLESS_A_CHORDS = "Dm | C | Bb | A | Dm | C | Bb:2 Gm:2 | A"
ENDLESS_B = ("g5:1.5 f5:.5 d5:1 bb4:1 | a4:1.5 d5:.5 f5:2 | f5:1 d5:1 bb4:1 d5:1 | e5:2> c#5:2 | "
             "bb5:1.5 a5:.5 g5:1 d5:1 | f5:1.5 e5:.5 d5:1 a4:1 | g5:1 bb4:1 e5:1 c5:1 | c#5:2> e5:1 g5:1")
ENDLESS_B_CHORDS = "Gm | Dm | Bb | A | Gm | Dm | Eb:2 C:2 | A7"
ENDLESS_C = "d5:4 | f5:4 | f5:2 d5:2 | bb4:4 | g4:2 bb4:2 | d5:4 | c#5:4 | e5:4"
ENDLESS_C_CHORDS = "Dm | Dm | Bb | Bb | Gm | Gm | A | A"
ENDLESS_TURN_CHORDS = "Bb | C | Bb:2 C:2 | A"


def bgm_endless():
    return compose("bgm_endless", 128, 4, TENSE_ORCHESTRA, [
        Section(8, ENDLESS_A_CHORDS, gallop, ENDLESS_A, "Horns"),
        Section(8, ENDLESS_B_CHORDS, gallop, ENDLESS_B, "Trumpet"),
        Section(8, ENDLESS_C_CHORDS, breakdown, ENDLESS_C, "Choir"),
        Section(8, ENDLESS_A_CHORDS, storm, ENDLESS_A, "Trumpet", ENDLESS_A, "Horns", -12),
        Section(4, ENDLESS_TURN_CHORDS, fanfare),
    ])


SCORES = {
    "bgm_home": bgm_home,
    "bgm_battle_plains": bgm_battle_plains,
    "bgm_battle_valley": bgm_battle_valley,
    "bgm_battle_town": bgm_battle_town,
    "bgm_battle_ridge": bgm_battle_ridge,
    "bgm_battle_fortress": bgm_battle_fortress,
    "bgm_battle_final": bgm_battle_final,
    "bgm_endless": bgm_endless,
}
