#include "recovery/recover_text.h"

#include <memory>

namespace lumvex::recovery {

RecoveryOutcome recoverText(ByteSource& file, RecoveredText& out, EventPump& pump,
                            const RecoveryOptions& options) {
    constexpr std::size_t kReadBytes = 1024 * 1024;
    auto const buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kReadBytes);
    RunFinder finder(out, options);
    for (;;) {
        std::size_t count = 0;
        if (auto status = file.read({buffer.get(), kReadBytes}, count); !status) {
            return {false, status};
        }
        if (count == 0) {
            break;
        }
        if (auto status = finder.feed({buffer.get(), count}); !status) {
            return {false, status};
        }
        if (pump.processEvents() == PumpResult::ProgramEnding) {
            return {true, Status::success()};
        }
    }
    return {false, finder.finish()};
}

}  // namespace lumvex::recovery
