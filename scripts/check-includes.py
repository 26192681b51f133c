#!/usr/bin/env python3
"""Checks the include graph of the module's own code: no include runs from a lower layer up to a
higher one, and no circle of units (a unit is a .h with its .cpp). Prints what it finds and exits
with 1 when there is anything to mend.

    python3 scripts/check-includes.py          # from the project's root
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders from the bottom up; a folder may include its own layer and those below it. Folders not
# listed (tests, benches, fuzzers) stand above everything and are not checked.
LAYERS = [
    ["src/platform/db"],
    ["src/platform/report", "src/platform/ui"],
    ["src/resources", "hostdb"],
    ["src/host"],
    ["src/forms"],
    ["src/search", "src/accounting", "src/history"],
    ["src/fiscal"],
    ["src/plugin", "apps"],
]
# Where the build looks for a quoted include, after the includer's own folder.
INCLUDE_ROOTS = ["src/platform", "src", "src/fiscal/sync", "hostdb"]
# Units that are one piece by design and may know each other: a dataset and its fields, parameters and
# database; an engine's connection and the functions it registers; the report and its bands; the
# application and its dialogs; a menu and its items.
ONE_PIECE = [
    {"src/platform/db/TDatabase", "src/platform/db/TField", "src/platform/db/TParam", "src/platform/db/TQuery"},
    {"src/platform/db/postgresql/Connection", "src/platform/db/postgresql/SupportSchema"},
    {"src/platform/db/sqlite/Connection", "src/platform/db/sqlite/OracleFunctions", "src/platform/db/sqlite/TableFunctions"},
    {"src/platform/report/Band", "src/platform/report/Printable", "src/platform/report/Progress", "src/platform/report/Report"},
    {"src/platform/ui/forms/Dialogs", "src/platform/ui/forms/TApplication"},
    {"src/platform/ui/forms/TMenuItem", "src/platform/ui/forms/TPopupMenu"},
]
SOURCE = re.compile(r"\.(h|hpp|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    for level, folders in enumerate(LAYERS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                return level, folder
    return None, None


def sources():
    for folders in LAYERS:
        for folder in folders:
            for base, _, names in os.walk(os.path.join(ROOT, folder)):
                for name in names:
                    if SOURCE.search(name):
                        yield os.path.relpath(os.path.join(base, name), ROOT)


def resolve(includer, written):
    for base in [os.path.dirname(includer)] + INCLUDE_ROOTS:
        candidate = os.path.normpath(os.path.join(base, written))
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None  # a Qt or system header, or one generated into the build folder


def unit(path):
    return os.path.splitext(path)[0]


def circles(graph):
    """Strongly connected components of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found, counter = {}, {}, set(), [], [], [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for target in edges:
                if target not in index:
                    index[target] = low[target] = counter[0]
                    counter[0] += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph.get(target, ())))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    graph, upward = {}, []
    for path in sources():
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            text = f.read()
        level, folder = layer_of(path)
        graph.setdefault(unit(path), set())
        for written in INCLUDE.findall(text):
            target = resolve(path, written)
            if target is None:
                continue
            target_level, target_folder = layer_of(target)
            if target_level is not None and target_level > level:
                upward.append(f"{path} includes {target} ({folder} is below {target_folder})")
            if unit(target) != unit(path):
                graph[unit(path)].add(unit(target))
    found = [c for c in circles(graph) if not any(set(c) <= piece for piece in ONE_PIECE)]
    for line in upward:
        print("runs back up:", line)
    for component in found:
        print("circle:", ", ".join(component))
    print(f"{len(graph)} units, {len(upward)} includes running back up, {len(found)} circles")
    return 1 if upward or found else 0


if __name__ == "__main__":
    sys.exit(main())
