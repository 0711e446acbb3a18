/*
 * Checks how comma-separated list strings become numbered entries. Tables of strings run through
 * the range, text lookup and equality functions, and a small helper collects what EnumListWalker
 * yields so that whole walks can be compared. The cases share one numbering rule: an item without
 * a value gets the previous value plus one, starting from 0.
 */
#include "common/enum_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace enum_list_test {

// In "a=5,b,c=2" b counts on from 5 to 6 and c drops to 2, so the bounds are 2 and 6, not the
// first and last values.
TEST(EnumList, Range) {
    struct Case { const char* list; int min, max; } cases[] = {
        {"A,B,C", 0, 2},
        {"Off=-1,On=1", -1, 1},
        {"range 0,127", 0, 127},
        {"range 3", 3, 3},
        {"", 0, 0},
        {"a=5,b,c=2", 2, 6},
        {"a,b,", 0, 1},
    };
    for (const auto& c : cases) {
        const EnumRange r = enum_list_range(c.list);
        EXPECT_EQ(r.min, c.min) << c.list;
        EXPECT_EQ(r.max, c.max) << c.list;
    }
}

// A range answers with the number itself, even 9 for "range 0,7", while a named list gives empty
// text for a value it lacks.
TEST(EnumList, ItemText) {
    struct Case { const char* list; int value; const char* text; } cases[] = {
        {"None=10,0=0", 10, "None"},
        {"None=10,0=0", 0, "0"},
        {"range 0,7", 9, "9"},
        {" Combo Box=0, LED Stack", 1, "LED Stack"},
        {"A,B", 5, ""},
        {"=3,x", 0, "=3"},
        {"x = 7 , y", 8, "y"},
    };
    for (const auto& c : cases) EXPECT_EQ(enum_list_item_text(c.list, c.value), c.text) << c.list;
}

TEST(EnumList, Equality) {
    EXPECT_FALSE(enum_lists_equal("A,B", "A,C"));
    EXPECT_TRUE(enum_lists_equal("A,B", " A , B"));
    EXPECT_TRUE(enum_lists_equal("range 0,3", "range 0,3"));
    EXPECT_TRUE(enum_lists_equal("range 0,2", "0,1,2"));
    EXPECT_FALSE(enum_lists_equal("range 0,2", "0,x,2"));
    EXPECT_FALSE(enum_lists_equal("A,B", "A,B,C"));
    // Huge ranges are compared without walking every value.
    EXPECT_TRUE(enum_lists_equal("range -2000000000,2000000000", "range -2000000000,2000000000"));
    // Both have the same lowest and highest value, so comparing the bounds alone would wrongly
    // call them equal.
    EXPECT_FALSE(enum_lists_equal("range -2000000000,2000000000", "a=-2000000000,b=2000000000"));
}

namespace {
std::vector<std::pair<int, std::string>> walk(const std::string& list) {
    std::vector<std::pair<int, std::string>> out;
    EnumListWalker w(list);
    for (w.first(); !w.done(); w.next()) out.emplace_back(w.current().value, w.current().text);
    return out;
}
using Entries = std::vector<std::pair<int, std::string>>;
}  // namespace

TEST(EnumList, Walker) {
    EXPECT_EQ(walk(""), Entries{});
    EXPECT_EQ(walk("a,,b"), (Entries{{0, "a"}, {1, ""}, {2, "b"}}));
    EXPECT_EQ(walk("a,b,"), (Entries{{0, "a"}, {1, "b"}}));
    EXPECT_EQ(walk("=3,x"), (Entries{{0, "=3"}, {1, "x"}}));
    EXPECT_EQ(walk("x = 7 , y"), (Entries{{7, "x"}, {8, "y"}}));
    EXPECT_EQ(walk("x=abc"), (Entries{{0, "x"}}));
    EXPECT_EQ(walk("range 3"), (Entries{{3, "3"}}));
    EXPECT_EQ(walk("range 5,2"), Entries{});
    // The range form needs lowercase "range" at the very start; otherwise the comma splits the
    // string into two plain items.
    EXPECT_EQ(walk("Range 0,3").size(), 2u);
    EXPECT_EQ(walk(" range 0,3").size(), 2u);
    EXPECT_EQ(walk("range 0,16383").size(), 16384u);
    EXPECT_EQ(walk("range 2147483646,2147483647").size(), 2u);  // no overflow at the top

    EnumListWalker w("a,b");
    for (w.first(); !w.done(); w.next()) {}
    EXPECT_EQ(w.current().text, "DONE");
    w.first();
    EXPECT_EQ(w.current().text, "a");
}

}  // namespace enum_list_test
