/*
 * Walks list strings with it_enum_list and compares the values and texts it yields with
 * written-out entries. The walk helper calls First, then reads the item and calls Next until
 * IsDone. The later tests look at the state past the last item, at restarting from there, and at
 * use through the GenericIterator base.
 */
#include "common/it_enum_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace it_enum_list_test {

namespace {
using Entries = std::vector<std::pair<int, std::string>>;

Entries walk(const std::string& list) {
    Entries out;
    it_enum_list it(list);
    for (it.First(); !it.IsDone(); it.Next()) {
        out.emplace_back(it.CurrentItem().value, it.CurrentItem().text);
        // The longest list walked here has 16384 entries, so the cap of 20000 cuts no valid walk
        // short.
        if (out.size() > 20000) break;  // a runaway walk fails, it does not hang
    }
    return out;
}
}  // namespace

// The value -999999 ends a walk wherever it stands: "a,b=-999999,c" yields a alone and c is never
// reached. Numbering goes on from negative values as well, so in "All=-1,1,2" the item named 1 has
// the value 0.
TEST(ItEnumList, Entries) {
    struct Case {
        const char* list;
        Entries want;
    } cases[] = {
        {"", {}},
        {"a,,b", {{0, "a"}, {1, ""}, {2, "b"}}},
        {"a,b,", {{0, "a"}, {1, "b"}}},
        {"=3,x", {{0, "=3"}, {1, "x"}}},
        {"x = 7 , y", {{7, "x"}, {8, "y"}}},
        {"x=abc", {{0, "x"}}},
        {"x=-999999,y", {}},
        {"a,b=-999999,c", {{0, "a"}}},
        {"a=5,b", {{5, "a"}, {6, "b"}}},
        {"All=-1,1,2", {{-1, "All"}, {0, "1"}, {1, "2"}}},
        {"range 3", {{3, "3"}}},
        {"range 5,2", {}},
        {"range -2,1", {{-2, "-2"}, {-1, "-1"}, {0, "0"}, {1, "1"}}},
        {"Range 0,3", {{0, "Range 0"}, {1, "3"}}},
        {" range 0,3", {{0, "range 0"}, {1, "3"}}},
        {"Combo Box=0, LED Stack, Labeled LED Stack, Selector, Button Stack, Rotary Switch, "
         "Rotary (No Text), Up/Down Select",
         {{0, "Combo Box"}, {1, "LED Stack"}, {2, "Labeled LED Stack"}, {3, "Selector"},
          {4, "Button Stack"}, {5, "Rotary Switch"}, {6, "Rotary (No Text)"}, {7, "Up/Down Select"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.list), c.want) << '"' << c.list << '"';
}

TEST(ItEnumList, LongRange) {
    const Entries e = walk("range 0,16383");
    ASSERT_EQ(e.size(), 16384u);
    EXPECT_EQ(e.front(), (std::pair<int, std::string>{0, "0"}));
    EXPECT_EQ(e.back(), (std::pair<int, std::string>{16383, "16383"}));
    EXPECT_EQ(walk("range 2147483646,2147483647").size(), 2u);  // no overflow at the top
}

TEST(ItEnumList, EndAndRestart) {
    it_enum_list empty("");
    empty.First();
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(empty.CurrentItem().text, "DONE");
    EXPECT_EQ(empty.CurrentItem().value, -999999);

    it_enum_list it("a,b");
    for (it.First(); !it.IsDone(); it.Next()) {}
    EXPECT_EQ(it.CurrentItem().text, "DONE");
    it.First();
    ASSERT_FALSE(it.IsDone());
    EXPECT_EQ(it.CurrentItem().text, "a");
    EXPECT_EQ(it.Current(), &it.CurrentItem());

    it_enum_list range("range 1,2");
    for (range.First(); !range.IsDone(); range.Next()) {}
    // The walk has run past 2, so First must set the range back to its lower bound, 1.
    range.First();
    EXPECT_EQ(range.CurrentItem().value, 1);
}

// The unique_ptr deletes the object through a base pointer, which is defined only if
// GenericIterator has a virtual destructor.
TEST(ItEnumList, DeletedThroughItsBase) {
    std::unique_ptr<GenericIterator<enum_entry>> it(new it_enum_list("p=2,q"));
    it->First();
    ASSERT_NE(it->Current(), nullptr);
    EXPECT_EQ(it->Current()->value, 2);
    it->Next();
    EXPECT_EQ(it->Current()->text, "q");
}

}  // namespace it_enum_list_test
