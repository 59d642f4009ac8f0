#pragma once

// Cuts a GOCAD file into the byte ranges of its objects, line by line, without parsing them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers::gocad {

// One object of a file: its bytes from its GOCAD line through its END line, and, for a member
// of a group, the ZPOSITIVE value of the innermost enclosing group that has one and the colour
// text of the innermost enclosing group whose HEADER colours a member of its type ("color",
// else the type's key as header_colour picks it).
struct ObjectRange {
  ByteRange bytes;
  std::optional<std::string> group_zpositive;
  std::optional<std::string> group_colour;
};

// Outside an object, a line starting with GOCAD opens one; inside, a line that is END or starts
// with END and a whitespace character closes it. A UTF-8 byte-order mark at the very start of
// the file is skipped. Group objects (`GOCAD HomogeneousGroup`, `GOCAD HeterogeneousGroup`)
// are not objects themselves: their members between BEGIN_MEMBERS and END_MEMBERS are, at any
// depth (an explicit stack, so deep nesting costs no call depth). A group's ZPOSITIVE line and
// the colour keys of its HEADER block pass to its members. Feed the bytes in order in chunks of
// any size, then call finish().
class ObjectRangeFinder {
 public:
  void feed(const char* data, std::size_t size);

  // The ranges in file order. Fails with "Gocad file ends with incomplete geometry." when the
  // input ends inside an object or group, and with "Gocad group has unbalanced
  // BEGIN_MEMBERS/END_MEMBERS." when a group's members are not enclosed by that pair.
  vantor::helper::Result<std::vector<ObjectRange>> finish();

 private:
  enum class Where : std::uint8_t { Outside, Object, GroupHeader, Members, AfterMembers };

  // What an open group gives its members.
  struct OpenGroup {
    std::optional<std::string> zpositive;  // its own or, failing that, the enclosing group's
    std::vector<std::pair<std::string, std::string>> colours;  // its own HEADER colour keys
    bool header_read = false;  // its first HEADER block has been read
  };

  // From the start of a line inside an object, the start of the next line that needs a look.
  const char* skip_body_lines(const char* p, const char* end);
  void take_head(const char* p, const char* stop);
  void finish_line();
  void end_group();
  // Takes one line of a group's header, whole: ZPOSITIVE, or a line of its HEADER block.
  void take_group_line(std::string_view line);
  // The colour text the member being read takes from the groups around it, if any.
  std::optional<std::string> member_colour() const;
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
  // The open groups, innermost last.
  std::vector<OpenGroup> groups_;
  // The current line of a group's header, whole (the head keeps only its start).
  std::string group_line_;
  // The lines of a group's HEADER block read so far; nullopt outside such a block.
  std::optional<std::string> group_block_;
  // The type of the member being read (nullopt when its first line names no known type).
  std::optional<GocadType> member_type_;
  std::vector<ObjectRange> ranges_;
};

}  // namespace vantor::parsers::gocad
