// The QR code of the server's address on a terminal: read back by an independent decoder
// (zbarimg, Debian zbar-tools) from a picture made of the terminal text, and the lines beside it.

#include "address_qr.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "qr/qr_half_blocks.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::kQrColours;
using vantor::kQrColoursOff;
using vantor::TerminalQr;
using vantor::testing::read_file;
using vantor::testing::ScratchDir;
using vantor::testing::shell_word;
using vantor::testing::write_file;

#if VANTOR_HAVE_QRENCODE

// The modules of the half-block text, one row of booleans (true: dark) per module row; fails
// the test on anything else than the coloured lines of `columns` cells.
std::vector<std::vector<bool>> modules_of(const TerminalQr& qr) {
  static constexpr std::string_view kCells[] = {" ", "\u2584", "\u2580", "\u2588"};
  std::vector<std::vector<bool>> rows;
  std::string_view text = qr.lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_NE(end, std::string_view::npos);
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    EXPECT_TRUE(line.starts_with(kQrColours) && line.ends_with(kQrColoursOff)) << line;
    line = line.substr(kQrColours.size(), line.size() - kQrColours.size() - kQrColoursOff.size());
    std::vector<bool> top;
    std::vector<bool> bottom;
    while (!line.empty()) {
      std::size_t cell = 0;
      while (cell < 4 && !line.starts_with(kCells[cell])) ++cell;
      if (cell == 4) {
        ADD_FAILURE() << "not a half block: " << line;
        return rows;
      }
      line.remove_prefix(kCells[cell].size());
      top.push_back((cell & 2) != 0);
      bottom.push_back((cell & 1) != 0);
    }
    EXPECT_EQ(top.size(), qr.columns);
    rows.push_back(top);
    rows.push_back(bottom);
  }
  return rows;
}

// What zbarimg reads from a grey picture of `modules` (6 pixels each), written into `dir`.
std::string zbar_decode(const std::vector<std::vector<bool>>& modules, const fs::path& dir) {
  constexpr std::size_t kScale = 6;
  const std::size_t width = modules.front().size() * kScale;
  const std::size_t height = modules.size() * kScale;
  std::string pgm = "P5\n" + std::to_string(width) + ' ' + std::to_string(height) + "\n255\n";
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      pgm += modules[y / kScale][x / kScale] ? '\0' : '\xff';
    }
  }
  write_file(dir / "code.pgm", pgm);
  const std::string command = "zbarimg --raw -q " + shell_word((dir / "code.pgm").string()) +
                              " > " + shell_word((dir / "decoded.txt").string()) + " 2> " +
                              shell_word((dir / "errors.txt").string());
  EXPECT_EQ(std::system(command.c_str()), 0) << command << '\n' << read_file(dir / "errors.txt");
  return read_file(dir / "decoded.txt");
}

TEST(AddressQr, DecodedByAnIndependentReader) {
  if (std::system("zbarimg --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "zbarimg (Debian zbar-tools) is missing";
  }
  for (const std::string_view url :
       {"http://10.0.0.5:8000", "http://192.168.100.200:8000/preview/",
        "http://172.31.255.254:8000/preview/?platform=android&layer=Horizons"}) {
    const std::optional<TerminalQr> qr = vantor::qr_half_blocks(url);
    ASSERT_TRUE(qr) << url;
    const std::vector<std::vector<bool>> modules = modules_of(*qr);
    ASSERT_FALSE(modules.empty());
    // Two rows per line; the quiet zone of 4 light modules on every side.
    EXPECT_EQ(modules.size(), qr->columns + 1) << url;
    for (std::size_t i = 0; i < modules.size(); ++i) {
      const bool edge = i < 4 || i >= qr->columns - 4;
      for (std::size_t x = 0; x < qr->columns; ++x) {
        if (edge || x < 4 || x >= qr->columns - 4) {
          EXPECT_FALSE(modules[i][x]) << url;
        }
      }
    }
    ScratchDir dir;
    EXPECT_EQ(zbar_decode(modules, dir.path()), std::string(url) + '\n');
  }
}

#endif

TEST(AddressQr, LinesBesideTheCode) {
  const std::string url = "http://192.168.1.20:8000";
  const std::optional<TerminalQr> qr = vantor::qr_half_blocks(url);
  if (!qr) {
    // A build without libqrencode says so in one line, whatever the terminal.
    EXPECT_FALSE(vantor::qr_codes_built_in());
    EXPECT_EQ(vantor::address_qr_text(url, false, 80),
              "The QR code of the address is not available in this build\n");
    return;
  }
  ASSERT_EQ(qr->columns, 33u);  // version 2: 25 modules and the quiet zone

  struct Case {
    std::string url;
    bool loopback;
    std::optional<std::size_t> columns;
    std::string text;
  };

  const std::string loopback_url = "http://127.0.0.1:8000/preview/";
  const std::optional<TerminalQr> loopback_qr = vantor::qr_half_blocks(loopback_url);
  ASSERT_TRUE(loopback_qr);
  const std::string loopback_line =
      "No network interface but loopback: a phone cannot reach http://127.0.0.1:8000/preview/\n";
  const Case cases[] = {
      {url, false, 33, qr->lines},
      {url, false, std::nullopt, qr->lines},  // a terminal that does not tell its width
      {url, false, 32,
       "The terminal is too narrow for the QR code of the address (33 columns needed, 32 "
       "here)\n"},
      {loopback_url, true, 80, loopback_qr->lines + loopback_line},
      {loopback_url, true, 20,
       "The terminal is too narrow for the QR code of the address (" +
           std::to_string(loopback_qr->columns) + " columns needed, 20 here)\n" + loopback_line},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vantor::address_qr_text(c.url, c.loopback, c.columns), c.text)
        << c.url << ' ' << c.columns.value_or(0);
  }
}

}  // namespace
