#pragma once
// The three standard handles made safe to use before anything is opened.
namespace loncalc::terminal {

// Each of standard input, output and error that is closed is opened on
// /dev/null (input for reading, output and error for writing), as careful
// Unix tools do: otherwise the next file the program opens would take its
// number, and bytes meant for a redirected output, or a wait meant for the
// keyboard, would land on that file instead. Call it before opening anything.
void open_closed_standard_handles();

}  // namespace loncalc::terminal
