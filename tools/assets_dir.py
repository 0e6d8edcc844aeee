"""The assets folder a generator writes into: the repository's assets/ unless --assets names
another one (a copy of assets/, as the generated-assets test makes, so nothing committed moves)."""
import argparse
import os

DEFAULT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))


def parse(description):
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--assets", default=DEFAULT, metavar="DIR",
                        help="the assets folder to read from and write into (default: %(default)s)")
    return parser.parse_args().assets
