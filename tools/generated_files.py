"""Writing generated assets, or checking that the committed ones are current (--check)."""

from pathlib import Path


def write_or_check(target: Path, data: bytes, check: bool) -> bool:
    """Writes `data` to `target`, or with `check` only compares. False when a check finds the
    file missing or different."""
    if check:
        return target.is_file() and target.read_bytes() == data
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(data)
    return True
