#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "args.hpp"
#include "colour_step.hpp"
#include "commit_queue.hpp"
#include "geometry/color.hpp"
#include "geometry/extent.hpp"
#include "geometry/geometry.hpp"
#include "helper/error_report.hpp"
#include "helper/log.hpp"
#include "helper/result.hpp"
#include "helper/thread_pool.hpp"
#include "parsers/object_header.hpp"
#include "run_record.hpp"
#include "writers/surface_texture.hpp"

namespace vantor::parsers::obj {
struct ObjFile;
}

namespace vantor {

// What every object of a run shares: the options, where the numbered folders go, the threads
// and where the results are made public.
struct JobContext {
  const Args& args;
  // <output>/featurefiles/0: an object numbered n is written into its sub-folder n.
  std::filesystem::path feature_files_folder;
  vantor::helper::ThreadPool& pool;
  RunRecord& record;
};

// A GOCAD object: the byte range of `folder / file_name` that the header scan found for it.
struct GocadObject {
  std::filesystem::path folder;
  std::string file_name;
  vantor::parsers::ObjectHeader header;
};

// Object `index` of a loaded OBJ file; the jobs of the file's objects share it, each moves its
// own object out.
struct ObjPart {
  std::shared_ptr<vantor::parsers::obj::ObjFile> file;
  std::size_t index = 0;
};

// One object to convert, as the walk lists it.
struct ObjectOrder {
  // The input file.
  std::filesystem::path file;
  // Named in the "Skipped" line; empty when the file holds only this object.
  std::string object_name;
  // The feature it becomes: name, colour (also the default colour of its geometry), parent.
  std::string feature_name;
  vantor::geometry::Color colour;
  std::string parent_name;
  std::variant<GocadObject, ObjPart> source;
};

// The route of one object, from its file to the endpoint: read (once, even when it is written
// again under another number), made ready for the phone (--solid-boundary, --mesh-lines,
// --max-triangles), written by the writers of the target platform into the folder of its
// number (files closed, so a failed flush or close is a failure), then, at its turn, made
// public as a feature with that number as id; or rolled back (the files it wrote and the
// folders made for them removed) and reported as skipped. Reading and writing run on a
// thread of the pool; log events are caught there and replayed at the commit (RunRecord::replay).
// A failure that ends the run leaves its hint line in the record (RunRecord::fail). When markers
// are sized by layer (layer_markers.hpp), the commit also widens the box of the object's layer
// and, for an object of lines and points on one point, leaves its rewrite to the run.
class ObjectJob final : public QueuedJob {
 public:
  ObjectJob(const JobContext& context, ObjectOrder order)
      : context_(context), order_(std::move(order)) {}

  void prepare(std::int64_t number, bool may_roll_back) override;
  void run() override;
  vantor::helper::Result<void> commit() override;
  vantor::helper::Result<void> roll_back() override;
  vantor::helper::Result<void> skip(vantor::helper::ErrorReport error) override;

 private:
  std::filesystem::path folder() const;
  // Where the object comes from, for the lines that name it.
  InputSource source() const;
  // Reads the object once; an OBJ object is moved out of its file.
  vantor::helper::Result<vantor::geometry::Geometry> read();
  // The rewrite of an object whose markers take their layer's size, holding what it needs.
  LateMarkers late_markers();

  const JobContext& context_;
  ObjectOrder order_;
  std::int64_t number_ = 0;
  // Folders missing when the job was prepared, deepest first: what a roll-back may remove.
  std::vector<std::filesystem::path> created_;
  // Kept after writing only when a rewrite under another number may need it (--keep-going).
  std::optional<vantor::geometry::Geometry> geometry_;
  std::optional<vantor::helper::ErrorReport> read_error_;
  // When markers are sized by layer: the box of the object as read, and, for an object whose
  // markers take their layer's size, its geometry before the phone step.
  std::optional<vantor::geometry::Extent> extent_;
  std::optional<vantor::geometry::Geometry> unmeshed_;
  // Console lines of the phone step ("Simplified ...") and of colouring, printed at the commit.
  std::string notes_;
  // The object was read without any vertex: named at the commit.
  bool holds_no_geometry_ = false;
  // With --color-by: what colouring made of the object, and its texture (coordinates and the
  // PNG's bytes), kept with the geometry.
  ColourChoice colour_choice_;
  std::optional<vantor::writers::SurfaceTexture> texture_;
  std::string texture_png_;
  // The name the texture image was last written under.
  std::string texture_file_;
  // Names of the files the writers created.
  std::vector<std::string> written_;
  vantor::helper::Result<void> outcome_;
  // Those of reading are kept for a rewrite, which reads nothing again; those of writing are
  // caught anew.
  vantor::helper::log::EventList read_events_;
  vantor::helper::log::EventList write_events_;
};

}  // namespace vantor
