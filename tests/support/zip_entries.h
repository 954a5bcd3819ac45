// Reads the entries of a zip archive back front to back, as a reader of a stream would:
// stored entries by the sizes before their data, deflated ones to the end of their stream
// and the data descriptor after it. Shared by the tests of saving and of the window, so
// that both check what a reader of the saved file gets, not the bytes on disk.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumvex::testing {

struct ZipEntries {
    std::map<std::string, std::string> entries;
    std::vector<std::string> deflated;  // names of the entries that were deflated
    std::vector<std::string> faults;    // what did not match, empty for a sound archive
};

// Inflates the raw deflate stream at the start of `data`; `used` tells how many bytes it
// took, `whole` whether the stream ended properly.
inline std::string inflateRaw(std::string_view data, std::size_t& used, bool& whole) {
    z_stream stream{};
    std::string out;
    whole = false;
    used = 0;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return out;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        char buffer[1 << 16];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    whole = result == Z_STREAM_END;
    used = data.size() - stream.avail_in;
    inflateEnd(&stream);
    return out;
}

inline ZipEntries readZipEntries(const std::string& zip) {
    ZipEntries read;
    auto const fault = [&](const std::string& name, const char* what) {
        read.faults.push_back(name + ": " + what);
    };
    auto const u16 = [&](std::size_t p) -> std::uint32_t {
        if (p + 2 > zip.size()) {
            return 0;
        }
        return static_cast<unsigned char>(zip[p]) | static_cast<unsigned char>(zip[p + 1]) << 8;
    };
    auto const u32 = [&](std::size_t p) { return u16(p) | u16(p + 2) << 16; };
    auto const checksum = [](const std::string& data) {
        return static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                  static_cast<uInt>(data.size())));
    };
    std::size_t at = 0;
    while (at + 30 <= zip.size() && u32(at) == 0x04034B50) {
        auto const method = u16(at + 8);
        auto const nameLength = u16(at + 26);
        auto const name = zip.substr(at + 30, nameLength);
        auto const dataAt = at + 30 + nameLength + u16(at + 28);
        if (dataAt > zip.size()) {
            fault(name, "cut off");
            return read;
        }
        std::string data;
        if (method == 8) {
            if ((u16(at + 6) & 8) != 8) {
                fault(name, "sizes not after the data");
            }
            std::size_t used = 0;
            bool whole = false;
            data = inflateRaw(std::string_view(zip).substr(dataAt), used, whole);
            if (!whole) {
                fault(name, "deflate stream not whole");
            }
            auto const descriptor = dataAt + used;
            if (u32(descriptor) != 0x08074B50u || u32(descriptor + 4) != checksum(data) ||
                u32(descriptor + 8) != used || u32(descriptor + 12) != data.size()) {
                fault(name, "data descriptor does not match");
            }
            at = descriptor + 16;
            read.deflated.push_back(name);
        } else {
            if (method != 0) {
                fault(name, "neither stored nor deflated");
            }
            auto const size = u32(at + 18);
            data = zip.substr(dataAt, size);
            if (u32(at + 14) != checksum(data)) {
                fault(name, "checksum does not match");
            }
            at = dataAt + size;
        }
        read.entries[name] = data;
    }
    if (u32(at) != 0x02014B50u) {
        fault("archive", "no central directory after the entries");
    }
    return read;
}

}  // namespace lumvex::testing
