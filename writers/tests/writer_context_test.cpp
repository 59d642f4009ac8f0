/*
 * Drives WriterContext against a real temporary folder: the tests ask for files by base name and
 * extension, write through the returned handles, close the context and compare the bytes on disk.
 * Naming, reuse, reopening, the limit on open files and error reporting are covered this way. The
 * context keeps an entry for a file after closing it, so a later request with the same key resumes
 * that entry instead of picking a new name. Buffered text is certain to be on disk only after a
 * close, which is why contents are read back afterwards.
 */
#include "writers/writer_context.hpp"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helper/scoped_log_sink.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::writers::OutputFile;
using vantor::writers::WriterContext;

// Binary mode keeps line endings as written, so comparisons are byte for byte. A missing file
// yields an empty string, which fails a comparison with non-empty text.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class WriterContextTest : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs apart, and the removal clears leftovers should
  // an id be reused. The folder is not created here, so tests that open files straight away also
  // rely on the context creating it.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantor_ctx_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }

  // Contexts are locals of the test body, so they are destroyed before the folder is removed.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(WriterContextTest, SameKeySameFileAndSharedCounterAcrossExtensions) {
  WriterContext ctx(dir_);
  auto usd = ctx.open_file("Fault", "usda");
  ASSERT_TRUE(usd);
  EXPECT_EQ((*usd)->name(), "Fault.usda");
  auto again = ctx.open_file("Fault", "usda");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *usd);
  auto obj = ctx.open_file("Fault", "obj");
  ASSERT_TRUE(obj);
  // The counter belongs to the base name, not to the full file name: Fault.obj is free on disk,
  // but Fault.usda already used the plain name, so the second file gets _1.
  EXPECT_EQ((*obj)->name(), "Fault_1.obj");
  EXPECT_EQ(ctx.open_files(), 2u);
  (*usd)->write("hello");
  (*obj)->write("obj");
  ASSERT_TRUE(ctx.close());
  EXPECT_EQ(ctx.open_files(), 0u);
  EXPECT_EQ(read_file(dir_ / "Fault.usda"), "hello");
  EXPECT_EQ(read_file(dir_ / "Fault_1.obj"), "obj");
  // Closing lowers the open count to 0 but keeps both entries, in order of creation.
  ASSERT_EQ(ctx.files().size(), 2u);
  EXPECT_EQ(ctx.files()[0]->name(), "Fault.usda");
}

TEST_F(WriterContextTest, ExistingFilesAreNeverOverwritten) {
  fs::create_directories(dir_);
  // The temporary stream closes at the end of the statement, so the old content is on disk before
  // the context looks for a free name.
  std::ofstream(dir_ / "Top.usda") << "old";
  WriterContext ctx(dir_);
  auto f = ctx.open_file("Top", "usda");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->name(), "Top_1.usda");
  ASSERT_TRUE(ctx.close());
  EXPECT_EQ(read_file(dir_ / "Top.usda"), "old");
}

TEST_F(WriterContextTest, ClosedFileIsReopenedForAppending) {
  std::vector<std::string> events;
  const vantor::helper::log::ScopedSink sink(
      [&](auto, std::string_view, std::string_view m) { events.emplace_back(m); },
      vantor::helper::log::Level::Warn);
  WriterContext ctx(dir_);
  (*ctx.open_file("A", "obj"))->write("one\n");
  ASSERT_TRUE(ctx.close());
  auto f = ctx.open_file("A", "obj");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)->name(), "A.obj");
  (*f)->write("two\n");
  ASSERT_TRUE(ctx.close());
  EXPECT_EQ(read_file(dir_ / "A.obj"), "one\ntwo\n");
  // Exactly one warning: the first open and the first close must stay silent.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("Reopen already closed file", 0), 0u);
}

TEST_F(WriterContextTest, ReopeningADeletedFileFailsAndStaysClosed) {
  WriterContext ctx(dir_);
  ASSERT_TRUE(ctx.open_file("Gone", "mtl"));
  ASSERT_TRUE(ctx.close());
  fs::remove(dir_ / "Gone.mtl");
  auto f = ctx.open_file("Gone", "mtl");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().domain(), vantor::helper::ErrorDomain::Io);
  EXPECT_EQ(f.error().display(),
            std::make_error_code(std::errc::no_such_file_or_directory).message());
  // A failed reopen leaves the entry Closed, unlike a failed creation, which ends as Failed.
  EXPECT_EQ(ctx.files()[0]->state(), OutputFile::State::Closed);
  EXPECT_EQ(ctx.open_files(), 0u);
}

TEST_F(WriterContextTest, CreationFailureIsANamegenErrorEveryTime) {
  // A folder in place of the target file makes creating it fail after the name was chosen.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "blocker") << "x";
  // The context's folder path is a regular file, so nothing can be created beneath it.
  WriterContext ctx(dir_ / "blocker");
  // The second pass repeats the key: it must fail again with the same prefix and add no second
  // entry.
  for (int i = 0; i < 2; ++i) {
    auto f = ctx.open_file("X", "usda");
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().display().rfind("Namegen error: ", 0), 0u) << f.error().display();
  }
  EXPECT_EQ(ctx.files().size(), 1u);
  EXPECT_EQ(ctx.files()[0]->state(), OutputFile::State::Failed);
  EXPECT_EQ(ctx.files()[0]->name(), "");
}

TEST_F(WriterContextTest, CeilingClosesTheOldestFilesAndReopensThemLater) {
#if !defined(_WIN32)
  rlimit lim{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
  // The test holds 256 files at once, and the process needs some descriptors of its own.
  if (lim.rlim_cur < 400) GTEST_SKIP() << "needs more file descriptors";
#endif
  std::vector<std::string> events;
  const vantor::helper::log::ScopedSink sink(
      [&](auto, std::string_view, std::string_view m) { events.emplace_back(m); },
      vantor::helper::log::Level::Warn);
  WriterContext ctx(dir_);
  for (int i = 0; i < 256; ++i) {
    // Appended, not "f" + std::to_string(i): g++ 12 at -O3 sees a false -Wrestrict in the
    // inlined operator+ (GCC bug 105329).
    auto f = ctx.open_file(std::string("f").append(std::to_string(i)), "txt");
    ASSERT_TRUE(f);
    (*f)->write("a");
  }
  EXPECT_EQ(ctx.open_files(), 256u);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(ctx.open_file("new", "txt"));
  // The 257th request finds 256 files open and closes the oldest 128, indexes 0 to 127. That
  // leaves 128, and the new file makes 129.
  EXPECT_EQ(ctx.open_files(), 129u);
  EXPECT_EQ(ctx.files()[127]->state(), OutputFile::State::Closed);
  EXPECT_EQ(ctx.files()[128]->state(), OutputFile::State::Open);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("Too many open files detected", 0), 0u);
  // The closed files already hold their bytes; a later request appends.
  EXPECT_EQ(read_file(dir_ / "f0.txt"), "a");
  (*ctx.open_file("f0", "txt"))->write("b");
  ASSERT_TRUE(ctx.close());
  EXPECT_EQ(read_file(dir_ / "f0.txt"), "ab");
}

TEST_F(WriterContextTest, FailedWriteIsReportedByClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full accepts the open and fails every write with "No space left on device".
  WriterContext ctx(dir_);
  auto f = ctx.open_file("Full", "usda");
  ASSERT_TRUE(f);
  // The open handle still refers to the removed file, while the name now leads to the device. Only
  // a reopen by path follows the link.
  fs::remove(dir_ / "Full.usda");
  fs::create_symlink("/dev/full", dir_ / "Full.usda");
  ASSERT_TRUE(ctx.close());           // nothing buffered yet: nothing lost
  f = ctx.open_file("Full", "usda");  // reopened for appending: now the device
  ASSERT_TRUE(f);
  (*f)->write(std::string(100, 'x'));
  auto closed = ctx.close();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().display(),
            std::make_error_code(std::errc::no_space_on_device).message());
}

TEST_F(WriterContextTest, LargeWritesKeepTheirOrder) {
  WriterContext ctx(dir_);
  auto f = ctx.open_file("Big", "txt");
  ASSERT_TRUE(f);
  // With a buffer of N bytes, "123" plus this block is exactly N, so the following "x" is the
  // first byte that no longer fits. The huge block exceeds a whole buffer by itself.
  const std::string block(OutputFile::kDefaultBufferBytes - 3, 'a');
  const std::string huge(OutputFile::kDefaultBufferBytes * 2 + 5, 'b');
  (*f)->write("123");
  (*f)->write(block);
  (*f)->write("x");
  (*f)->write(huge);
  (*f)->write("w");
  (*f)->write_through(block);  // after buffered text
  (*f)->write_through(block);  // with nothing buffered
  (*f)->write_through("yz");   // small: buffered
  // Four bytes are reserved but three are used: commit takes the end pointer, so the spare byte
  // must not reach the file.
  char* p = (*f)->reserve(4);
  p[0] = 'e', p[1] = 'n', p[2] = 'd';
  (*f)->commit(p + 3);
  ASSERT_TRUE((*f)->status());
  ASSERT_TRUE(ctx.close());
  EXPECT_EQ(read_file(dir_ / "Big.txt"),
            "123" + block + "x" + huge + "w" + block + block + "yzend");
}

}  // namespace
