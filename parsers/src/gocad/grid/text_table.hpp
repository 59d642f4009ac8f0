#pragma once

// The ASCII data files of grid objects: tables of blank-separated numbers, one row a line, read
// through a bounded buffer. Blank lines and lines whose first non-blank is '*' are comments.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "helper/error_report.hpp"
#include "helper/result.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// Calls `take_row(line, row)` for each row of `file` in order: `line` counts every line from
// 1, `row` starts at its first non-blank and ends before the line end (a '\r' before it is
// dropped). The file is read in blocks of at most 1 MiB (a smaller file in one block of its
// size plus one byte); a line may be at most 1 MiB long. Stops at the first error of
// take_row, at an I/O error, or at `too_long(lines)` (lines: those taken before) when a line
// outgrows 1 MiB.
vantor::helper::Result<void> for_each_table_row(
    SideFile& file,
    const std::function<vantor::helper::Result<void>(std::uint64_t, std::string_view)>& take_row,
    const std::function<vantor::helper::ErrorReport(std::uint64_t)>& too_long);

// Reads the leading blank-separated numbers of `row` into `out`, at most out.size() of them (the
// rest of the row is left alone). Returns how many were read, or nothing when one of them is not
// a number.
std::optional<std::size_t> scan_row_numbers(std::string_view row, std::span<double> out);

}  // namespace vantor::parsers::gocad
