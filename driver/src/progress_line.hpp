#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace vantor {

// What a run has found before its walk and done so far.
struct ProgressCounts {
  std::uint64_t files_done = 0;
  std::uint64_t files_found = 0;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_found = 0;
};

// "512 B", "1.5 kB", "3.4 MB", "2.1 GB", "7 TB": powers of 1000, one decimal, rounded down.
std::string byte_size_text(std::uint64_t bytes);

// The progress line "12/2000 files, 1.5 MB/3.4 GB: <current file>", cut to fewer than
// `columns` characters so that it never wraps (the start of a long path gives way to "...").
std::string progress_text(const ProgressCounts& counts, std::string_view current_file,
                          std::size_t columns);

// The one-line progress display of a run on a terminal. It is redrawn at most ten times a
// second, when a file starts; it is erased before any other output of the run that goes
// through an ErasingStream, and at the end (destruction).
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = Clock::time_point (*)();

  // `now` reads the clock (tests pass their own).
  ProgressLine(std::ostream& terminal, std::size_t columns, Now now = &Clock::now)
      : terminal_(terminal), columns_(columns), now_(now) {}

  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  ~ProgressLine() { erase(); }

  void set_totals(std::uint64_t files, std::uint64_t bytes);

  // The file `path` of `bytes` bytes starts; the line shows it when the last drawing is at
  // least a tenth of a second old.
  void start_file(std::string_view path, std::uint64_t bytes);

  // The file started last is done.
  void finish_file();

  // Removes the line from the terminal, if it is shown.
  void erase();

 private:
  std::ostream& terminal_;
  std::size_t columns_;
  Now now_;
  ProgressCounts counts_;
  std::uint64_t current_bytes_ = 0;
  bool shown_ = false;
  std::optional<Clock::time_point> last_drawn_;
};

// An unbuffered stream that passes everything to `target`, erasing the progress line (if any)
// first, so that the run's own lines never mix with it.
class ErasingStream : public std::ostream {
 public:
  ErasingStream(std::ostream& target, ProgressLine* progress)
      : std::ostream(&buffer_), buffer_(*target.rdbuf(), progress) {}

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(std::streambuf& target, ProgressLine* progress) : target_(target), progress_(progress) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize n) override;

    int sync() override { return target_.pubsync(); }

   private:
    std::streambuf& target_;
    ProgressLine* progress_;
  };

  Buffer buffer_;
};

}  // namespace vantor
