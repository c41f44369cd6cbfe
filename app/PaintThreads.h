#pragma once

// Qt's raster engine hands the fill of a tall shape (a scroll bar, a column of cells) to the
// global thread pool in pieces of 64 lines, and waking a thread for each piece costs more
// than filling it. Two threads keep the hand-over short however many cores there are; the
// program starts no work of its own on that pool.
void LimitPaintThreads();
