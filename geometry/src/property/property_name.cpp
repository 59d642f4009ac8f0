/*
 * Builds property names, turns them into text and compares them. The kind decides which other
 * member counts: the seismic key for Seismic, the stored string for Free, and none for the fixed
 * names. Code that adds a kind with its own data must extend both text() and the comparison.
 */
#include "geometry/property/property_name.hpp"

#include <string>
#include <utility>

namespace vantor::geometry {

PropertyName PropertyName::seismic(SeismicKey key) {
  PropertyName name(Kind::Seismic);
  name.seismic_ = key;
  return name;
}

PropertyName PropertyName::free(std::string text) {
  PropertyName name(Kind::Free);
  name.name_ = std::move(text);
  return name;
}

std::string PropertyName::text() const {
  switch (kind_) {
    case Kind::Color:
      return "Color";
    case Kind::Coc:
      return "m_coc";
    case Kind::Gid:
      return "m_gid";
    case Kind::Oname:
      return "oname";
    case Kind::CapturedVersion:
      return "m_captured_version";
    case Kind::SubfeatureKind:
      return "m_subfeature_kind";
    case Kind::Seismic:
      switch (seismic_.kind) {
        case SeismicKey::Kind::SampleInterval:
          return "m_sample_interval";
        case SeismicKey::Kind::TraceMaxLength:
          return "m_trace_max_length";
        case SeismicKey::Kind::TextHeader:
          return "m_text_header";
        case SeismicKey::Kind::BinaryHeader:
          return "m_binary_header";
        case SeismicKey::Kind::VolumeLabel:
          return "m_volume_label";
        case SeismicKey::Kind::SegySettings:
          return "m_segy_settings";
        case SeismicKey::Kind::ExtendedHeader:
          // The one seismic name that depends on the key's number: 3 gives "m_extended_header_3".
          return "m_extended_header_" + std::to_string(seismic_.number);
      }
      break;
    case Kind::Free:
      return name_;
  }
  // Reached only when a kind matches no case above; the inner switch gets here through its break.
  return {};
}

// Compares kinds before text, so a Free name spelled "Color" differs from the Color kind although
// text() is the same for both.
bool operator==(const PropertyName& a, const PropertyName& b) {
  if (a.kind_ != b.kind_) return false;
  if (a.kind_ == PropertyName::Kind::Seismic) return a.seismic_ == b.seismic_;
  if (a.kind_ == PropertyName::Kind::Free) return a.name_ == b.name_;
  return true;
}

}  // namespace vantor::geometry
