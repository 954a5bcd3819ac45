// The loops the SSSE3 and AVX2 kernels share, written once for a block of any width.
//
// Not a header of its own (nor is block_utf8_loop.h, the UTF-8 loop beside it): a kernel
// file includes it inside its anonymous namespace after defining there, for its
// instruction set,
//   LUMVEX_BLOCK_TARGET       the target attribute every function is compiled with,
//   Block, kBlockBytes        the register type and the bytes it holds,
//   kAllKept                  the keep mask of a whole block,
//   loadBlock(in)             an unaligned load,
//   isAscii(v)                whether no byte of `v` has its top bit set,
//   widenAscii(v, a, b)       the bytes of `v` as UTF-16 units, the first half in `a`,
//   keepMask(v)               a bit for each byte the filter keeps,
//   compactBytes, compactUnits  the kept bytes or units stored in order,
//   Latin1Widening            the units of Latin-1 bytes with the code page's 0x80..0x9F.
// Each set thus compiles the same loops with its own registers and target.

// ---- ANSI: the kept bytes themselves ----

LUMVEX_BLOCK_TARGET std::size_t toAnsi(const std::uint8_t* in, std::size_t count, bool readableOnly,
                                       std::uint8_t* out) {
    if (!readableOnly) {
        if (count != 0) {  // an empty input may come without a buffer
            std::memcpy(out, in, count);
        }
        return count;
    }
    constexpr std::size_t kStride = 4 * kBlockBytes;
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + kStride <= count; i += kStride) {
        Block const v0 = loadBlock(in + i);
        Block const v1 = loadBlock(in + i + kBlockBytes);
        Block const v2 = loadBlock(in + i + 2 * kBlockBytes);
        Block const v3 = loadBlock(in + i + 3 * kBlockBytes);
        std::uint32_t const m0 = keepMask(v0);
        std::uint32_t const m1 = keepMask(v1);
        std::uint32_t const m2 = keepMask(v2);
        std::uint32_t const m3 = keepMask(v3);
        // Text mostly keeps whole runs: copy them. Checked per four blocks so that random
        // bytes, which almost always drop one, take the other way just as steadily.
        if ((m0 & m1 & m2 & m3) == kAllKept) {
            std::memcpy(out + written, in + i, kStride);
            written += kStride;
            continue;
        }
        written += compactBytes(v0, m0, out + written);
        written += compactBytes(v1, m1, out + written);
        written += compactBytes(v2, m2, out + written);
        written += compactBytes(v3, m3, out + written);
    }
    for (; i + kBlockBytes <= count; i += kBlockBytes) {
        Block const v = loadBlock(in + i);
        written += compactBytes(v, keepMask(v), out + written);
    }
    return written + portableKernels().toAnsi(in + i, count - i, true, out + written);
}

// ---- UTF-16 ----

LUMVEX_BLOCK_TARGET std::size_t widenLatin1(const std::uint8_t* in, std::size_t count,
                                            bool readableOnly, const AnsiTable& table,
                                            char16_t* out, std::size_t& done) {
    Latin1Widening const widen(table);
    std::size_t written = 0;
    std::size_t i = 0;
    Block first;
    Block second;
    for (; i + kBlockBytes <= count; i += kBlockBytes) {
        Block const v = loadBlock(in + i);
        widen(v, first, second);
        std::uint32_t const mask = readableOnly ? keepMask(v) : kAllKept;
        written += compactUnits(first, second, mask, out + written);
    }
    done = i;
    return written;
}

// Other code pages: runs of ASCII widen in registers where the table keeps ASCII, the
// rest goes through the table one byte at a time.
LUMVEX_BLOCK_TARGET std::size_t widenThroughTable(const std::uint8_t* in, std::size_t count,
                                                  bool readableOnly, const AnsiTable& table,
                                                  char16_t* out, std::size_t& done) {
    bool const asciiIdentity = isAsciiIdentity(table);
    // Unit and keep flag in one entry, as in the portable loop.
    std::uint32_t entries[256];
    for (int byte = 0; byte < 256; ++byte) {
        bool const kept = !readableOnly || isReadableByte(static_cast<std::uint8_t>(byte));
        entries[byte] = table[byte] | (std::uint32_t{kept} << 16);
    }
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + kBlockBytes <= count; i += kBlockBytes) {
        Block const v = loadBlock(in + i);
        if (asciiIdentity && isAscii(v)) {
            std::uint32_t const mask = readableOnly ? keepMask(v) : kAllKept;
            Block first;
            Block second;
            widenAscii(v, first, second);
            written += compactUnits(first, second, mask, out + written);
            continue;
        }
        // Unrolled: the loop is short and its counter would cost as much as the work.
#pragma GCC unroll kBlockBytes
        for (int k = 0; k < static_cast<int>(kBlockBytes); ++k) {
            std::uint32_t const entry = entries[in[i + k]];
            out[written] = static_cast<char16_t>(entry);
            written += entry >> 16;
        }
    }
    done = i;
    return written;
}

LUMVEX_BLOCK_TARGET std::size_t toUtf16(const std::uint8_t* in, std::size_t count,
                                        bool readableOnly, const AnsiTable& table, char16_t* out) {
    std::size_t done = 0;
    std::size_t const written = isLatin1OutsideHighControls(table)
                                    ? widenLatin1(in, count, readableOnly, table, out, done)
                                    : widenThroughTable(in, count, readableOnly, table, out, done);
    return written +
           portableKernels().toUtf16(in + done, count - done, readableOnly, table, out + written);
}
