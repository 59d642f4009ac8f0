#include "parsers/obj/mtl_loader.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "obj_text.hpp"
#include "parsers/obj/obj_load_error.hpp"
#include "parsers/open_file.hpp"

namespace vantor::parsers::obj {

namespace {

using vantor::helper::Result;
using Kind = ObjLoadError::Kind;

// Material values end up in colours and the endpoint description: they must be finite.
bool to_finite_f32(std::string_view token, float& out) {
  return text::to_f32(token, out) && std::isfinite(out);
}

// An unsigned 8-bit decimal, a leading '+' allowed.
bool to_u8(std::string_view token, std::uint8_t& out) {
  const char* b = token.data();
  const char* e = b + token.size();
  if (b != e && *b == '+') ++b;
  auto [ptr, ec] = std::from_chars(b, e, out);
  return b != e && ec == std::errc() && ptr == e;
}

std::size_t name_hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

// Up to three components; those without a token keep their value.
Result<void> colour(const char* p, const char* end, std::array<float, 3>& out) {
  for (float& component : out) {
    const std::string_view token = text::next_token(p, end);
    if (token.empty()) break;
    if (!to_finite_f32(token, component)) return ObjLoadError(Kind::MaterialParseError);
  }
  return {};
}

Result<void> scalar(const char* p, const char* end, float& out) {
  if (!to_finite_f32(text::next_token(p, end), out)) {
    return ObjLoadError(Kind::MaterialParseError);
  }
  return {};
}

// Which of the six texture names a keyword sets: ambient, diffuse, specular, normal,
// shininess, dissolve (-1 for none).
int texture_slot(std::string_view key) {
  if (key == "map_Ka") return 0;
  if (key == "map_Kd") return 1;
  if (key == "map_Ks") return 2;
  if (key == "map_Bump" || key == "map_bump" || key == "bump") return 3;
  if (key == "map_Ns" || key == "map_ns" || key == "map_NS") return 4;
  if (key == "map_d") return 5;
  return -1;
}

}  // namespace

// Fills an MtlMaterials line by line: the material being read is kept apart until the next
// "newmtl" (or the end) appends it, with its texture names copied in only when it has any.
class MtlReader {
 public:
  Result<void> line(std::string_view line) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const std::string_view key = text::next_token(p, end);
    if (key.empty() || key == "#") return {};
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    if (key == "newmtl") {
      const std::string_view name = text::trim(rest);
      if (name.empty()) return ObjLoadError(Kind::InvalidObjectName);
      VANTOR_TRY_VOID(finish_material());
      current_.name = result_.texts_.add(name);
      return {};
    }
    if (key == "Ka") return colour(p, end, current_.ambient);
    if (key == "Kd") return colour(p, end, current_.diffuse);
    if (key == "d") return scalar(p, end, current_.dissolve);
    // Checked, not kept.
    float unused = 0.0f;
    std::array<float, 3> unused_colour{};
    if (key == "Ks") return colour(p, end, unused_colour);
    if (key == "Ns" || key == "Ni") return scalar(p, end, unused);
    if (key == "illum") {
      std::uint8_t value = 0;
      if (!to_u8(text::next_token(p, end), value)) return ObjLoadError(Kind::MaterialParseError);
      return {};
    }
    if (const int slot = texture_slot(key); slot >= 0) {
      const std::string_view name = text::trim(rest);
      if (name.empty()) return ObjLoadError(Kind::MaterialParseError);
      textures_[static_cast<std::size_t>(slot)].assign(name);
      has_textures_ = true;
    }
    // Any other keyword is allowed and left out.
    return {};
  }

  Result<MtlMaterials> finish() {
    VANTOR_TRY_VOID(finish_material());
    result_.index_names();
    return std::move(result_);
  }

 private:
  Result<void> finish_material() {
    if (!current_.name.empty()) {
      if (result_.materials_.size() >= MtlMaterials::kFree) {
        return ObjLoadError(Kind::GenericFailure);
      }
      if (has_textures_) {
        helper::TextArena& texts = result_.texts_;
        current_.textures = &result_.textures_.emplace_back(
            MtlTextures{texts.add(textures_[0]), texts.add(textures_[1]), texts.add(textures_[2]),
                        texts.add(textures_[3]), texts.add(textures_[4]), texts.add(textures_[5])});
      }
      result_.materials_.push_back(current_);
    }
    current_ = MtlMaterial{};
    if (has_textures_) {
      for (std::string& name : textures_) name.clear();
      has_textures_ = false;
    }
    return {};
  }

  MtlMaterial current_;
  // The current material's texture names, reused from one material to the next.
  std::array<std::string, 6> textures_;
  bool has_textures_ = false;
  MtlMaterials result_;
};

void MtlMaterials::index_names() {
  // A power of two at least 4/3 of the count: probes stay short, and the table costs 5 to 11
  // bytes a material.
  const std::size_t wanted = materials_.size() + materials_.size() / 3 + 1;
  slots_.assign(std::bit_ceil(wanted), kFree);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    const std::string_view name = materials_[i].name;
    std::size_t at = name_hash(name) & mask;
    // A later material of the same name takes its slot.
    while (slots_[at] != kFree && materials_[slots_[at]].name != name) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(i);
  }
}

std::optional<std::size_t> MtlMaterials::find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = name_hash(name) & mask; slots_[at] != kFree; at = (at + 1) & mask) {
    if (materials_[slots_[at]].name == name) return slots_[at];
  }
  return std::nullopt;
}

Result<MtlMaterials> read_mtl_materials(gocad::ParseBuffer& buffer) {
  MtlReader reader;
  VANTOR_TRY_VOID(
      text::for_each_line(buffer, [&](std::string_view line) { return reader.line(line); }));
  return reader.finish();
}

Result<MtlMaterials> read_mtl_text(std::string_view text) {
  gocad::ParseBuffer buffer = gocad::ParseBuffer::from_memory(text);
  return read_mtl_materials(buffer);
}

Result<MtlMaterials> read_mtl_materials(const std::filesystem::path& path) {
  auto buffer = open_regular_file(path);
  if (!buffer) return ObjLoadError(Kind::OpenFileFailed);
  return read_mtl_materials(*buffer);
}

}  // namespace vantor::parsers::obj
