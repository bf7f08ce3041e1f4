#!/usr/bin/env python3
"""Every #include of the sources in a folder names a header of the folder itself or of a floor its
target may use.

    check_floors.py ROOT FOLDER=FLOOR,FLOOR... ...

ROOT is the source tree; each FOLDER (relative to ROOT) is checked against the floors listed for it,
as the build computes them from the link lists. An include resolves as the compiler would: beside the
including file first, then from ROOT. Every include of another folder that is not listed is printed
as "FILE:LINE: includes HEADER, from floor FLOOR" and the exit status is 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
SOURCE_ENDINGS = ('.h', '.cpp')


def read_graph(arguments):
    graph = {}
    for argument in arguments:
        folder, _, floors = argument.partition('=')
        graph[folder] = {floor for floor in floors.split(',') if floor}
    return graph


def owning_folder(path, folders):
    """The longest folder of the graph that holds the path, or None."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def resolve(root, including_file, header):
    """The header's path relative to ROOT, looked up as the compiler does, or None if it is not in
    the tree (Qt, the system, generated files)."""
    for base in (os.path.dirname(including_file), root):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root)
    return None


def violations(root, graph):
    floors = set(graph)
    for folder in sorted(graph):
        allowed = graph[folder] | {folder}
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding='utf-8', errors='replace') as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = resolve(root, path, match.group(1))
                        if header is None:
                            continue
                        floor = owning_folder(header, floors)
                        if floor is not None and floor not in allowed:
                            yield '%s:%d: includes %s, from floor %s' % (
                                os.path.relpath(path, root), number, header, floor)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    graph = read_graph(sys.argv[2:])
    missing = [folder for folder in graph if not os.path.isdir(os.path.join(root, folder))]
    if missing:
        print('no such folder: ' + ', '.join(missing), file=sys.stderr)
        return 2
    found = list(violations(root, graph))
    for line in found:
        print(line)
    print('%d folders checked, %d includes across floors not linked' % (len(graph), len(found)))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
