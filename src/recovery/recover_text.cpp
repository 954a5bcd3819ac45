#include "recovery/recover_text.h"

namespace lumvex::recovery {

RecoveryOutcome recoverText(ByteSource& file, RecoveredText& out, EventPump& pump,
                            const RecoveryOptions& options) {
    RunFinder finder(out, options);
    std::int64_t read = 0;
    for (;;) {
        std::size_t count = 0;
        if (auto status = file.read(finder.room(), count); !status) {
            return {false, status};
        }
        if (count == 0) {
            break;
        }
        read += static_cast<std::int64_t>(count);
        if (auto status = finder.commit(count); !status) {
            return {false, status};
        }
        if (pump.processEvents() == PumpResult::ProgramEnding) {
            return {true, Status::success()};
        }
    }
    return {false, finder.finish(), file.shrankTo(read)};
}

}  // namespace lumvex::recovery
