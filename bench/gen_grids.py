#!/usr/bin/env python3
"""Writes the grid benchmark inputs (standard library only, deterministic).

  gen_grids.py sgrid --n N OUTDIR    an N x N x N SGrid: float32 points of a gently folded block,
                                     node flags showing the outer boundary and three internal
                                     fault planes, one cell property
  gen_grids.py voxet --nu U --nv V --nw W OUTDIR
                                     a plain voxet with two float32 property files

Each object is written as <name>.ts with its *@@ side files beside it.
"""
import argparse
import math
import os
import struct
import sys
from array import array

FACE_U, FACE_V, FACE_W, DEAD = 1 << 12, 1 << 13, 1 << 14, 1 << 23


def big_endian(values):
    if sys.byteorder == "little":
        values.byteswap()
    return values


def sgrid(n, out):
    os.makedirs(out, exist_ok=True)
    faults = {n // 4, n // 2, 3 * n // 4}
    # One layer of x, y and its fold; z grows with w.
    xs = [512000.0 + 25.0 * u for u in range(n)]
    ys = [7012000.0 + 25.0 * v for v in range(n)]
    fold = [[30.0 * math.sin(u / 17.0) * math.cos(v / 23.0) for u in range(n)] for v in range(n)]
    with open(os.path.join(out, "block__points@@"), "wb") as points, \
            open(os.path.join(out, "block__flags@@"), "wb") as flags:
        for w in range(n):
            z0 = -2000.0 + 10.0 * w
            layer = array("f")
            words = array("I")
            w_bit = FACE_W if w in (0, n - 1) else 0
            for v in range(n):
                row = fold[v]
                y = ys[v]
                v_bit = FACE_V if v in (0, n - 1) else 0
                for u in range(n):
                    layer.extend((xs[u], y, z0 + row[u]))
                    u_bit = FACE_U if (u in (0, n - 1) or u in faults) else 0
                    words.append(u_bit | v_bit | w_bit)
            points.write(big_endian(layer).tobytes())
            flags.write(big_endian(words).tobytes())
    cells = (n - 1) ** 3
    with open(os.path.join(out, "block__layer@@"), "wb") as prop:
        chunk = array("f", [float(k % 7) for k in range(1 << 16)])
        chunk = big_endian(chunk).tobytes()
        left = cells * 4
        while left > 0:
            prop.write(chunk[: min(left, len(chunk))])
            left -= len(chunk)
    with open(os.path.join(out, "block.ts"), "w") as ts:
        ts.write(
            "GOCAD SGrid 1\nHEADER {\nname:block\n}\nZPOSITIVE Elevation\n"
            f"AXIS_N {n} {n} {n}\nPROP_ALIGNMENT CELLS\nPOINTS_OFFSET 0\n"
            "POINTS_FILE block__points@@\nFLAGS_OFFSET 0\nFLAGS_FILE block__flags@@\n"
            "PROPERTY 1 layer\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\nPROP_FORMAT 1 RAW\n"
            "PROP_FILE 1 block__layer@@\nEND\n")


def voxet(nu, nv, nw, out):
    os.makedirs(out, exist_ok=True)
    count = nu * nv * nw
    for name, scale in (("density", 0.001), ("porosity", 0.0001)):
        values = big_endian(array("f", [2.0 + scale * (k % 9973) for k in range(count)]))
        with open(os.path.join(out, f"volume__{name}@@"), "wb") as f:
            f.write(values.tobytes())
    with open(os.path.join(out, "volume.ts"), "w") as ts:
        ts.write(
            "GOCAD Voxet 1\nHEADER {\nname:volume\n}\nZPOSITIVE Elevation\n"
            "AXIS_O 512000 7012000 -3000\nAXIS_U 2400 0 0\nAXIS_V 0 2150 0\nAXIS_W 0 0 1050\n"
            f"AXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N {nu} {nv} {nw}\n\n")
        for i, name in enumerate(("density", "porosity"), 1):
            ts.write(f"PROPERTY {i} {name}\nPROP_NO_DATA_VALUE {i} -99999\nPROP_ESIZE {i} 4\n"
                     f"PROP_ETYPE {i} IEEE\nPROP_FORMAT {i} RAW\nPROP_OFFSET {i} 0\n"
                     f"PROP_FILE {i} volume__{name}@@\n")
        ts.write("END\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="kind", required=True)
    s = sub.add_parser("sgrid")
    s.add_argument("--n", type=int, default=200)
    s.add_argument("out")
    v = sub.add_parser("voxet")
    v.add_argument("--nu", type=int, default=96)
    v.add_argument("--nv", type=int, default=86)
    v.add_argument("--nw", type=int, default=105)
    v.add_argument("out")
    args = parser.parse_args()
    if args.kind == "sgrid":
        sgrid(args.n, args.out)
    else:
        voxet(args.nu, args.nv, args.nw, args.out)


if __name__ == "__main__":
    main()
