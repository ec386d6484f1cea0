#!/usr/bin/env python3
"""Lists every test case by name from the GoogleTest results that the test programs wrote
(one file per process, under the directory given), then the totals. Exits non-zero when a case
failed or no result was found."""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def cases(path):
    # A process that crashed before writing has no file; a cut file counts as a failure.
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError:
        yield path.stem, "unreadable", 0.0
        return
    for case in root.iter("testcase"):
        name = f'{case.get("classname")}.{case.get("name")}'
        if case.find("failure") is not None:
            status = "FAILED"
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            status = "skipped"
        else:
            status = "ok"
        yield name, status, float(case.get("time", "0"))


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} RESULTS_DIR", file=sys.stderr)
        return 2
    directory = pathlib.Path(sys.argv[1])
    counts = {}
    processes = 0
    for path in sorted(directory.rglob("*.xml")):
        processes += 1
        program = path.parent.name if path.parent != directory else path.stem
        for name, status, seconds in cases(path):
            counts[status] = counts.get(status, 0) + 1
            print(f"{status:>10}  {program}  {name}  ({seconds:.2f} s)")
    total = sum(counts.values())
    summary = ", ".join(f"{n} {status}" for status, n in sorted(counts.items()))
    print(f"{total} test cases in {processes} processes: {summary or 'none'}")
    return 0 if total and set(counts) <= {"ok", "skipped"} else 1


if __name__ == "__main__":
    sys.exit(main())
