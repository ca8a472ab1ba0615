// CRC-32 of the zip format, as zlib's crc32() computes it, folded with
// carry-less multiplication where the processor has it: the crc is the one
// cost that extraction adds to inflating.
#pragma once
#include <windows.h>

DWORD ZipCrc32(DWORD crc, const BYTE* p, size_t n);
