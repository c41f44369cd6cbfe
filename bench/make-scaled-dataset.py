#!/usr/bin/env python3
"""Writes a data-set archive of N times the records, as bench/app_growth.cpp builds it
(the real records repeated; copy c > 0 appends "-c" to every identifier of cells 0 and
4 to 8), packed like the shipped archive. Configure a build with
-DTAVRO_DATASET_ZIP=<the archive> to embed it in place of the real one.

    bench/make-scaled-dataset.py DATA.txt COPIES OUT.zip
"""
import sys
import zipfile

IDENTIFIER_CELLS = {0, 4, 5, 6, 7, 8}
ENDS = b"\t;\r\n"


def repeated_text(text: bytes, copies: int) -> bytes:
    out = [text]
    for copy in range(1, copies):
        suffix = b"-%d" % copy
        piece = bytearray()
        cell = 0
        in_value = False
        for c in text:
            ends = c in ENDS
            if ends and in_value and cell in IDENTIFIER_CELLS:
                piece += suffix
            piece.append(c)
            in_value = not ends
            if c == 9:
                cell += 1
            elif c in (13, 10):
                cell = 0
        out.append(bytes(piece))
    return b"".join(out)


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    source, copies, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(source, "rb") as f:
        text = f.read()
    data = repeated_text(text, copies)
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        info = zipfile.ZipInfo("TavroDataSet.txt", date_time=(2013, 2, 13, 12, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
