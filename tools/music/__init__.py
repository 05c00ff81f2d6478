"""The game's music: a MIDI writer, the notation the scores use, and the scores."""
