// Raster operations as boolean functions of their index.
//
// A ternary raster operation's index (bits 16-23 of the ROP code) is the
// truth table of the result: bit (P << 2 | S << 1 | D) of the index is the
// result for pattern bit P, source bit S and destination bit D. A binary
// operation R2_x is the table x - 1 over (P << 1 | D).
#pragma once

#include "platform/kernel/types.h"

namespace korla::gdi {

inline DWORD Rop3(BYTE index, DWORD p, DWORD s, DWORD d) {
  DWORD result = 0;
  for (int i = 0; i < 8; ++i)
    if ((index >> i) & 1) result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return result;
}

inline BYTE Rop3Index(DWORD rop) { return static_cast<BYTE>(rop >> 16); }

// Whether an operation reads the source, the pattern or the destination.
inline bool UsesSource(BYTE index) { return ((index >> 2) & 0x33) != (index & 0x33); }
inline bool UsesPattern(BYTE index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

// A binary (pen) operation as the ternary operation that ignores the source.
inline BYTE Rop2AsRop3(int rop2) {
  BYTE table = static_cast<BYTE>((rop2 - 1) & 0xF);
  BYTE index = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((table >> (p << 1 | d)) & 1) index |= static_cast<BYTE>(1 << i);
  }
  return index;
}

}  // namespace korla::gdi
