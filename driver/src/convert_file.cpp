#include "convert_file.hpp"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "helper/log.hpp"
#include "object_job.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/obj/header_scan.hpp"
#include "parsers/obj/obj_loader.hpp"
#include "path_text.hpp"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using vantor::geometry::Color;
using vantor::helper::Result;
using vantor::parsers::ObjectHeader;
using vantor::parsers::ObjectHeaderList;
namespace gocad = vantor::parsers::gocad;

// The objects to convert, and the types of those left out.
struct ListedObjects {
  ObjectHeaderList headers;
  std::vector<gocad::GocadType> passed_over;
};

// All objects with --all-objects; otherwise the file's TSurf objects, or, when it has none, all
// of its objects.
Result<ListedObjects> listed_objects(const fs::path& folder, const std::string& file_name,
                                     bool all_objects) {
  ListedObjects listed;
  if (!all_objects) {
    VANTOR_TRY(listed.headers, gocad::read_object_headers(folder, file_name, gocad::kTSurfKind,
                                                          &listed.passed_over));
    if (!listed.headers.empty()) return listed;
    listed.passed_over.clear();
  }
  VANTOR_TRY(listed.headers, gocad::read_object_headers(folder, file_name, gocad::kAllKinds));
  return listed;
}

// "{n} objects that are not TSurf (VSet 6, PLine 4)" ("1 object that is not TSurf (PLine 1)"):
// kinds in the order they first appear.
std::string passed_over_text(const std::vector<gocad::GocadType>& types) {
  std::vector<std::pair<gocad::GocadType, std::size_t>> counts;
  for (gocad::GocadType type : types) {
    auto it = std::find_if(counts.begin(), counts.end(),
                           [type](const auto& count) { return count.first == type; });
    if (it == counts.end()) {
      counts.emplace_back(type, 1);
    } else {
      ++it->second;
    }
  }
  std::string text =
      std::to_string(types.size()) +
      (types.size() == 1 ? " object that is not TSurf (" : " objects that are not TSurf (");
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::string(gocad::display(counts[i].first)) + ' ' + std::to_string(counts[i].second);
  }
  return text + ')';
}

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A failure of the whole file: ends the walk here (the objects before it are still committed
// first), or with --keep-going is reported at the file's turn, after the objects in flight.
Result<void> skip_or_fail_in_turn(ConversionRun& run, const fs::path& file,
                                  vantor::helper::ErrorReport error) {
  if (!run.args.keep_going) return run.record.fail(InputSource{file}, std::move(error));
  return run.commits.add_step([&run, file, error = std::move(error)]() {
    return run.record.skip(InputSource{file}, error);
  });
}

// Runs `scan` (a header scan or a load of `file`, on this thread) with its log events caught,
// and queues them to be replayed at the file's turn, after the events of the objects still in
// flight.
template <class Scan>
auto scan_in_turn(ConversionRun& run, const fs::path& file, const Scan& scan) -> decltype(scan()) {
  auto events = std::make_shared<vantor::helper::log::EventList>();
  auto scanned = [&] {
    const vantor::helper::log::ScopedCapture capture(*events);
    return scan();
  }();
  if (!events->empty()) {
    // Replaying cannot fail, and the queue fails only with what its steps return.
    (void)run.commits.add_step([&run, events, file]() -> Result<void> {
      run.record.replay(*events, InputSource{file});
      return {};
    });
  }
  return scanned;
}

Result<void> convert_gocad(ConversionRun& run, const fs::path& folder, const std::string& file_name,
                           const std::string& parent_name) {
  const fs::path file = folder / file_name;
  Result<ListedObjects> listed = scan_in_turn(
      run, file, [&] { return listed_objects(folder, file_name, run.args.all_objects); });
  if (!listed) return skip_or_fail_in_turn(run, file, std::move(listed).error());
  const ObjectHeaderList& headers = listed->headers;
  if (headers.empty()) {
    VANTOR_TRY(std::string path, path_text(file));
    return run.commits.add_step([&run, path = std::move(path)]() -> Result<void> {
      run.record.notices << "No GOCAD object found in file, skipped: " << path << '\n';
      return {};
    });
  }
  // One object, one numbered folder, one feature.
  const bool several = headers.size() > 1;
  for (const ObjectHeader& header : headers) {
    VANTOR_TRY_VOID(run.commits.add_job(std::make_unique<ObjectJob>(
        run.jobs, ObjectOrder{file, several ? header.name : std::string(), header.name,
                              header.colour.value_or(kWhite), parent_name,
                              GocadObject{folder, file_name, header}})));
  }
  // Objects of other kinds beside TSurfs are not converted by default; say so after the file's
  // objects, so that no data goes missing without a word.
  if (!listed->passed_over.empty()) {
    VANTOR_TRY(std::string path, path_text(file));
    return run.commits.add_step([&run, line = "Not converted: " + path + ": " +
                                              passed_over_text(listed->passed_over) +
                                              "; --all-objects converts them\n"]() -> Result<void> {
      run.record.notices << line;
      return {};
    });
  }
  return {};
}

// One load of the file serves as header scan and parse (the scan's errors come first, so a
// failing file shows them). Object i goes into its own folder c+i as a "Tin-Metadata"
// collection holding only its part, coloured by its header (white without one).
Result<void> convert_obj(ConversionRun& run, const fs::path& folder, const std::string& file_name,
                         const std::string& parent_name) {
  namespace obj = vantor::parsers::obj;
  const fs::path path = folder / file_name;
  // The loader's diagnostic lines are printed at the file's turn, after the objects in flight.
  std::ostringstream notes;
  Result<obj::ObjFile> loaded =
      scan_in_turn(run, path, [&] { return obj::read_obj_file(folder, file_name, notes); });
  if (std::string text = std::move(notes).str(); !text.empty()) {
    VANTOR_TRY_VOID(run.commits.add_step([&run, text = std::move(text)]() -> Result<void> {
      run.record.notices << text;
      return {};
    }));
  }
  if (!loaded) return skip_or_fail_in_turn(run, path, std::move(loaded).error());
  // Shared by the object jobs: each one moves its own object out.
  auto file = std::make_shared<obj::ObjFile>(std::move(loaded).value());
  const ObjectHeaderList headers = obj::obj_headers(*file, folder, gocad::kTSurfKind);
  const bool several = headers.size() > 1;
  // The objects left out without geometry are named where they stand among the others.
  auto empty = file->empty_objects.begin();
  const auto name_empty_objects_before = [&](std::size_t index) -> Result<void> {
    for (; empty != file->empty_objects.end() && empty->before <= index; ++empty) {
      VANTOR_TRY(std::string line, no_geometry_line(path, empty->name, EmptyObject::Left));
      VANTOR_TRY_VOID(run.commits.add_step([&run, line = std::move(line)]() -> Result<void> {
        run.record.notices << line;
        return {};
      }));
    }
    return {};
  };
  for (std::size_t i = 0; i < headers.size(); ++i) {
    VANTOR_TRY_VOID(name_empty_objects_before(i));
    const ObjectHeader& header = headers[i];
    VANTOR_TRY_VOID(run.commits.add_job(std::make_unique<ObjectJob>(
        run.jobs, ObjectOrder{path, several ? header.name : std::string(), header.name,
                              header.colour.value_or(kWhite), parent_name, ObjPart{file, i}})));
  }
  return name_empty_objects_before(headers.size());
}

}  // namespace

Result<void> convert_file(ConversionRun& run, const fs::path& folder, const std::string& file_name,
                          const std::string& parent_name, ReaderKind kind) {
  if (kind == ReaderKind::Gocad) return convert_gocad(run, folder, file_name, parent_name);
  return convert_obj(run, folder, file_name, parent_name);
}

}  // namespace vantor
