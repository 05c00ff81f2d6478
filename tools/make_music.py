#!/usr/bin/env python3
"""Composes the game's music and renders every piece to a seamless Ogg Vorbis loop.

The scores are written in tools/music/scores.py: one for each battle music that the stage
table names (Infos/stage.txt, column 8) and one for the home music (--home, "bgm_home").

Rendering: FluidSynth plays a score three times over with the General MIDI sound font of
Debian's fluid-soundfont-gm, and the middle pass is kept. So the loop starts with the reverb
and the held notes of its own end ringing into it, as when it repeats in the game; its first
50 ms are crossfaded from the start of the third pass, which is what truly follows the end of
the second, so the loop point has no seam. Each loop is brought to one loudness (RMS) under a
peak ceiling and encoded with oggenc as low-rate stereo: Prefabs/Running/Audio/<name>.ogg.

The renders are committed. tools/music/renders.json records, for each track, a digest of its
score and of the render settings, and the digest of the Ogg file rendered from them. --check
needs neither FluidSynth nor the sound font: it composes the scores again and reports a track
whose score or settings changed since its render, whose file is missing or not the rendered
one, and a WAV file left under the same name (the game would load that one first).

    python3 tools/make_music.py [--assets DIR] [--home NAME] [--only NAME ...] [--check]
    python3 tools/make_music.py --midi DIR    # the scores as MIDI files, to listen or edit

Rendering needs the Debian packages fluidsynth, fluid-soundfont-gm and vorbis-tools.
"""

import argparse
import array
import dataclasses
import hashlib
import json
import math
import shutil
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

from generated_files import report, table_rows
from music import midi, scores
from music.notation import repeat

RATE = 44100
CHANNELS = 2
SOUND_FONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RENDER_GAIN = 0.3       # FluidSynth's master gain; it writes floats, so nothing clips inside
REVERB = {"room-size": 0.62, "damp": 0.35, "width": 0.8, "level": 0.75}
CROSSFADE = 0.05        # [s] at the loop point
TARGET_RMS_DB = -19.0   # every track is brought to this loudness...
PEAK_CEILING_DB = -3.0  # ...unless its peaks would pass this; the Ogg encoder adds a little
OGG_QUALITY = 0         # oggenc's scale: about 64 kbps for stereo at 44.1 kHz
CLIP_FOLDER = "Prefabs/Running/Audio"
MANIFEST = Path(__file__).resolve().parent / "music" / "renders.json"


def settings():
    """Everything besides the score that shapes a render; a change renders every track again."""
    return {
        "soundFont": SOUND_FONT.name, "rate": RATE, "gain": RENDER_GAIN, "reverb": REVERB,
        "crossfade": CROSSFADE, "rms": TARGET_RMS_DB, "ceiling": PEAK_CEILING_DB, "quality": OGG_QUALITY,
    }


def score_digest(midi_bytes):
    key = json.dumps(settings(), sort_keys=True).encode("utf-8") + midi_bytes
    return hashlib.sha256(key).hexdigest()


def wanted_tracks(assets, home):
    """Every music the game plays: the stages' battle music and the home music."""
    music = {cells[8].strip() for cells in table_rows(assets / "Infos/stage.txt") if len(cells) > 8}
    return sorted(music | {home})


def song(piece, passes=1):
    """The piece as a MIDI file, played `passes` times in a row."""
    parts = [dataclasses.replace(part, notes=repeat(part.notes, passes, piece.beats)) for part in piece.parts]
    return midi.song_bytes(piece.name, piece.bpm, piece.beats_per_bar, parts)


# --- rendering ---------------------------------------------------------------------------


def need_tools():
    missing = [tool for tool in ("fluidsynth", "oggenc") if shutil.which(tool) is None]
    if not SOUND_FONT.is_file():
        missing.append(str(SOUND_FONT))
    if missing:
        raise SystemExit(f"rendering needs {', '.join(missing)}: "
                         "apt-get install fluidsynth fluid-soundfont-gm vorbis-tools")


def synthesise(midi_path, raw_path):
    """Renders a MIDI file with FluidSynth to interleaved 32-bit float stereo samples."""
    options = [f"synth.reverb.{key}={value}" for key, value in REVERB.items()]
    options += ["synth.chorus.active=0", "synth.polyphony=512", "synth.sample-rate=44100",
                "audio.file.type=raw", "audio.file.format=float", "audio.file.endian=little"]
    command = ["fluidsynth", "-n", "-i", "-q", "-g", str(RENDER_GAIN), "-F", str(raw_path)]
    for option in options:
        command += ["-o", option]
    subprocess.run(command + [str(SOUND_FONT), str(midi_path)], check=True, stdout=subprocess.DEVNULL)
    samples = array.array("f")
    samples.frombytes(raw_path.read_bytes())
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def loop_from_passes(samples, loop_frames):
    """The middle of three passes, its start crossfaded from the start of the third."""
    start = loop_frames * CHANNELS
    loop = samples[start:start + loop_frames * CHANNELS]
    needed = 2 * loop_frames + int(CROSSFADE * RATE)
    if len(samples) < needed * CHANNELS:
        raise SystemExit(f"the render is {len(samples) // CHANNELS} frames long, {needed} needed")
    fade = int(CROSSFADE * RATE)
    after = 2 * loop_frames * CHANNELS
    for frame in range(fade):
        weight = frame / fade  # 0: what follows the end; 1: the loop's own start
        for channel in range(CHANNELS):
            i = frame * CHANNELS + channel
            loop[i] = (1.0 - weight) * samples[after + i] + weight * loop[i]
    return loop


def level_gain(loop):
    """Gain to the target loudness, held under the peak ceiling."""
    peak = max(max(loop), -min(loop))
    rms = math.sqrt(math.fsum(v * v for v in loop) / len(loop))
    gain = 10 ** (TARGET_RMS_DB / 20) / rms
    return min(gain, 10 ** (PEAK_CEILING_DB / 20) / peak)


def encode(loop, gain, name, folder):
    """16-bit samples through oggenc; a fixed stream serial keeps the output the same."""
    pcm = array.array("h", (int(round(max(-1.0, min(1.0, v * gain)) * 32767)) for v in loop))
    if sys.byteorder == "big":
        pcm.byteswap()
    raw = folder / f"{name}.pcm"
    raw.write_bytes(pcm.tobytes())
    ogg = folder / f"{name}.ogg"
    subprocess.run(["oggenc", "--quiet", "--raw", "--raw-bits=16", f"--raw-chan={CHANNELS}",
                    f"--raw-rate={RATE}", "--raw-endianness=0", "-q", str(OGG_QUALITY),
                    "-s", str(zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF), "-o", str(ogg), str(raw)],
                   check=True)
    return ogg.read_bytes()


def render(piece, folder):
    """The Ogg file of one piece."""
    midi_path = folder / f"{piece.name}.mid"
    midi_path.write_bytes(song(piece, passes=3))
    samples = synthesise(midi_path, folder / f"{piece.name}.raw")
    micros_per_beat = round(60_000_000 / piece.bpm)  # what the MIDI file's tempo says
    loop_frames = int(round(piece.beats * micros_per_beat * RATE / 1_000_000))
    loop = loop_from_passes(samples, loop_frames)
    return encode(loop, level_gain(loop), piece.name, folder)


# --- the committed renders ---------------------------------------------------------------


def load_manifest():
    return json.loads(MANIFEST.read_text(encoding="utf-8")) if MANIFEST.is_file() else {}


def check_track(name, digest, assets, manifest):
    """Problems of one committed track."""
    entry = manifest.get(name)
    target = assets / CLIP_FOLDER / f"{name}.ogg"
    problems = []
    if entry is None or entry.get("score") != digest:
        problems.append(f"{name}: the score or the render settings changed since it was rendered")
    elif not target.is_file() or hashlib.sha256(target.read_bytes()).hexdigest() != entry.get("ogg"):
        problems.append(f"{target.relative_to(assets)}: missing, or not the file rendered from the score")
    stale = assets / CLIP_FOLDER / f"{name}.wav"
    if stale.is_file():
        problems.append(f"{stale.relative_to(assets)}: remove it, the game would play it instead of the .ogg")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--assets", type=Path, default=root / "assets", help="asset root (default: assets/)")
    parser.add_argument("--home", default="bgm_home", help="clip name of the home music")
    parser.add_argument("--only", nargs="+", metavar="NAME", help="render only these tracks")
    parser.add_argument("--check", action="store_true", help="only check the committed renders")
    parser.add_argument("--midi", type=Path, metavar="DIR", help="write the scores as MIDI files and stop")
    args = parser.parse_args()

    names = wanted_tracks(args.assets, args.home)
    missing = [name for name in names if name not in scores.SCORES]
    if missing:
        return report([f"{name}: no score for this music; add one to tools/music/scores.py" for name in missing],
                      args.check, "no music")
    pieces = {name: scores.SCORES[name]() for name in names}
    if args.midi:
        args.midi.mkdir(parents=True, exist_ok=True)
        for name, piece in pieces.items():
            (args.midi / f"{name}.mid").write_bytes(song(piece))
        return report([], False, f"{len(pieces)} MIDI files to {args.midi}")

    manifest = load_manifest()
    digests = {name: score_digest(song(piece)) for name, piece in pieces.items()}
    if args.check:
        problems = [p for name in names for p in check_track(name, digests[name], args.assets, manifest)]
        return report(problems, True, f"{len(names)} music tracks")

    need_tools()
    total = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name in args.only or names:
            if name not in pieces:
                raise SystemExit(f"{name}: not a music track of the game ({', '.join(names)})")
            data = render(pieces[name], Path(scratch))
            target = args.assets / CLIP_FOLDER / f"{name}.ogg"
            target.write_bytes(data)
            (args.assets / CLIP_FOLDER / f"{name}.wav").unlink(missing_ok=True)
            manifest[name] = {"score": digests[name], "ogg": hashlib.sha256(data).hexdigest(),
                              "seconds": round(pieces[name].seconds, 3)}
            total += len(data)
            print(f"{name}: {pieces[name].seconds:.1f} s, {len(data) / 1000:.0f} kB", file=sys.stderr)
    MANIFEST.write_text(json.dumps(dict(sorted(manifest.items())), indent=2) + "\n", encoding="utf-8")
    return report([], False, f"{total / 1e6:.2f} MB of music")


if __name__ == "__main__":
    sys.exit(main())
