/*
 * Checks that iterators sharing the GenericIterator interface can be chained, nested and walked
 * again. VecIterator feeds vectors into DualIterator, and collect gathers what an iterator yields.
 * Past the end, IsDone is true and Current returns null.
 */
#include "common/iterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace iterator_test {

namespace {

// Walks a vector of ints by pointer.
class VecIterator final : public GenericIterator<int> {
public:
    // Holds a reference, so the vector must outlive the iterator.
    explicit VecIterator(std::vector<int>& v) : v_(v) {}
    void First() override { i_ = 0; }
    void Next() override { ++i_; }
    bool IsDone() override { return i_ >= v_.size(); }
    int* Current() override { return i_ < v_.size() ? &v_[i_] : nullptr; }

private:
    std::vector<int>& v_;
    size_t i_ = 0;
};

std::vector<int> collect(GenericIterator<int>& it) {
    std::vector<int> out;
    // Current is dereferenced without a null check, which relies on it being non-null as long as
    // IsDone is false.
    for (it.First(); !it.IsDone(); it.Next()) out.push_back(*it.Current());
    return out;
}

}  // namespace

TEST(Iterator, DualWalksFirstThenSecond) {
    struct Case {
        std::vector<int> a, b;
    } cases[] = {
        {{1, 2}, {3}},
        {{}, {4, 5}},
        {{6}, {}},
        {{}, {}},
    };
    for (auto& c : cases) {
        // The test keeps no pointers to these heap iterators, so deleting them falls to the
        // DualIterator.
        DualIterator<int> it(new VecIterator(c.a), new VecIterator(c.b));
        std::vector<int> want = c.a;
        want.insert(want.end(), c.b.begin(), c.b.end());
        EXPECT_EQ(collect(it), want);
        EXPECT_EQ(collect(it), want) << "a second walk restarts";
    }
}

TEST(Iterator, DualOverTwoEmptiesIsDoneAtOnce) {
    std::vector<int> a, b;
    DualIterator<int> it(new VecIterator(a), new VecIterator(b));
    it.First();
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(it.Current(), nullptr);
}

TEST(Iterator, SingleAndEmpty) {
    int x = 7;
    SingleIterator<int> single(&x);
    EXPECT_EQ(collect(single), std::vector<int>{7});
    EXPECT_EQ(single.Current(), nullptr);
    single.First();
    // The iterator hands out the address of x itself, not of a copy.
    EXPECT_EQ(single.Current(), &x);

    EmptyIterator<int> empty;
    empty.First();
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(empty.Current(), nullptr);

    // Nesting: the dual of a single and an empty is the single's item.
    DualIterator<int> dual(new EmptyIterator<int>, new SingleIterator<int>(&x));
    EXPECT_EQ(collect(dual), std::vector<int>{7});
}

}  // namespace iterator_test
