/*
 * Declares the Blowfish starting tables: 18 subkey words and four S-boxes of 256 words.
 */
#pragma once
#include <windows.h>

namespace extractor {

extern const DWORD kBlowfishInitP[18];
extern const DWORD kBlowfishInitS[4][256];

}  // namespace extractor
