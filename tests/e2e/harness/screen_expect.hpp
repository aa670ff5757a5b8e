#pragma once
// Expected screens, written as the PC would show them (text and PC text
// attributes), compared cell by cell with what the terminal shows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/harness/pty_session.hpp"

namespace loncalc::test {

// A run of cells: text (ASCII) in one PC text attribute (background × 16 +
// foreground, blink in bit 7).
struct Segment {
  std::string text;
  int attribute;
};

struct ExpectedScreen {
  int width = 80;   // the PC screen's width W; terminal columns beyond it are not compared
  int height = 25;  // H
  int blank_attribute = 0x07;                // of every cell no segment covers
  std::map<int, std::vector<Segment>> rows;  // 1-based; a row's segments start at column 1
};

// Every cell of the W × H screen: glyph, foreground, background and blink.
// A blank matches a cell never written as well as a written blank. Once the
// program has ended, the rows from the terminal's cursor down are the
// terminal's own again (the hand-back erased them): blank in its default
// colours, where the expected screen must have nothing.
testing::AssertionResult screen_matches(const PtySession& session, const ExpectedScreen& expected);

// Only the text of the rows first_row, first_row + 1, …, each padded with
// blanks to the width; colours are not compared.
testing::AssertionResult rows_read(const PtySession& session, int first_row,
                                   const std::vector<std::string>& texts, int width = 80);

// The cells of one run of a row all in the given PC attribute.
testing::AssertionResult cells_in_attribute(const PtySession& session, int row, int first_column,
                                            int last_column, int attribute);

std::string padded(std::string text, int width);

}  // namespace loncalc::test
