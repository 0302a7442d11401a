#pragma once
// CRC-32C (Castagnoli), the checksum of every record. The widest path the
// processor offers is taken: carry-less multiplies folding 256 bytes a step
// (AVX-512) or 64 (16-byte registers), the crc32 instruction, or a table.

#include <cstddef>
#include <cstdint>

namespace recstore {

// The checksum of `size` bytes, continuing from `crc` (0 to start).
uint32_t Crc32c(const void* data, size_t size, uint32_t crc = 0);
// Copies `size` bytes and returns their checksum continued from `crc`, in
// one pass over them where the processor allows.
uint32_t CopyWithCrc32c(void* to, const void* from, size_t size, uint32_t crc = 0);

}  // namespace recstore
