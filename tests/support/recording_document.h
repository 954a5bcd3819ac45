#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ansi_code_page.h"
#include "io/output_document.h"
#include "io/progress_sink.h"

namespace lumvex::testing {

// Keeps what the scan appends and what the document is told, counts the calls, and can
// be told to fail one. With
// `offersRoom` it also takes text written in place, as documents in
// memory do.
class RecordingDocument : public OutputDocument {
  public:
    Status append(std::u16string_view more) override {
        ++appendCalls;
        if (failAppendAt && appendCalls == *failAppendAt) {
            return Error{ErrorCode::DocumentFailed, {}, "Das Dokument nimmt keinen Text an."};
        }
        text.append(more);
        return Status::success();
    }
    // A little more room than asked for, marked, so that units claimed but never written
    // show up in the text.
    std::span<char16_t> roomAtEnd(std::size_t count) override {
        if (!offersRoom) {
            return {};
        }
        room.assign(count + 3, u'\uFFFF');
        return room;
    }
    Status appendWritten(std::size_t written) override {
        if (written > room.size()) {
            return Error{ErrorCode::DocumentFailed, {}, "Mehr geschrieben als Platz war."};
        }
        ++writtenInPlace;
        auto const status = append({room.data(), written});
        room.clear();  // a second commit of the same room would add nothing
        return status;
    }
    void expectMore(std::size_t units) override { expected.push_back(units); }
    void expectMoreBytes(std::size_t bytes) override { expected.push_back(bytes); }
    // With `offersBytes`, room for the kept bytes themselves, read as Windows-1252.
    std::span<std::uint8_t> byteRoomAtEnd(std::size_t count) override {
        if (!offersBytes) {
            return {};
        }
        byteRoom.assign(count + 3, 0xFF);
        return byteRoom;
    }
    Status appendWrittenBytes(std::size_t written) override {
        if (written > byteRoom.size()) {
            return Error{ErrorCode::DocumentFailed, {}, "Mehr geschrieben als Platz war."};
        }
        ++writtenInPlace;
        ++bytesInPlace;
        std::u16string decoded;
        for (std::size_t i = 0; i < written; ++i) {
            decoded += windows1252Table()[byteRoom[i]];
        }
        byteRoom.clear();
        return append(decoded);
    }
    Status reveal() override {
        ++revealCalls;
        return Status::success();
    }
    void showNote(const std::string& note) override { notes.push_back(note); }
    void setSource(const std::filesystem::path& file) override { sources.push_back(file); }
    void offerSalvage(std::function<void()> salvage) override {
        salvageOffers.push_back(std::move(salvage));
    }

    std::u16string text;
    bool offersRoom = false;
    bool offersBytes = false;
    std::vector<std::size_t> expected;  // every hint of how much more is coming
    std::size_t appendCalls = 0;
    std::size_t writtenInPlace = 0;  // of them, how many came through `appendWritten`
    std::size_t bytesInPlace = 0;    // or through `appendWrittenBytes`
    std::size_t revealCalls = 0;
    std::vector<std::string> notes;                    // shown after the reveal
    std::vector<std::filesystem::path> sources;        // what the text was said to come from
    std::vector<std::function<void()>> salvageOffers;  // each offer of the salvage mode
    std::optional<std::size_t> failAppendAt;           // 1-based number of the append that fails

  private:
    std::u16string room;
    std::vector<std::uint8_t> byteRoom;
};

// Remembers every position it is given.
class RecordingProgress final : public ProgressSink {
  public:
    void setProgress(std::int32_t position) override { values.push_back(position); }
    std::vector<std::int32_t> values;
};

}  // namespace lumvex::testing
