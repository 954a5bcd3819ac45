#pragma once

namespace lumvex {

// For a console tool: the console's output code page becomes UTF-8, so that the tool's
// UTF-8 messages read right, and standard error's console, where the progress line is
// drawn, takes the terminal's escape sequences where it can. The console belongs to the
// shell that started the tool; whatever was changed is put back at exit, including an
// end by Strg+C (see `restoreConsole`).
void prepareConsole();

// True once `prepareConsole` has made standard error's console take escape sequences.
bool consoleTakesEscapes();

// Puts back what `prepareConsole` changed; nothing when it changed nothing. Safe to call
// from a console control handler, and more than once.
void restoreConsole() noexcept;

}  // namespace lumvex
