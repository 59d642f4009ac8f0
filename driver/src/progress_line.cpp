/*
 * Turns running counts into one terminal line that is overwritten in place, and keeps other output
 * from landing on it. Setting totals and finishing a file change the counts without drawing; a
 * file start draws, through progress_text, which cuts a long path to the terminal's width.
 * ErasingStream's buffer has no storage of its own, so characters written reach overflow or xsputn
 * at once, and these erase the line before passing them on.
 */
#include "progress_line.hpp"

#include "helper/utf8.hpp"

namespace vantor {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};
constexpr std::string_view kEraseLine = "\r\x1b[K";
constexpr std::string_view kElided = "...";

// The end of `text` in at most `max_bytes` bytes, starting on a character boundary.
std::string_view tail_at_char_boundary(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t start = text.size() - max_bytes;
  while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  return text.substr(start);
}

}  // namespace

std::string byte_size_text(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  // Tenths of the largest unit that keeps the value at 1 or more.
  std::size_t unit = 0;
  // 1,234,567 bytes are divided once to 1234, which gives 12 tenths and "1.2 MB". Stopping below
  // 1,000,000 instead of 1000 keeps the digits the decimal needs.
  std::uint64_t scaled = bytes;
  while (scaled >= 1000 * 1000) {
    scaled /= 1000;
    ++unit;
  }
  const std::uint64_t tenths = scaled / 100;
  return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + ' ' + kUnits[unit + 1];
}

std::string progress_text(const ProgressCounts& counts, std::string_view current_file,
                          std::size_t columns) {
  std::string text = std::to_string(counts.files_done) + '/' + std::to_string(counts.files_found) +
                     " files, " + byte_size_text(counts.bytes_done) + '/' +
                     byte_size_text(counts.bytes_found);
  if (current_file.empty()) return text;
  text += ": ";
  // A character takes at most as many columns as it has bytes, so a cut by bytes fits.
  const std::size_t width = columns > 0 ? columns - 1 : 0;
  if (text.size() + current_file.size() <= width) return text.append(current_file);
  if (text.size() + kElided.size() >= width) {
    return std::string(vantor::helper::cut_at_char_boundary(text, width));
  }
  // With 60 columns and 30 bytes of counts, width is 59 and 26 bytes are left for the path's end.
  // The check above keeps this subtraction from going below zero.
  const std::size_t room = width - text.size() - kElided.size();
  return text.append(kElided).append(tail_at_char_boundary(current_file, room));
}

void ProgressLine::set_totals(std::uint64_t files, std::uint64_t bytes) {
  counts_.files_found = files;
  counts_.bytes_found = bytes;
}

void ProgressLine::start_file(std::string_view path, std::uint64_t bytes) {
  // Set before the early return, so that finish_file adds the right size for a file that was not
  // drawn too.
  current_bytes_ = bytes;
  const Clock::time_point now = now_();
  if (last_drawn_ && now - *last_drawn_ < kRedrawInterval) return;
  last_drawn_ = now;
  // The new text overwrites the old one, and the escape then clears what a longer line left
  // behind.
  terminal_ << '\r' << progress_text(counts_, path, columns_) << "\x1b[K" << std::flush;
  shown_ = true;
}

void ProgressLine::finish_file() {
  ++counts_.files_done;
  counts_.bytes_done += current_bytes_;
  current_bytes_ = 0;
}

void ProgressLine::erase() {
  if (!shown_) return;
  shown_ = false;
  terminal_ << kEraseLine << std::flush;
}

ErasingStream::Buffer::int_type ErasingStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (progress_ != nullptr) progress_->erase();
  return target_.sputc(traits_type::to_char_type(c));
}

std::streamsize ErasingStream::Buffer::xsputn(const char* text, std::streamsize n) {
  if (progress_ != nullptr) progress_->erase();
  return target_.sputn(text, n);
}

}  // namespace vantor
