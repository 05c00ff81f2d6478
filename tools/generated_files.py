"""Writing generated assets, or checking that the committed ones are current (--check)."""

import sys
from pathlib import Path


def table_rows(path: Path) -> list:
    """Data rows of a game table (line 0 holds the column titles) as lists of cells."""
    lines = path.read_text(encoding="utf-8").splitlines()[1:]
    return [line.split(",") for line in lines if line.strip()]


def write_or_check(target: Path, data: bytes, check: bool) -> bool:
    """Writes `data` to `target`, or with `check` only compares. False when a check finds the
    file missing or different."""
    if check:
        return target.is_file() and target.read_bytes() == data
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(data)
    return True


def report(problems: list, check: bool, summary: str) -> int:
    """Prints every problem and one summary line ("checked"/"wrote" + `summary`) to standard
    error; the exit code: 1 when there were problems."""
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{'checked' if check else 'wrote'} {summary}", file=sys.stderr)
    return 1 if problems else 0
