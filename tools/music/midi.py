"""A small Standard MIDI File writer (format 1): just what the scores need.

Times are in beats (quarter notes) and become ticks of TICKS_PER_BEAT. One part is one track on
its own channel, with its program, volume, pan and reverb send set at tick 0.
"""

import struct

TICKS_PER_BEAT = 480
DRUM_CHANNEL = 9  # General MIDI's drum channel: its programs pick a drum kit


def _variable_length(value):
    """MIDI's variable-length quantity: 7 bits a byte, high bit set on all but the last."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def _track(events):
    """`events`: (tick, order, bytes); ties on a tick keep note-offs before note-ons."""
    body = bytearray()
    now = 0
    for tick, _, data in sorted(events, key=lambda event: (event[0], event[1])):
        body += _variable_length(tick - now) + data
        now = tick
    body += _variable_length(0) + b"\xff\x2f\x00"  # end of track
    return _chunk(b"MTrk", bytes(body))


def _ticks(beats):
    return max(0, int(round(beats * TICKS_PER_BEAT)))


def _meta(kind, data):
    return bytes([0xFF, kind]) + _variable_length(len(data)) + data


def _tempo_track(bpm, beats_per_bar, name):
    micros = int(round(60_000_000 / bpm))
    events = [
        (0, 0, _meta(0x03, name.encode("ascii"))),
        (0, 1, _meta(0x51, micros.to_bytes(3, "big"))),
        (0, 2, _meta(0x58, bytes([beats_per_bar, 2, 24, 8]))),
    ]
    return _track(events)


def _part_track(part, channel):
    """`part`: an object with name, program, drums, volume, pan, reverb and notes (each
    with start and length in beats, pitch and velocity)."""
    events = [(0, 0, _meta(0x03, part.name.encode("ascii")))]
    controls = [
        bytes([0xC0 | channel, part.program]),
        bytes([0xB0 | channel, 7, part.volume]),
        bytes([0xB0 | channel, 10, part.pan]),
        bytes([0xB0 | channel, 91, part.reverb]),
        bytes([0xB0 | channel, 93, 0]),  # no chorus: its sweep would differ at every loop point
    ]
    events += [(0, 1, data) for data in controls]
    for on, off, pitch, velocity in _without_overlaps(part.notes):
        events.append((on, 3, bytes([0x90 | channel, pitch, velocity])))
        events.append((off, 2, bytes([0x80 | channel, pitch, 0])))
    return _track(events)


def _without_overlaps(notes):
    """(on, off, pitch, velocity) in ticks. A key sounds once per channel: a note struck again
    while it still sounds ends the earlier one there, or the earlier one's note-off would cut
    the new one short."""
    spans = []
    by_pitch = {}
    for note in sorted(notes, key=lambda n: (n.start, n.pitch)):
        on = _ticks(note.start)
        span = [on, max(on + 1, _ticks(note.start + note.length)), note.pitch, note.velocity]
        earlier = by_pitch.get(note.pitch)
        if earlier is not None and earlier[1] > on:
            if earlier[0] == on:  # struck twice at once: keep the longer, louder stroke
                earlier[1], earlier[3] = max(earlier[1], span[1]), max(earlier[3], span[3])
                continue
            earlier[1] = on
        by_pitch[note.pitch] = span
        spans.append(span)
    return spans


def song_bytes(name, bpm, beats_per_bar, parts):
    """The whole song as a format-1 file: a tempo track, then one track per part. Melodic
    parts take channels 0, 1, ... (skipping the drum channel); drum parts take channel 9."""
    channels = [c for c in range(16) if c != DRUM_CHANNEL]
    melodic = [part for part in parts if not part.drums]
    if len(melodic) > len(channels):
        raise ValueError(f"{name}: {len(melodic)} melodic parts, at most {len(channels)} fit")
    tracks = [_tempo_track(bpm, beats_per_bar, name)]
    next_channel = iter(channels)
    for part in parts:
        tracks.append(_part_track(part, DRUM_CHANNEL if part.drums else next(next_channel)))
    header = _chunk(b"MThd", struct.pack(">HHH", 1, len(tracks), TICKS_PER_BEAT))
    return header + b"".join(tracks)
