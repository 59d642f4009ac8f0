#include "header/object_ranges.hpp"

#include <cstring>
#include <string_view>

#include "parsers/gocad/color.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/records.hpp"

namespace vantor::parsers::gocad {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (is_blank(line.front()))) line.remove_prefix(1);
  while (!line.empty() && (is_blank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// `GOCAD HomogeneousGroup ...` or `GOCAD HeterogeneousGroup ...`, the type word maybe quoted.
bool is_group_first_line(std::string_view head) {
  head.remove_prefix(5);  // GOCAD
  if (head.empty() || !is_blank(head.front())) return false;
  while (!head.empty() && is_blank(head.front())) head.remove_prefix(1);
  const bool quoted = head.starts_with('"');
  if (quoted) head.remove_prefix(1);
  for (std::string_view type : {"HomogeneousGroup", "HeterogeneousGroup"}) {
    // Type words in any case, as the object types.
    if (!equals_ignoring_ascii_case(head.substr(0, type.size()), type)) continue;
    const std::string_view after = head.substr(type.size());
    if (quoted) return after.starts_with('"');
    return after.empty() || is_blank(after.front()) || after.front() == '\r';
  }
  return false;
}

// The type a member's first line names: the word after GOCAD, maybe quoted.
std::optional<GocadType> first_line_type(std::string_view head) {
  head.remove_prefix(5);  // GOCAD
  while (!head.empty() && is_blank(head.front())) head.remove_prefix(1);
  std::size_t stop = 0;
  if (head.starts_with('"')) {
    head.remove_prefix(1);
    stop = head.find('"');
  } else {
    while (stop < head.size() && !is_blank(head[stop]) && head[stop] != '\r') ++stop;
  }
  return gocad_type_from_word(head.substr(0, stop));
}

bool is_colour_key(std::string_view key) {
  return key == "color" || key == "*solid*color" || key == "*line*color" || key == "*atoms*color";
}

// A group's HEADER block can in principle run on without end; past this size it is not kept,
// so the finder's memory stays bounded.
constexpr std::size_t kMaxGroupText = std::size_t{1} << 20;

// The value of a `ZPOSITIVE <value>` line read as the record grammar reads it.
std::optional<std::string> zpositive_value(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  RecordView record;
  const ScanResult result = parse_record(text.data(), text.data() + text.size(), record);
  if (result.step != Step::Ok || record.kind != RecordKind::PropertyEntry ||
      record.text != "ZPOSITIVE" || record.values.empty() || record.values[0].empty()) {
    return std::nullopt;
  }
  return std::string(record.values[0]);
}

}  // namespace

void ObjectRangeFinder::feed(const char* data, std::size_t size) {
  const char* p = data;
  const char* end = data + size;
  if (!started_ && size > 0) {
    started_ = true;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(data, size).starts_with(kByteOrderMark)) {
      p += kByteOrderMark.size();
      offset_ = kByteOrderMark.size();
    }
  }
  while (p != end) {
    if (line_length_ == 0 && where_ == Where::Object) p = skip_body_lines(p, end);
    if (p == end) break;
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end;
    take_head(p, stop);
    line_length_ += static_cast<std::uint64_t>(stop - p);
    if (nl == nullptr) break;
    finish_line();
    p = stop + 1;
  }
}

const char* ObjectRangeFinder::skip_body_lines(const char* p, const char* end) {
  // Inside an object only a line starting with END matters: jump from line start to line start
  // until the next one, instead of looking at every line of a large body. That line, this line
  // when it might be one, and a line cut by the chunk's end are left to the caller.
  constexpr std::string_view kEnd = "END";
  if (static_cast<std::size_t>(end - p) < kEnd.size() ||
      std::memcmp(p, kEnd.data(), kEnd.size()) == 0) {
    return p;
  }
  // A capital E is rare in a body of numbers: look at those that start a line.
  const char* next = nullptr;
  for (const char* q = p + 1; q < end;) {
    const void* e = std::memchr(q, 'E', static_cast<std::size_t>(end - q));
    if (e == nullptr) break;
    const char* at = static_cast<const char*>(e);
    if (at[-1] == '\n') {
      next = at;
      break;
    }
    q = at + 1;
  }
  if (next == nullptr) {
    // No line starting with E: every whole line is skipped, the cut one is left.
    for (const char* q = end; q != p; --q) {
      if (q[-1] == '\n') {
        next = q;
        break;
      }
    }
    if (next == nullptr) return p;
  }
  offset_ += static_cast<std::uint64_t>(next - p);
  return next;
}

vantor::helper::Result<std::vector<ObjectRange>> ObjectRangeFinder::finish() {
  // A last line without a line feed still counts as a line.
  if (line_length_ > 0) finish_line();
  if (unbalanced_) {
    return vantor::helper::ErrorReport::message(
        "Gocad group has unbalanced BEGIN_MEMBERS/END_MEMBERS.");
  }
  if (where_ != Where::Outside) {
    return vantor::helper::ErrorReport::message("Gocad file ends with incomplete geometry.");
  }
  return std::move(ranges_);
}

void ObjectRangeFinder::take_head(const char* p, const char* stop) {
  const auto n = std::min<std::size_t>(kHeadSize - head_size_, static_cast<std::size_t>(stop - p));
  std::memcpy(head_ + head_size_, p, n);
  head_size_ += n;
  if (where_ == Where::GroupHeader) {
    const auto whole = std::min<std::size_t>(kMaxGroupText - group_line_.size(),
                                             static_cast<std::size_t>(stop - p));
    group_line_.append(p, whole);
  }
}

void ObjectRangeFinder::take_group_line(std::string_view line) {
  OpenGroup& group = groups_.back();
  if (group_block_) {
    if (group_block_->size() + line.size() >= kMaxGroupText) {
      group_block_.reset();
      group.header_read = true;
      return;
    }
    group_block_->append(line).push_back('\n');
    if (!trimmed(line).starts_with('}')) return;
    // The block as the record grammar reads an object's HEADER.
    RecordView record;
    const ScanResult result =
        parse_record(group_block_->data(), group_block_->data() + group_block_->size(), record);
    if (result.step == Step::Ok && record.kind == RecordKind::PropertyMap) {
      for (const auto& [key, value] : record.map) {
        if (is_colour_key(key)) group.colours.emplace_back(key, value);
      }
    }
    group_block_.reset();
    group.header_read = true;
    return;
  }
  if (auto z = zpositive_value(line)) {
    group.zpositive = std::move(z);
    return;
  }
  const std::string_view text = trimmed(line);
  // Only the first HEADER block colours, as for an object.
  if (!group.header_read && text.starts_with("HEADER") && text.find('{') != text.npos) {
    group_block_.emplace(line).push_back('\n');
  }
}

std::optional<std::string> ObjectRangeFinder::member_colour() const {
  if (!member_type_) return std::nullopt;
  const std::string_view type_key = type_colour_key(*member_type_);
  for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
    const std::string* own = nullptr;
    const std::string* typed = nullptr;
    for (const auto& [key, value] : group->colours) {
      if (key == "color") own = &value;
      if (!type_key.empty() && key == type_key) typed = &value;
    }
    if (own != nullptr) return *own;
    if (typed != nullptr) return *typed;
  }
  return std::nullopt;
}

std::optional<std::string_view> ObjectRangeFinder::whole_line() const {
  if (line_length_ > kHeadSize) return std::nullopt;
  return std::string_view(head_, head_size_);
}

void ObjectRangeFinder::end_group() {
  groups_.pop_back();
  group_block_.reset();
  where_ = groups_.empty() ? Where::Outside : Where::Members;
}

void ObjectRangeFinder::finish_line() {
  const std::string_view head(head_, head_size_);
  const bool gocad_line = line_length_ >= 5 && head.starts_with("GOCAD");
  // Inside a group, GOCAD_ORIGINAL_COORDINATE_SYSTEM and the like are no first lines.
  const bool member_line = gocad_line && line_length_ > 5 && is_blank(head[5]);
  const bool end_line = (line_length_ == 3 && head == "END") ||
                        (line_length_ >= 4 && head.starts_with("END") &&
                         (is_blank(head[3]) || head[3] == '\r' || head[3] == '\n'));
  const std::optional<std::string_view> line = whole_line();
  auto line_is = [&](std::string_view word) { return line && trimmed(*line) == word; };

  if (!unbalanced_) {
    switch (where_) {
      case Where::Outside:
      case Where::Members:
        if (where_ == Where::Outside ? gocad_line : member_line) {
          if (is_group_first_line(head)) {
            // A nested group inherits the ZPOSITIVE of the group around it until it has its own.
            OpenGroup group;
            if (!groups_.empty()) group.zpositive = groups_.back().zpositive;
            groups_.push_back(std::move(group));
            where_ = Where::GroupHeader;
          } else {
            start_ = offset_;
            where_ = Where::Object;
            if (!groups_.empty()) member_type_ = first_line_type(head);
          }
        } else if (where_ == Where::Members && line_is("END_MEMBERS")) {
          where_ = Where::AfterMembers;
        } else if (where_ == Where::Members && end_line) {
          unbalanced_ = true;
        }
        break;
      case Where::Object:
        if (end_line) {
          ObjectRange range{{start_, offset_ + line_length_ + 1}, std::nullopt, std::nullopt};
          if (!groups_.empty()) {
            range.group_zpositive = groups_.back().zpositive;
            range.group_colour = member_colour();
          }
          ranges_.push_back(std::move(range));
          where_ = groups_.empty() ? Where::Outside : Where::Members;
        }
        break;
      case Where::GroupHeader:
        if (line_is("BEGIN_MEMBERS")) {
          where_ = Where::Members;
        } else if (end_line) {
          end_group();  // a group without members
        } else if (member_line) {
          unbalanced_ = true;
        } else if (line_length_ == group_line_.size()) {
          take_group_line(group_line_);
        }
        break;
      case Where::AfterMembers:
        if (end_line) {
          end_group();
        } else if (member_line || line_is("BEGIN_MEMBERS")) {
          unbalanced_ = true;
        }
        break;
    }
  }
  offset_ += line_length_ + 1;
  line_length_ = 0;
  head_size_ = 0;
  group_line_.clear();
}

}  // namespace vantor::parsers::gocad
