#include "parsers/obj/obj_loader.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <utility>

#include "helper/log.hpp"
#include "obj_text.hpp"
#include "parsers/obj/obj_load_error.hpp"
#include "parsers/open_file.hpp"

namespace vantor::parsers::obj {

namespace {

using vantor::helper::Result;
using Kind = ObjLoadError::Kind;

constexpr const char* kTarget = "orvela_parsers::obj";

// Room for the longest line: a face of a million corners still fits, a runaway line does not.
constexpr std::size_t kBufferBytes = std::size_t{16} << 20;

// A face corner: indices into the file's position, texture and normal lists, resolved when the
// face is read (negative indices count back from the elements read so far).
constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kOutOfRange = kAbsent - 1;

struct Corner {
  std::uint32_t p = kAbsent;
  std::uint32_t t = kAbsent;
  std::uint32_t n = kAbsent;
};

// One index field of a face corner: empty or 0 is absent; a value that names no element that
// can exist becomes kOutOfRange (found out of bounds when the object ends). False when the
// field is not a signed decimal integer.
bool resolve(std::string_view field, std::size_t count, std::uint32_t& out) {
  if (field.empty()) {
    out = kAbsent;
    return true;
  }
  std::int64_t k = 0;
  if (!gocad::scan::to_i64(field, k)) return false;
  if (k == 0) {
    out = kAbsent;
    return true;
  }
  // count < 2^63 and k < 0 here, so the sum cannot overflow.
  const std::int64_t index = k > 0 ? k - 1 : static_cast<std::int64_t>(count) + k;
  out = (index < 0 || index >= static_cast<std::int64_t>(kOutOfRange))
            ? kOutOfRange
            : static_cast<std::uint32_t>(index);
  return true;
}

// (position, texture, normal) -> vertex number within one object. A corner with only a
// position (the common case) is found in a table indexed by position; the others go to an
// open-addressing hash table. Entries carry the object's stamp, so starting the next object
// costs nothing however large the tables have grown.
class VertexMap {
 public:
  // Starts an empty map for an object over `positions` positions.
  void start_object(std::size_t positions) {
    if (stamp_ == std::numeric_limits<std::uint32_t>::max()) {
      for (auto& entry : by_position_) entry.stamp = 0;
      for (auto& slot : slots_) slot.stamp = 0;
      stamp_ = 0;
    }
    ++stamp_;
    if (by_position_.size() < positions) by_position_.resize(positions);
    used_ = 0;
  }

  // The vertex number stored for `c` (whose position is in range); when there is none, a fresh
  // entry to store it in, and `fresh` is set.
  std::uint32_t& entry(const Corner& c, bool& fresh) {
    if (c.t == kAbsent && c.n == kAbsent) {
      Entry& e = by_position_[c.p];
      fresh = e.stamp != stamp_;
      e.stamp = stamp_;
      return e.vertex;
    }
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot* slot = probe(c);
    fresh = slot->stamp != stamp_;
    if (fresh) {
      slot->stamp = stamp_;
      slot->key = c;
      ++used_;
    }
    return slot->vertex;
  }

 private:
  struct Entry {
    std::uint32_t stamp = 0;
    std::uint32_t vertex = 0;
  };

  struct Slot {
    std::uint32_t stamp = 0;
    Corner key;
    std::uint32_t vertex = 0;
  };

  static std::size_t hash(const Corner& c) {
    std::uint64_t h = (std::uint64_t{c.p} << 32 | c.t) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + std::uint64_t{c.n} * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  Slot* probe(const Corner& c) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(c) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.stamp != stamp_) return &slot;
      if (slot.key.p == c.p && slot.key.t == c.t && slot.key.n == c.n) return &slot;
    }
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(old.size() * 2, 1024), Slot{});
    for (const Slot& slot : old) {
      if (slot.stamp == stamp_) *probe(slot.key) = slot;
    }
  }

  std::vector<Entry> by_position_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::uint32_t stamp_ = 0;
};

// Splits the rest of an "mtllib" line into library names: blanks separate them, a backslash
// before a blank keeps the blank in the name.
std::vector<std::string> library_names(std::string_view rest) {
  std::vector<std::string> names;
  const char* p = rest.data();
  const char* const end = p + rest.size();
  while (true) {
    p = text::skip_space(p, end);
    if (p == end) break;
    std::string name;
    while (p != end) {
      if (*p == '\\' && p + 1 != end && (p[1] == ' ' || p[1] == '\t')) {
        name += p[1];
        p += 2;
        continue;
      }
      if (text::space_length(p, end) != 0) break;
      name += *p++;
    }
    names.push_back(std::move(name));
  }
  return names;
}

class ObjReader {
 public:
  // `size_hint`: the input's size in bytes when known (0 otherwise).
  ObjReader(const std::filesystem::path& mtl_dir, std::uint64_t size_hint, std::ostream& notes)
      : mtl_dir_(mtl_dir), notes_(notes) {
    // Most of a large file is "v" and "f" lines: reserving from its size saves the copies and
    // page faults of growing the two big lists step by step (unused room is never touched).
    const auto bytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(size_hint, std::uint64_t{256} << 20));
    positions_.reserve(bytes / 16);
    corners_.reserve(bytes / 12);
  }

  Result<void> line(std::string_view line) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const std::string_view key = text::next_token(p, end);
    if (key.empty()) return {};
    switch (key[0]) {
      case 'v':
        if (key.size() == 1) return position(p, end);
        if (key == "vt") return values<2>(p, end, uvs_, Kind::TexcoordParseError);
        if (key == "vn") return values<3>(p, end, normals_, Kind::NormalParseError);
        return {};
      case 'f':
      case 'l':
        if (key.size() == 1) return face(p, end);
        return {};
      case 'o':
      case 'g':
        if (key.size() == 1) return boundary({p, static_cast<std::size_t>(end - p)});
        return {};
      case 'u':
        if (key == "usemtl") return use_material({p, static_cast<std::size_t>(end - p)});
        return {};
      case 'm':
        if (key == "mtllib") return load_libraries({p, static_cast<std::size_t>(end - p)});
        return {};
      default:
        return {};
    }
  }

  Result<ObjFile> finish() {
    VANTOR_TRY_VOID(finish_object());
    // Only now is it known which vertices the faces use: a later object may use them all.
    for (EmptySpan& span : empty_spans_) {
      const auto first = position_used_.begin() + static_cast<std::ptrdiff_t>(span.first_position);
      const auto last = position_used_.begin() + static_cast<std::ptrdiff_t>(span.end_position);
      if (std::find(first, last, true) == last)
        file_.empty_objects.push_back(std::move(span.object));
    }
    return std::move(file_);
  }

 private:
  Result<void> position(const char* p, const char* end) {
    double xyz[3];
    for (double& value : xyz) {
      if (!text::to_f64(text::next_token(p, end), value) || !std::isfinite(value)) {
        return ObjLoadError(Kind::PositionParseError);
      }
    }
    positions_.insert(positions_.end(), xyz, xyz + 3);
    // Optional vertex colour: taken only when three further numbers follow.
    float rgb[3];
    for (float& value : rgb) {
      const std::string_view token = text::next_token(p, end);
      if (token.empty() || !text::to_f32(token, value) || !std::isfinite(value)) return {};
    }
    colors_.insert(colors_.end(), rgb, rgb + 3);
    return {};
  }

  template <std::size_t N>
  static Result<void> values(const char* p, const char* end, std::vector<double>& list,
                             Kind error) {
    double v[N];
    for (double& value : v) {
      if (!text::to_f64(text::next_token(p, end), value)) return ObjLoadError(error);
    }
    list.insert(list.end(), v, v + N);
    return {};
  }

  Result<void> face(const char* p, const char* end) {
    const std::size_t positions = positions_.size() / 3;
    const std::size_t uvs = uvs_.size() / 2;
    const std::size_t normals = normals_.size() / 3;
    std::uint32_t count = 0;
    while (true) {
      const std::string_view token = text::next_token(p, end);
      if (token.empty()) break;
      std::string_view fields[3];
      std::size_t field = 0;
      std::size_t start = 0;
      for (std::size_t i = 0; i <= token.size(); ++i) {
        if (i != token.size() && token[i] != '/') continue;
        if (field == 3) return ObjLoadError(Kind::FaceParseError);
        fields[field++] = token.substr(start, i - start);
        start = i + 1;
      }
      Corner c;
      if (!resolve(fields[0], positions, c.p) || !resolve(fields[1], uvs, c.t) ||
          !resolve(fields[2], normals, c.n)) {
        return ObjLoadError(Kind::FaceParseError);
      }
      corners_.push_back(c);
      ++count;
    }
    face_sizes_.push_back(count);
    triangle_corners_ += 3 * (count > 3 ? count - 2 : 1);
    return {};
  }

  Result<void> boundary(std::string_view rest) {
    if (!face_sizes_.empty()) {
      VANTOR_TRY_VOID(finish_object());
    } else if (const std::size_t positions = positions_.size() / 3; positions > span_start_) {
      // An object of vertices alone is not listed: it is named if no face uses them.
      empty_spans_.push_back({{name_, file_.objects.size()}, span_start_, positions});
      position_used_.resize(positions_.size() / 3);
    }
    span_start_ = positions_.size() / 3;
    const std::string_view name = text::trim(rest);
    name_ = name.empty() ? std::string_view("unnamed_object") : name;
    return {};
  }

  Result<void> use_material(std::string_view rest) {
    const std::string_view name = text::trim(rest);
    if (name.empty()) return ObjLoadError(Kind::MaterialParseError);
    const std::optional<std::size_t> material = file_.find_material(name);
    if (material != material_ && !face_sizes_.empty()) VANTOR_TRY_VOID(finish_object());
    material_ = material;
    return {};
  }

  // A library that does not load leaves the model without its materials, not without its
  // geometry: exports often ship without their .mtl.
  Result<void> load_libraries(std::string_view rest) {
    const std::vector<std::string> names = library_names(rest);
    if (names.empty()) return ObjLoadError(Kind::MaterialParseError);
    for (const std::string& name : names) {
      const std::filesystem::path path = mtl_dir_ / name;
      auto loaded = read_mtl_materials(path);
      if (!loaded) {
        VANTOR_WARN(kTarget, "material library " << path.string()
                                                 << " not loaded: " << loaded.error().display());
        continue;
      }
      file_.libraries.push_back(std::move(loaded).value());
    }
    return {};
  }

  // Appends the vertex number of corner `c` to `out`, creating the vertex on its first use.
  bool add_vertex(ObjMeshData& mesh, const Corner& c, std::uint32_t& out) {
    if (c.p >= positions_.size() / 3) return fail(Kind::FaceVertexOutOfBounds);
    bool fresh = false;
    std::uint32_t& vertex = map_.entry(c, fresh);
    if (!fresh) {
      out = vertex;
      return true;
    }
    const std::size_t count = mesh.points.size() / 3;
    if (count >= kOutOfRange) return fail(Kind::GenericFailure);
    if (!empty_spans_.empty()) {
      if (position_used_.size() <= c.p) position_used_.resize(positions_.size() / 3);
      position_used_[c.p] = true;
    }
    const double* xyz = positions_.data() + 3 * std::size_t{c.p};
    if (c.t != kAbsent && !uvs_.empty()) {
      if (c.t >= uvs_.size() / 2) return fail(Kind::FaceTexCoordOutOfBounds);
      const double* uv = uvs_.data() + 2 * std::size_t{c.t};
      mesh.uv_values.insert(mesh.uv_values.end(), uv, uv + 2);
    }
    if (c.n != kAbsent && !normals_.empty()) {
      if (c.n >= normals_.size() / 3) return fail(Kind::FaceNormalOutOfBounds);
      const double* n = normals_.data() + 3 * std::size_t{c.n};
      mesh.normal_values.insert(mesh.normal_values.end(), n, n + 3);
    }
    if (!colors_.empty()) {
      if (colors_.size() == 3) {
        mesh.colors.insert(mesh.colors.end(), colors_.begin(), colors_.end());
      } else if (c.p >= colors_.size() / 3) {
        notes_ << "`add_vertex` v_color.len=" << colors_.size() << "\n"
               << "`add_vertex` pos.len=" << positions_.size() << "\n";
        return fail(Kind::FaceColorOutOfBounds);
      } else {
        const float* rgb = colors_.data() + 3 * std::size_t{c.p};
        mesh.colors.insert(mesh.colors.end(), rgb, rgb + 3);
      }
    }
    mesh.points.insert(mesh.points.end(), xyz, xyz + 3);
    vertex = static_cast<std::uint32_t>(count);
    out = vertex;
    return true;
  }

  bool fail(Kind kind) {
    error_ = kind;
    return false;
  }

  // Triangulates the object's faces over its own vertices and appends it; a new, empty face
  // list begins.
  Result<void> finish_object() {
    ObjObject object;
    object.name = name_;
    ObjMeshData& mesh = object.mesh;
    mesh.material = material_;
    map_.start_object(positions_.size() / 3);
    mesh.corner_indices.reserve(triangle_corners_);
    mesh.points.reserve(std::min(positions_.size(), 3 * corners_.size()));
    std::size_t at = 0;
    for (const std::uint32_t count : face_sizes_) {
      if (count == 0) return ObjLoadError(Kind::InvalidPolygon);
      scratch_.resize(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!add_vertex(mesh, corners_[at + i], scratch_[i])) return ObjLoadError(error_);
      }
      at += count;
      const std::uint32_t* v = scratch_.data();
      auto& out = mesh.corner_indices;
      switch (count) {
        case 1:
          out.insert(out.end(), {v[0], v[0], v[0]});
          break;
        case 2:
          out.insert(out.end(), {v[0], v[1], v[1]});
          break;
        default:
          for (std::uint32_t i = 1; i + 1 < count; ++i)
            out.insert(out.end(), {v[0], v[i], v[i + 1]});
          break;
      }
    }
    file_.objects.push_back(std::move(object));
    corners_.clear();
    face_sizes_.clear();
    triangle_corners_ = 0;
    span_start_ = positions_.size() / 3;
    return {};
  }

  const std::filesystem::path& mtl_dir_;
  std::ostream& notes_;
  ObjFile file_;
  // The whole file's elements read so far.
  std::vector<double> positions_;
  std::vector<float> colors_;
  std::vector<double> uvs_;
  std::vector<double> normals_;
  // The object being read: its name, material and faces (corners, and corners per face).
  std::string name_ = "unnamed_object";
  std::optional<std::size_t> material_;
  std::vector<Corner> corners_;
  std::vector<std::uint32_t> face_sizes_;
  std::size_t triangle_corners_ = 0;

  // The vertices ("v" lines) of an object that ended without faces: named at the end of the
  // file unless a face uses one of them.
  struct EmptySpan {
    ObjEmptyObject object;
    std::size_t first_position = 0;
    std::size_t end_position = 0;
  };

  std::vector<EmptySpan> empty_spans_;
  // The first vertex defined since the current object began.
  std::size_t span_start_ = 0;
  // Which vertices a face uses; kept only once an object has ended without faces.
  std::vector<bool> position_used_;
  // Reused while an object is finished.
  VertexMap map_;
  std::vector<std::uint32_t> scratch_;
  Kind error_ = Kind::GenericFailure;
};

}  // namespace

std::size_t ObjFile::material_count() const {
  std::size_t count = 0;
  for (const MtlMaterials& library : libraries) count += library.size();
  return count;
}

const MtlMaterial* ObjFile::material(std::size_t index) const {
  for (const MtlMaterials& library : libraries) {
    if (index < library.size()) return &library[index];
    index -= library.size();
  }
  return nullptr;
}

std::optional<std::size_t> ObjFile::find_material(std::string_view name) const {
  std::size_t end = material_count();
  for (auto library = libraries.rbegin(); library != libraries.rend(); ++library) {
    end -= library->size();
    if (const auto index = library->find(name)) return end + *index;
  }
  return std::nullopt;
}

Result<ObjFile> read_obj_objects(gocad::ParseBuffer& buffer, const std::filesystem::path& mtl_dir,
                                 std::ostream& notes) {
  ObjReader reader(mtl_dir, buffer.size_hint(), notes);
  VANTOR_TRY_VOID(
      text::for_each_line(buffer, [&](std::string_view line) { return reader.line(line); }));
  return reader.finish();
}

Result<ObjFile> read_obj_objects(gocad::ParseBuffer& buffer, const std::filesystem::path& mtl_dir) {
  return read_obj_objects(buffer, mtl_dir, std::cout);
}

Result<ObjFile> read_obj_objects(std::string_view text, const std::filesystem::path& mtl_dir) {
  gocad::ParseBuffer buffer = gocad::ParseBuffer::from_memory(text, kBufferBytes);
  return read_obj_objects(buffer, mtl_dir);
}

Result<ObjFile> read_obj_file(const std::filesystem::path& dir, std::string_view file_name,
                              std::ostream& notes) {
  const std::filesystem::path path = dir / std::filesystem::path(std::string(file_name));
  VANTOR_TRY(gocad::ParseBuffer buffer, open_regular_file(path, kBufferBytes));
  Result<ObjFile> loaded = read_obj_objects(buffer, dir, notes);
  // A message (a line too long) names its line; the file is added here.
  if (!loaded && loaded.error().domain() == vantor::helper::ErrorDomain::Message) {
    return vantor::helper::ErrorReport::message(path.string() + ": " + loaded.error().display());
  }
  return loaded;
}

Result<ObjFile> read_obj_file(const std::filesystem::path& dir, std::string_view file_name) {
  return read_obj_file(dir, file_name, std::cout);
}

}  // namespace vantor::parsers::obj
