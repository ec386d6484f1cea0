#!/usr/bin/env python3
"""Fails on an include of a higher layer under src/, naming file and line.

A file of layer L may include headers of layers up to L; headers named in
scripts/layers-allowed.txt may be included from any layer, or, where the line names a layer
after "from", from that layer only. A layer is a namespace
directory, a file pair of one ("appgui/LuckyAim") that forms a library of its own, or a
folder of one ("physics/body"), below the files at the namespace's top. In a namespace that
has folder layers a file in any other folder fails.
"""
import pathlib
import re
import sys

LAYERS = ["util", "math", "geom", "os", "logging", "threads", "script", "rendering",
          "physics/mesh", "physics/body", "physics/water", "physics/constraint",
          "physics/collision", "physics", "benchmarks", "input", "appgui/LuckyAim", "gui", "core",
          "appgui", "app/base", "app/entities", "app/scene", "app/files", "app/undo",
          "app/tools", "app/widgets", "app"]
NAMESPACES = {layer.split("/")[0] for layer in LAYERS}
SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
# The namespaces split into folder layers, and their folders.
FOLDERS = {}
for _layer in LAYERS:
    if "/" in _layer and (SRC / _layer).is_dir():
        FOLDERS.setdefault(_layer.split("/")[0], set()).add(_layer.split("/")[1])
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/([^"]+)"')


def read_allowed(path):
    """Header -> the layers it is allowed from; None for any layer."""
    allowed = {}
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split()
        scope = None
        if len(parts) > 1 and parts[1] == "from":
            if len(parts) < 3 or parts[2] not in LAYERS:
                sys.exit(f"{path}:{number}: 'from' needs a known layer")
            scope = parts[2]
            parts = parts[:1] + parts[3:]
        if len(parts) < 2:
            sys.exit(f"{path}:{number}: an allowed header needs a reason")
        if scope is None:
            allowed[parts[0]] = None
        elif allowed.get(parts[0], set()) is not None:
            allowed.setdefault(parts[0], set()).add(scope)
    return allowed


def is_allowed(allowed, header, layer):
    if header not in allowed:
        return False
    scopes = allowed[header]
    return scopes is None or layer in scopes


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
    if len(parts) > 2 and parts[0] in FOLDERS:
        return parts[0] + "/" + parts[1]
    stem = str(pathlib.PurePosixPath(relative).with_suffix(""))
    return stem if stem in LAYERS else parts[0]


def main():
    root = SRC.parent
    src = SRC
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
        if layer is not None and layer not in rank:
            errors.append(f"src/{relative}: {layer} is no known layer")
            continue
        for number, namespace, header in includes(path):
            if namespace not in NAMESPACES:
                errors.append(f"src/{relative}:{number}: includes {header} of no known layer")
                continue
            if layer is None or is_allowed(allowed, header, layer):
                continue
            target = layer_of(header)
            if target not in rank:
                errors.append(f"src/{relative}:{number}: includes {header} of no known layer")
            elif rank[target] > rank[layer]:
                errors.append(f"src/{relative}:{number}: {layer} includes {header} of the "
                              f"higher layer {target}")
    # An allowed header may pull in its own layer's headers only when they are allowed too.
    # A scoped line is an edge inside one library, where no link can break, so this rule
    # concerns the headers allowed from anywhere.
    for header in sorted(allowed):
        if allowed[header] is not None:
            continue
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
