#include "cli/recovered_output.h"

namespace lumvex::cli {
namespace {

constexpr std::size_t kBlock = 1024 * 1024;

void appendUtf8(std::vector<char>& out, char16_t unit) {
    // The run finder reads no surrogates: every unit is a character of its own.
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

}  // namespace

RecoveredOutput::RecoveredOutput(OutputStream& stream, Encoding encoding, const AnsiTable& table)
    : stream(stream), encoding(encoding) {
    if (encoding == Encoding::Ansi) {
        ansiByte.assign(65536, -1);
        for (int byte = 255; byte >= 0; --byte) {
            ansiByte[table[byte]] = static_cast<std::int16_t>(byte);
        }
    }
    buffer.reserve(kBlock + 64);
}

Status RecoveredOutput::write(std::u16string_view text) {
    wrote = wrote || !text.empty();
    for (char16_t const unit : text) {
        if (unit < 0x80 && (encoding == Encoding::Utf8 || ansiByte[unit] == unit)) {
            buffer.push_back(static_cast<char>(unit));
        } else if (encoding == Encoding::Utf8) {
            appendUtf8(buffer, unit);
        } else if (auto const byte = ansiByte[unit]; byte >= 0) {
            buffer.push_back(static_cast<char>(byte));
        } else {
            buffer.push_back('?');
            ++missing;
        }
        if (buffer.size() >= kBlock) {
            if (auto status = flush(); !status) {
                return status;
            }
        }
    }
    return Status::success();
}

Status RecoveredOutput::flush() {
    auto status = stream.write(buffer.data(), buffer.size());
    buffer.clear();
    return status;
}

}  // namespace lumvex::cli
