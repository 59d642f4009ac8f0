#pragma once

// Cuts a GOCAD file into the byte ranges of its objects, line by line, without parsing them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers::gocad {

// One object of a file: its bytes from its GOCAD line through its END line, and, for a member
// of a group, the ZPOSITIVE value of the innermost enclosing group that has one.
struct ObjectRange {
  ByteRange bytes;
  std::optional<std::string> group_zpositive;
};

// Outside an object, a line starting with GOCAD opens one; inside, a line that is END or starts
// with END and a whitespace character closes it. A UTF-8 byte-order mark at the very start of
// the file is skipped. Group objects (`GOCAD HomogeneousGroup`, `GOCAD HeterogeneousGroup`)
// are not objects themselves: their members between BEGIN_MEMBERS and END_MEMBERS are, at any
// depth (an explicit stack, so deep nesting costs no call depth). Feed the bytes in order in
// chunks of any size, then call finish().
class ObjectRangeFinder {
 public:
  void feed(const char* data, std::size_t size);

  // The ranges in file order. Fails with "Gocad file ends with incomplete geometry." when the
  // input ends inside an object or group, and with "Gocad group has unbalanced
  // BEGIN_MEMBERS/END_MEMBERS." when a group's members are not enclosed by that pair.
  vantor::helper::Result<std::vector<ObjectRange>> finish();

 private:
  enum class Where : std::uint8_t { Outside, Object, GroupHeader, Members, AfterMembers };

  // From the start of a line inside an object, the start of the next line that needs a look.
  const char* skip_body_lines(const char* p, const char* end);
  void take_head(const char* p, const char* stop);
  void finish_line();
  void end_group();
  // The line when the head holds all of it, without its line end; nullopt otherwise.
  std::optional<std::string_view> whole_line() const;

  static constexpr std::size_t kHeadSize = 64;
  char head_[kHeadSize] = {};
  std::size_t head_size_ = 0;
  std::uint64_t line_length_ = 0;
  std::uint64_t offset_ = 0;
  std::uint64_t start_ = 0;
  bool started_ = false;
  bool unbalanced_ = false;
  Where where_ = Where::Outside;
  // The ZPOSITIVE value in force for each open group, innermost last.
  std::vector<std::optional<std::string>> groups_;
  std::vector<ObjectRange> ranges_;
};

}  // namespace vantor::parsers::gocad
