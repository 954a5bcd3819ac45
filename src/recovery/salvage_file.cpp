/*
 * Salvages readable text from a whole file into the output document. The file is wrapped so that
 * each read moves the progress bar, and the document is wrapped so that the characters written are
 * counted. `recoverText` drives both. On success the document is revealed and a German note
 * reports the count. The file's scope ends before events are pumped again, and the bar is reset to
 * zero on failure and after completion.
 */
#include "recovery/salvage_file.h"

#include "base/german_number.h"
#include "io/input_file.h"
#include "io/progress.h"
#include "recovery/recover_text.h"

namespace lumvex::recovery {
namespace {

// The file, telling the bar how far it has been read.
class ProgressSource final : public ByteSource {
  public:
    ProgressSource(ByteSource& file, ProgressSink& progress) : file(file), progress(progress) {}

    std::int64_t length() const override { return file.length(); }
    Status seek(std::int64_t offset) override { return file.seek(offset); }
    // Progress comes from the running total of bytes read against the file length. It is updated
    // only after reads that brought bytes.
    Status read(std::span<std::uint8_t> buffer, std::size_t& count) override {
        auto status = file.read(buffer, count);
        read_ += static_cast<std::int64_t>(count);
        if (count > 0) {
            progress.setProgress(progressAt(file.length(), read_));
        }
        return status;
    }
    std::int64_t lengthNow() const override { return file.lengthNow(); }

  private:
    ByteSource& file;
    ProgressSink& progress;
    std::int64_t read_ = 0;
};

// The salvaged lines into the document, characters counted.
class DocumentText final : public RecoveredText {
  public:
    explicit DocumentText(TextSink& document) : document(document) {}

    Status write(std::u16string_view text) override {
        for (char16_t unit : text) {
            // Newlines and low surrogates are not counted, so a surrogate pair counts as one
            // character. For example, "ab\n" followed by one pair gives 3.
            kept += unit != u'\n' && (unit < 0xDC00 || unit > 0xDFFF) ? 1 : 0;
        }
        return document.append(text);
    }
    std::int64_t kept = 0;

  private:
    TextSink& document;
};

// A failure still ends as Finished, carrying the status with an empty summary, and the bar goes
// back to zero.
ScanResult failed(Status status, ProgressSink& progress) {
    progress.setProgress(0);
    return {ScanEnd::Finished, std::move(status), {}};
}

}  // namespace

std::string describeSalvage(std::int64_t length, std::int64_t kept) {
    // Only a count of exactly one is written without `germanNumber`.
    auto const characters = kept == 1 ? std::string("1 Zeichen") : germanNumber(kept) + " Zeichen";
    return "Text gerettet: " + characters + " aus " + germanNumber(length) +
           " Bytes, die ganze Datei ohne \u201EHeader entfernen\u201C, \u201EFooter "
           "entfernen\u201C und \u201ENur lesbaren Text filtern\u201C gelesen.";
}

ScanResult salvageFile(const std::filesystem::path& path, OutputDocument& document,
                       ProgressSink& sink, EventPump& pump) {
    ChangedProgressOnly progress(sink);
    // A program that is shutting down skips the file entirely and reports success with no summary.
    if (pump.processEvents() == PumpResult::ProgramEnding) {
        return {ScanEnd::ProgramEnding, Status::success(), {}};
    }
    ScanSummary summary;
    {
        auto opened = openInputFile(path);
        if (!opened.status) {
            return failed(opened.status, progress);
        }
        ProgressSource file(*opened.file, progress);
        DocumentText text(document);
        auto const outcome = recoverText(file, text, pump);
        if (outcome.interrupted) {
            return {ScanEnd::ProgramEnding, Status::success(), {}};
        }
        if (!outcome.status) {
            return failed(outcome.status, progress);
        }
        summary.length = file.length();
        // The whole file is read, so the handled bytes equal its length.
        summary.handled = summary.length;
        summary.kept = text.kept;
    }  // the file is closed here, before the window gets control again
    if (pump.processEvents() == PumpResult::ProgramEnding) {
        return {ScanEnd::ProgramEnding, Status::success(), {}};
    }
    progress.setProgress(0);
    if (auto status = document.reveal(); !status) {
        return {ScanEnd::Finished, status, {}};
    }
    document.showNote(describeSalvage(summary.length, summary.kept));
    return {ScanEnd::Finished, Status::success(), summary};
}

}  // namespace lumvex::recovery
