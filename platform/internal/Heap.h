// How the process keeps the memory it frees.
//
// The C library hands large freed blocks back to the system at once, so a listing of many
// rows costs the next listing a page fault for every page of its memory again (and large
// pictures likewise). The layer asks, once, that freed memory stay in the process for reuse
// while a window works, and gives it back when a window that held a long listing goes.
#pragma once

#include "LayerOnly.h"

// Idempotent; called by the layer's parts that allocate and free large amounts (the grid,
// bitmaps).
void KeepFreedMemory();

// Hands the memory freed so far back to the system (what the heap keeps for reuse), once a
// large amount has been freed for good: the closing of a window that listed many rows.
void GiveBackFreedMemory();
