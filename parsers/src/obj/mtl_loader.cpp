#include "parsers/obj/mtl_loader.hpp"

#include <charconv>
#include <cmath>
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
      finish_material();
      current_.name = name;
      return {};
    }
    if (key == "Ka") return colour(p, end, current_.ambient);
    if (key == "Kd") return colour(p, end, current_.diffuse);
    if (key == "Ks") return colour(p, end, current_.specular);
    if (key == "Ns") return scalar(p, end, current_.shininess);
    if (key == "Ni") return scalar(p, end, current_.refraction_index);
    if (key == "d") return scalar(p, end, current_.dissolve);
    if (key == "illum") {
      std::uint8_t value = 0;
      if (!to_u8(text::next_token(p, end), value)) return ObjLoadError(Kind::MaterialParseError);
      current_.illum = value;
      return {};
    }
    if (std::string* texture = texture_of(key)) {
      const std::string_view name = text::trim(rest);
      if (name.empty()) return ObjLoadError(Kind::MaterialParseError);
      *texture = name;
      return {};
    }
    current_.other_keys.insert_or_assign(std::string(key), std::string(text::trim(rest)));
    return {};
  }

  MtlMaterials finish() {
    finish_material();
    return std::move(result_);
  }

 private:
  // Up to three components; those without a token keep their value.
  static Result<void> colour(const char* p, const char* end, std::array<float, 3>& out) {
    for (float& component : out) {
      const std::string_view token = text::next_token(p, end);
      if (token.empty()) break;
      if (!to_finite_f32(token, component)) return ObjLoadError(Kind::MaterialParseError);
    }
    return {};
  }

  static Result<void> scalar(const char* p, const char* end, float& out) {
    if (!to_finite_f32(text::next_token(p, end), out)) {
      return ObjLoadError(Kind::MaterialParseError);
    }
    return {};
  }

  std::string* texture_of(std::string_view key) {
    if (key == "map_Ka") return &current_.ambient_texture;
    if (key == "map_Kd") return &current_.diffuse_texture;
    if (key == "map_Ks") return &current_.specular_texture;
    if (key == "map_Ns" || key == "map_ns" || key == "map_NS") return &current_.shininess_texture;
    if (key == "map_Bump" || key == "map_bump" || key == "bump") return &current_.normal_texture;
    if (key == "map_d") return &current_.dissolve_texture;
    return nullptr;
  }

  void finish_material() {
    if (!current_.name.empty()) {
      result_.index_of.insert_or_assign(current_.name, result_.materials.size());
      result_.materials.push_back(std::move(current_));
    }
    current_ = MtlMaterial{};
  }

  MtlMaterial current_;
  MtlMaterials result_;
};

}  // namespace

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
