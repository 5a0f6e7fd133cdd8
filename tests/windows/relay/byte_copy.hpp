// Copies bytes between handles, one write for each read, so that the reader on the other
// side sees the writes of this side's writer in the same pieces.
#pragma once

#include <windows.h>

namespace tarn::wintest {

// Copies until `from` ends or fails, or a write to `to` fails; true when `from` ended
// (rather than a write failing).
bool copyBytes(HANDLE from, HANDLE to);

}  // namespace tarn::wintest
