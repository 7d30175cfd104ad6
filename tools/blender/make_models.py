"""Makes every model in content/models/ (run by tools/make_models.sh inside Blender):

    blender -b --factory-startup -P tools/blender/make_models.py -- [--out DIR] [--only NAME...]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import characters  # noqa: E402
import kit  # noqa: E402
import machines  # noqa: E402
import pieces  # noqa: E402


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(kit.ROOT, "content", "models"))
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args(argv)
    makers = {name: characters.make for name in characters.CHARACTERS}
    makers.update({name: pieces.make for name in pieces.PIECES})
    makers.update({name: machines.make for name in machines.MACHINES})
    for name, make in makers.items():
        if args.only and name not in args.only:
            continue
        make(name, args.out)
        print("made", name, flush=True)


if __name__ == "__main__":
    main()
