#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace lumvex::bench {

// The offscreen platform that stands in for a display notes each window call it lacks
// (raise, size hints) on stderr; a real display has them. Those notes are left out, every
// other message is passed on as Qt would write it.
inline void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context,
                               const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) {
        std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')), stderr);
    }
}

}  // namespace lumvex::bench
