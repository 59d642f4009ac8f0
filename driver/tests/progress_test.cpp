// The progress line: its text, when it is drawn and erased, and a run under a pseudo-terminal.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "progress_line.hpp"
#include "run_vantor.hpp"
#include "terminal_run.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::ErasingStream;
using vantor::ProgressCounts;
using vantor::ProgressLine;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

TEST(Progress, ByteSizes) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };

  const Case cases[] = {
      {0, "0 B"},           {999, "999 B"},      {1000, "1.0 kB"},       {1599, "1.5 kB"},
      {999999, "999.9 kB"}, {1000000, "1.0 MB"}, {3456789012, "3.4 GB"}, {UINT64_MAX, "18.4 EB"},
  };
  for (const Case& c : cases) EXPECT_EQ(vantor::byte_size_text(c.bytes), c.text) << c.bytes;
}

TEST(Progress, LineFitsTheTerminal) {
  const ProgressCounts counts{12, 2000, 1500, 3400000000};
  EXPECT_EQ(vantor::progress_text(counts, "in/A/Top.ts", 80),
            "12/2000 files, 1.5 kB/3.4 GB: in/A/Top.ts");
  EXPECT_EQ(vantor::progress_text(counts, "", 80), "12/2000 files, 1.5 kB/3.4 GB");
  // A long path keeps its end; the cut never splits a character ("é" is two bytes).
  EXPECT_EQ(vantor::progress_text(counts, "in/Layers/Deep/\xC3\xA9t\xC3\xA9.ts", 42),
            "12/2000 files, 1.5 kB/3.4 GB: ...\xC3\xA9t\xC3\xA9.ts");
  EXPECT_EQ(vantor::progress_text(counts, "in/Layers/Deep/\xC3\xA9t\xC3\xA9.ts", 41),
            "12/2000 files, 1.5 kB/3.4 GB: ...t\xC3\xA9.ts");
  // A terminal too narrow for the counts gets what fits of them.
  EXPECT_EQ(vantor::progress_text(counts, "in/A/Top.ts", 11), "12/2000 fi");
  EXPECT_EQ(vantor::progress_text(counts, "in/A/Top.ts", 0), "");
}

// A clock the test moves by hand.
ProgressLine::Clock::time_point g_now{};

ProgressLine::Clock::time_point test_now() { return g_now; }

TEST(Progress, DrawnAtMostTenTimesASecondAndErasedBeforeOtherOutput) {
  using std::chrono::milliseconds;
  const std::string first = "\r0/3 files, 0 B/30 B: in/A/a.ts\x1b[K";
  const std::string third = "\r2/3 files, 20 B/30 B: in/A/c.ts\x1b[K";
  const std::string erase = "\r\x1b[K";
  std::ostringstream terminal;
  std::ostringstream console;
  {
    ProgressLine line(terminal, 80, &test_now);
    ErasingStream through(console, &line);
    line.set_totals(3, 30);
    line.start_file("in/A/a.ts", 10);
    line.finish_file();
    // Within the same tenth of a second: not drawn again.
    g_now += milliseconds(99);
    line.start_file("in/A/b.ts", 10);
    EXPECT_EQ(terminal.str(), first);
    line.finish_file();
    through << "Skipped in/A/b.ts: \"x\"\n";
    EXPECT_EQ(terminal.str(), first + erase);
    through << "more\n";  // already erased: nothing more on the terminal
    EXPECT_EQ(console.str(), "Skipped in/A/b.ts: \"x\"\nmore\n");
    g_now += milliseconds(1);
    line.start_file("in/A/c.ts", 10);
    EXPECT_EQ(terminal.str(), first + erase + third);
  }
  // Erased at the end.
  EXPECT_EQ(terminal.str(), first + erase + third + erase);
}

#if defined(_WIN32)

TEST(Progress, OnATerminal) {
  GTEST_SKIP() << "needs POSIX: these runs drive vantor through a pseudo-terminal";
}

#else

using vantor::testing::run_on_terminal;
using vantor::testing::TerminalRun;
using vantor::testing::TerminalSetup;

constexpr const char* kSurface =
    "GOCAD TSurf 1\nHEADER {\nname:Top\n}\nTFACE\n"
    "VRTX 1 0 0 5\nVRTX 2 1 0 5\nVRTX 3 0 1 5\nTRGL 1 2 3\nEND\n";
constexpr const char* kLine =
    "GOCAD PLine 1\nHEADER {\nname:Trace\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";

TEST(Progress, ShownOnATerminalOnly) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  write_file(dir.path() / "in/Layer/notes.txt", "not counted");
  write_file(dir.path() / "in/Root.ts", "not counted either");
  const std::string size = std::to_string(fs::file_size(dir.path() / "in/Layer/Top.ts"));
  const std::string console =
      "Starting conversion process ...\nSuccessfully converted 1 geometries and wrote JSON "
      "file.\n";

  const TerminalRun shown = run_on_terminal({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(shown.status, 0) << shown.terminal;
  EXPECT_EQ(shown.other, console);
  // Drawn once for the only file, then erased: the terminal is left clean.
  EXPECT_EQ(shown.terminal, "\r0/1 files, 0 B/" + size + " B: in/Layer/Top.ts\x1b[K\r\x1b[K");

  // Not with log events asked for, and never into a pipe.
  TerminalSetup with_log;
  with_log.log = "error";
  const TerminalRun logged = run_on_terminal({"-i", "in", "-o", "logged"}, dir.path(), with_log);
  EXPECT_EQ(logged.status, 0);
  EXPECT_EQ(logged.terminal, "");
  const auto piped = run_vantor({"-i", "in", "-o", "piped"}, dir.path());
  EXPECT_EQ(piped.out, console);
  EXPECT_EQ(piped.err, "");
}

TEST(Progress, ErasedBeforeEachSkippedLine) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Trace.ts", kLine);
  const TerminalRun run =
      run_on_terminal({"-i", "in", "-o", "out", "--target-platform", "ios", "-k"}, dir.path());
  EXPECT_EQ(run.status, 1);
  // The terminal turns each line feed into a carriage return and a line feed.
  const std::string size = std::to_string(fs::file_size(dir.path() / "in/Layer/Trace.ts"));
  EXPECT_EQ(run.terminal,
            "\r0/1 files, 0 B/" + size +
                " B: in/Layer/Trace.ts\x1b[K\r\x1b[K"
                "Skipped in/Layer/Trace.ts: \"Multiline does not support "
                "USD-Writer\"\r\nIn Layer/Trace.ts (PLine): --mesh-lines or "
                "--target-platform android converts it\r\nSkipped 1 of 1 objects\r\n");
}

#endif

}  // namespace
