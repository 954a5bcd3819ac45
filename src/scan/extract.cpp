#include "scan/extract.h"

#include "base/ansi_code_page.h"
#include "io/input_file.h"
#include "io/progress.h"
#include "scan/document_writer.h"
#include "scan/extract_txt_cleanup.h"
#include "scan/scan_summary_text.h"

namespace lumvex {
namespace {

ScanResult failed(Status status, ProgressSink& progress) {
    progress.setProgress(0);  // an aborted scan leaves no half-full bar behind
    return {ScanEnd::Finished, std::move(status), {}};
}

}  // namespace

ScanResult Extract(const std::filesystem::path& dateiName, OutputDocument& document,
                   const ScanContext& context, const ScanPacing& pacing) {
    ChangedProgressOnly progress(context.progress);
    ScanContext const scan{context.options, progress, context.pump};

    if (context.pump.processEvents() == PumpResult::ProgramEnding) {
        return {ScanEnd::ProgramEnding, Status::success(), {}};
    }
    if (auto status = removeExtractTxt(dateiName); !status) {
        return failed(status, progress);
    }
    ScanOutcome outcome;
    {
        auto opened = openInputFile(dateiName);
        if (!opened.status) {
            return failed(opened.status, progress);
        }
        DocumentWriter output(document, systemAnsiTable());
        outcome = scanBytes(*opened.file, output, scan, pacing);
        outcome.summary.kept = output.keptCharacters();
    }  // the file is closed here, before the window gets control again
    if (!outcome.status) {
        return failed(outcome.status, progress);
    }
    if (outcome.end == ScanEnd::ProgramEnding ||
        context.pump.processEvents() == PumpResult::ProgramEnding) {
        return {ScanEnd::ProgramEnding, Status::success(), {}};
    }
    progress.setProgress(0);
    if (auto status = document.reveal(); !status) {
        return {ScanEnd::Finished, status, {}};
    }
    // Why a result is short or empty is not visible in the text itself.
    document.showNote(describeScanEnd(outcome.summary));
    return {ScanEnd::Finished, Status::success(), outcome.summary};
}

}  // namespace lumvex
