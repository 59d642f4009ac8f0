#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::geometry {

// The keys of a seismic header stored as metadata.
struct SeismicKey {
  enum class Kind : unsigned char {
    SampleInterval,  // "m_sample_interval"
    TraceMaxLength,  // "m_trace_max_length"
    TextHeader,      // "m_text_header"
    BinaryHeader,    // "m_binary_header"
    VolumeLabel,     // "m_volume_label"
    SegySettings,    // "m_segy_settings"
    ExtendedHeader,  // "m_extended_header_<number>"
  };
  Kind kind = Kind::SampleInterval;
  std::uint16_t number = 0;  // only meaningful for ExtendedHeader

  // Equal kinds, and for the extended header equal numbers.
  friend bool operator==(const SeismicKey& a, const SeismicKey& b) {
    return a.kind == b.kind && (a.kind != Kind::ExtendedHeader || a.number == b.number);
  }
};

// A metadata key: one of the fixed keys, a seismic-header key or a free name.
class PropertyName {
 public:
  enum class Kind : unsigned char {
    Color,            // "Color"
    Coc,              // "m_coc"
    Gid,              // "m_gid"
    Oname,            // "oname"
    CapturedVersion,  // "m_captured_version"
    SubfeatureKind,   // "m_subfeature_kind"
    Seismic,          // a SeismicKey
    Free,             // any text, shown unchanged
  };

  // A fixed key (any kind but Seismic and Free; those use the factories below).
  explicit PropertyName(Kind kind) : kind_(kind) {}

  static PropertyName color() { return PropertyName(Kind::Color); }

  static PropertyName coc() { return PropertyName(Kind::Coc); }

  static PropertyName seismic(SeismicKey key);
  static PropertyName free(std::string name);

  Kind kind() const { return kind_; }

  // The inner key of a Seismic key (default for other kinds).
  const SeismicKey& seismic_key() const { return seismic_; }

  // The text of a Free key (empty for other kinds).
  const std::string& free_name() const { return name_; }

  // The key's textual form, e.g. "Color", "m_extended_header_3" or the free name.
  std::string text() const;

  // Equal kinds; for Seismic equal inner keys, for Free byte-equal texts.
  friend bool operator==(const PropertyName& a, const PropertyName& b);

 private:
  Kind kind_;
  SeismicKey seismic_{};
  std::string name_;
};

}  // namespace vantor::geometry
