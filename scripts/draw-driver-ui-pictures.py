#!/usr/bin/env python3
"""Draws the bitmaps of the driver UI's language modules
(resources/KVT30Pictures): the maker's emblem of the main page (115) and the
mark of the pages-per-sheet choices that a chosen overlay affects (118). Run
from the source root; the files are kept in the tree."""
import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    'status_pictures', os.path.join(os.path.dirname(__file__), 'draw-status-pictures.py'))
_status = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_status)
write_bmp, canvas, fill = _status.write_bmp, _status.canvas, _status.fill

WHITE = (255, 255, 255)
NAVY = (24, 44, 96)
SKY = (120, 170, 230)
AMBER = (232, 150, 20)

# Block letters of the emblem, 5 wide and 7 high.
LETTERS = {
    'K': ['X...X', 'X..X.', 'X.X..', 'XX...', 'X.X..', 'X..X.', 'X...X'],
    'O': ['.XXX.', 'X...X', 'X...X', 'X...X', 'X...X', 'X...X', '.XXX.'],
    'R': ['XXXX.', 'X...X', 'X...X', 'XXXX.', 'X.X..', 'X..X.', 'X...X'],
    'L': ['X....', 'X....', 'X....', 'X....', 'X....', 'X....', 'XXXXX'],
    'A': ['.XXX.', 'X...X', 'X...X', 'XXXXX', 'X...X', 'X...X', 'X...X'],
}


def emblem():
    """88 x 48: the name in white on a navy band over a sky-blue sheet edge."""
    p = canvas(88, 48, WHITE)
    fill(p, 0, 6, 88, 38, NAVY)
    fill(p, 0, 38, 88, 42, SKY)
    scale, x = 3, 6
    for letter in 'KORLA':
        for row, bits in enumerate(LETTERS[letter]):
            for column, bit in enumerate(bits):
                if bit == 'X':
                    fill(p, x + column * scale, 11 + row * scale, x + (column + 1) * scale, 11 + (row + 1) * scale, WHITE)
        x += 6 * scale - 2
    return p


def overlay_mark():
    """20 x 16, drawn from 16 pixels left of the item: its last four columns
    show as an amber tag before the item's text."""
    p = canvas(20, 16, WHITE)
    fill(p, 16, 2, 19, 14, AMBER)
    fill(p, 17, 5, 18, 11, WHITE)
    return p


if __name__ == '__main__':
    folder = 'resources/KVT30Pictures'
    write_bmp(os.path.join(folder, 'emblem.bmp'), emblem())
    write_bmp(os.path.join(folder, 'overlay_mark.bmp'), overlay_mark())
