#!/usr/bin/env python3
"""Fails on an include of a higher layer under src/, naming file and line.

A file of layer L may include headers of layers up to L; headers named in
scripts/layers-allowed.txt may be included from any layer. A layer is a namespace
directory, or a file pair of one ("appgui/LuckyAim") that forms a library of its own. A
namespace may be split into folders (FOLDERS); a file in a folder it does not name fails.
"""
import pathlib
import re
import sys

LAYERS = ["util", "math", "geom", "os", "logging", "threads", "script", "rendering",
          "physics", "benchmarks", "input", "appgui/LuckyAim", "gui", "core", "appgui", "app"]
NAMESPACES = {layer.split("/")[0] for layer in LAYERS}
# The folders of a namespace, bottom up, below its top folder; for now each ranks as the
# namespace itself.
FOLDERS = {"physics": ["mesh", "body", "water", "constraint", "collision"]}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/([^"]+)"')


def read_allowed(path):
    allowed = {}
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 1)
        if len(parts) < 2:
            sys.exit(f"{path}:{number}: an allowed header needs a reason")
        allowed[parts[0]] = parts[1]
    return allowed


def includes(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1), match.group(1) + "/" + match.group(2)


def layer_of(relative):
    """The layer of a path under src/ such as "gui/Component.h"; None for a top-level file."""
    parts = pathlib.PurePosixPath(relative).parts
    if len(parts) < 2:
        return None
    if len(parts) > 2 and parts[0] in FOLDERS and parts[1] not in FOLDERS[parts[0]]:
        return parts[0] + "/" + parts[1]
    stem = str(pathlib.PurePosixPath(relative).with_suffix(""))
    return stem if stem in LAYERS else parts[0]


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    src = root / "src"
    allowed = read_allowed(root / "scripts" / "layers-allowed.txt")
    rank = {name: index for index, name in enumerate(LAYERS)}
    errors = []
    for header in sorted(allowed):
        if not (src / header).is_file():
            errors.append(f"scripts/layers-allowed.txt: {header} does not exist")
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp", ".in"))
    for path in files:
        relative = path.relative_to(src)
        layer = layer_of(relative.as_posix())
        for number, namespace, header in includes(path):
            if namespace not in NAMESPACES:
                errors.append(f"src/{relative}:{number}: includes {header} of no known layer")
                continue
            if layer is None or header in allowed:
                continue
            target = layer_of(header)
            if layer not in rank:
                errors.append(f"src/{relative}:{number}: {layer} is no known layer")
            elif target not in rank:
                errors.append(f"src/{relative}:{number}: includes {header} of no known layer")
            elif rank[target] > rank[layer]:
                errors.append(f"src/{relative}:{number}: {layer} includes {header} of the "
                              f"higher layer {target}")
    # An allowed header may pull in its own layer's headers only when they are allowed too.
    for header in sorted(allowed):
        path = src / header
        if not path.is_file():
            continue
        own = header.split("/")[0]
        for number, namespace, included in includes(path):
            if namespace == own and included not in allowed:
                errors.append(f"src/{header}:{number}: the allowed header includes {included}, "
                              "which lower layers may not include")
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"layering check failed ({len(errors)}); the order is {' < '.join(LAYERS)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
