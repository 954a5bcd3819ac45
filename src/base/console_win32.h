#pragma once

namespace lumvex {

// For a console tool: the console's output code page becomes UTF-8, so that the tool's
// UTF-8 text and messages read right, and standard error, when it is the console, is
// written a message at a time and byte for byte (see the .cpp). The console belongs to
// the shell that started the tool; its code page is put back at exit, including an end
// by Strg+C (see `restoreConsole`).
void prepareConsole();

// Puts back the code page that `prepareConsole` changed; nothing when it changed none.
// Safe to call from a console control handler, and more than once.
void restoreConsole() noexcept;

}  // namespace lumvex
