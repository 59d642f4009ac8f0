#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "helper/result.hpp"
#include "helper/text_arena.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers::obj {

// The texture file names of one material (empty when not given).
struct MtlTextures {
  std::string_view ambient;
  std::string_view diffuse;
  std::string_view specular;
  std::string_view normal;
  std::string_view shininess;
  std::string_view dissolve;
};

// One material as the converter uses it, with the values a material starts with. The other MTL
// values (Ks, Ns, Ni, illum and unknown keywords) are checked when read and not kept: a library
// of a million materials must not cost a gigabyte when one of them is used. The texts live in
// the MtlMaterials that holds the material.
struct MtlMaterial {
  std::string_view name;
  std::array<float, 3> ambient{};
  std::array<float, 3> diffuse{};
  float dissolve = 1.0f;
  const MtlTextures* textures = nullptr;  // null when the material names no texture
};

// The named materials of one MTL file in file order, with a lookup by name (the last material
// of a name wins). Compact: about 60 bytes a material plus its name; storage grows in blocks,
// never by copying. Move-only, since the materials point into it; moving keeps them valid.
class MtlMaterials {
 public:
  MtlMaterials() = default;
  MtlMaterials(MtlMaterials&&) noexcept = default;
  MtlMaterials& operator=(MtlMaterials&&) noexcept = default;

  std::size_t size() const { return materials_.size(); }

  const MtlMaterial& operator[](std::size_t i) const { return materials_[i]; }

  // The index of the last material named `name`; none when no material has that name.
  std::optional<std::size_t> find(std::string_view name) const;

 private:
  friend class MtlReader;

  // Builds the lookup once every material is in.
  void index_names();

  helper::TextArena texts_;
  std::deque<MtlMaterial> materials_;
  std::deque<MtlTextures> textures_;
  // Open addressing over material indices, at most three quarters full; kFree marks a free slot.
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};
  std::vector<std::uint32_t> slots_;
};

// Reads the MTL text of `buffer`. Materials without a name are dropped. Fails with ReadError
// (not UTF-8), "Line {n} is longer than {capacity}", InvalidObjectName ("newmtl" without a
// name), MaterialParseError (a value that does not convert or is not finite, a texture line
// without a name), GenericFailure (four billion materials), or the I/O error.
vantor::helper::Result<MtlMaterials> read_mtl_materials(gocad::ParseBuffer& buffer);

// The same over text in memory.
vantor::helper::Result<MtlMaterials> read_mtl_text(std::string_view text);

// The MTL file at `path`. Fails with OpenFileFailed when it is missing, not a regular file
// (a folder, FIFO or device is never opened) or cannot be opened, else as above.
vantor::helper::Result<MtlMaterials> read_mtl_materials(const std::filesystem::path& path);

}  // namespace vantor::parsers::obj
