// The UTF-8 loop the SSSE3 and AVX2 kernels share for code pages other than Latin-1:
// runs of ASCII in registers where the table keeps ASCII, the rest one byte at a time, as
// in the portable set.
//
// Included, like block_loops.h, inside a kernel file's anonymous namespace after it has
// defined LUMVEX_BLOCK_TARGET, Block, kBlockBytes, kAllKept, loadBlock, isAscii, keepMask
// and compactBytes, and `kBlockReserve`: the input bytes kept back after each block so
// that the table's 4-byte copies stay within the output's room.

LUMVEX_BLOCK_TARGET std::size_t encodeThroughTable(const std::uint8_t* in, std::size_t count,
                                                   bool readableOnly, const Utf8Table& table,
                                                   std::uint8_t* out, std::size_t& done) {
    bool const asciiIdentity = isAsciiIdentity(table);
    auto const& lengths = readableOnly ? table.keptLength : table.length;
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + kBlockBytes + kBlockReserve <= count; i += kBlockBytes) {
        Block const v = loadBlock(in + i);
        if (asciiIdentity && isAscii(v)) {
            std::uint32_t const mask = readableOnly ? keepMask(v) : kAllKept;
            written += compactBytes(v, mask, out + written);
            continue;
        }
        // Unrolled: the loop is short and its counter would cost as much as the work.
#pragma GCC unroll kBlockBytes
        for (int k = 0; k < static_cast<int>(kBlockBytes); ++k) {
            std::uint8_t const byte = in[i + k];
            std::memcpy(out + written, table.bytes[byte].data(), 4);
            written += lengths[byte];
        }
    }
    done = i;
    return written;
}
