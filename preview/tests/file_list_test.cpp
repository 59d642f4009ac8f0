/*
 * Pins the exact text file_list_text returns, so key, order and spacing all count.
 */
#include "preview/file_list.hpp"

#include <gtest/gtest.h>

namespace vantor::preview {
namespace {

TEST(FileListText, ListsEachFolderInOrder) {
  EXPECT_EQ(file_list_text({}), R"({"featurefiles":[]})");
  // The empty middle folder must stay as [], or Well.obj would move from index 2 to 1.
  EXPECT_EQ(file_list_text({{"Top.usda", "Top_1.obj", "Top_2.mtl"}, {}, {"Well.obj"}}),
            R"({"featurefiles":[["Top.usda","Top_1.obj","Top_2.mtl"],[],["Well.obj"]]})");
}

TEST(FileListText, EscapesNamesForJson) {
  // The literals break after \x9F because the hex escape would otherwise take in the following e.
  EXPECT_EQ(file_list_text({{"a\"b\\c.obj",
                             "Stra\xC3\x9F"
                             "e.usda"}}),
            "{\"featurefiles\":[[\"a\\\"b\\\\c.obj\",\"Stra\xC3\x9F"
            "e.usda\"]]}");
}

}  // namespace
}  // namespace vantor::preview
