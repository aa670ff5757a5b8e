// A typed character and a Backspace presented, on pages of 25 rows and of
// 65535 rows (a very tall terminal): the presenter looks only at the rows
// that changed, so the two heights cost the same.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "pc/screen.hpp"
#include "terminal/presenter.hpp"

namespace {

using loncalc::pc::Cell;
using loncalc::pc::CursorShape;
using loncalc::pc::Screen;
using loncalc::terminal::Presenter;

struct CountingOutput : loncalc::terminal::TerminalOutput {
  std::size_t bytes = 0;
  void write(std::string_view sent) override { bytes += sent.size(); }
};

void typed_key(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Screen screen(80, rows);
  CountingOutput output;
  Presenter presenter(screen, output, 80);
  screen.fill_rows(1, rows, 0x07);
  screen.set_cursor(9, 27);
  screen.set_cursor_shape(CursorShape::underline);
  presenter.take_over();
  int column = 27;
  for (auto _ : state) {
    // A character typed, then taken back, as the line editor writes them.
    screen.put(9, column, Cell{'7', 0x0E});
    screen.set_cursor(9, column + 1);
    presenter.flush();
    screen.put(9, column, Cell{' ', 0x0E});
    screen.set_cursor(9, column);
    presenter.flush();
    column = column < 70 ? column + 1 : 27;
  }
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(output.bytes), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(typed_key)->Arg(25)->Arg(65535);
