// The expression evaluator: a table of expressions and their values, the
// errors with their partial results, variables and their table, the
// environment, long texts, and two evaluators on two threads.
#include "document/evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/comma_locale.h"

namespace evaluator_test {

namespace {

// What one evaluation gives back: the returned code and the two values written through references.
struct Outcome {
    int code;
    double value;
    int assigned;
};

// Sets a variable of this process's environment. A null value removes it, so a test can make sure
// that a name is absent or clean up after itself.
void set_env(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
#endif
}

// Evaluates one text and gathers the results. The values -99 and -1 are put in first, so an output
// that evaluate leaves alone shows up: ErrorTable looks for the -1 in assigned after every
// failure.
Outcome run(Evaluator& e, const std::string& text) {
    double r = -99.0;
    int assigned = -1;
    const int code = e.evaluate(text, r, assigned);
    return {code, r, assigned};
}

}  // namespace

// The rows pin the grammar where it differs from common usage. The sign binds before the power, so
// -2^2 is (-2)^2 = 4. One power is taken and the rest dropped: 2^3^2 stops at 2^3 = 8 and gives
// neither 64 nor 512. In the same way "3 4" gives 3 and "1.5.5" gives 1.5, both with code 0. A
// call may lack its closing parenthesis, as "max(1,2" does, while "(1+2" in ErrorTable is an
// error.
TEST(Evaluator, ExpressionTable) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2+3*4", 14},       {"(2+3)*4", 20},        {"-2^2", 4},          {"2^3^2", 8},
        {"10%3", 1},         {"-10%3", -1},          {"PI", 3.141592653589793}, {"e", 2.718281828459045},
        {"max(1,2", 2},      {"min(4, -1)", -1},     {"hypot(3,4)", 5},    {"sgn(0)", 1},
        {"sgn(-0.5)", -1},   {"deg(pi)", 180},       {"rad(180)", 3.141592653589793},
        {"  sqrt ( 16 ) ", 4}, {"floor(-1.5)+ceil(1.2)", 0}, {"abs(-3)", 3}, {"log10(1000)", 3},
        {"exp(0)", 1},       {"1.5.5", 1.5},         {".25*4", 1},         {"(x=3)*2", 6},
        {"5 * sin(5/PI)", 5 * std::sin(5 / 3.141592653589793)}, {"3 4", 3}, {"+2", 2},
        {"2*-3", -6},        {"8/2/2", 2},           {"1-2-3", -4},
    };
    // A new evaluator for each row, because "(x=3)*2" stores x and a later row must not see it.
    for (const auto& c : cases) {
        Evaluator e;
        const Outcome o = run(e, c.text);
        EXPECT_EQ(o.code, 0) << c.text;
        EXPECT_NEAR(o.value, c.value, 1e-12) << c.text;
    }
}

// Numbers in expressions and in the environment have a decimal point, also
// where the process's locale writes a decimal comma.
TEST(Evaluator, NumbersReadInACommaLocale) {
    set_env("kvevt_comma", "0.25");
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        // Stop here if the locale did not take effect: with a decimal point still in force the
        // rows would pass and prove nothing.
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        const struct {
            const char* text;
            double value;
        } cases[] = {{"1.5*2", 3}, {".25*4", 1}, {"1.5.5", 1.5}, {"0.5+0.25", 0.75}, {"_kvevt_comma*2", 0.5}};
        for (const auto& c : cases) {
            Evaluator e;
            const Outcome o = run(e, c.text);
            EXPECT_EQ(o.code, 0) << comma.name() << ": " << c.text;
            // Compared exactly, since these values are sums and products of binary fractions such
            // as 0.25 and carry no rounding error.
            EXPECT_EQ(o.value, c.value) << comma.name() << ": " << c.text;
        }
    }
    set_env("kvevt_comma", nullptr);
}

// An error still writes a value: what was worked out before the failure. "1/0" leaves its left
// operand 1 and "(1+2" leaves the sum 3, while a call that fails leaves 0.
TEST(Evaluator, ErrorTable) {
    const struct {
        const char* text;
        int code;
        double partial;
    } cases[] = {
        {"", Evaluator::EMPTY_EXPRESSION, 0},     {"   ", Evaluator::EMPTY_EXPRESSION, 0},
        {"3 $", Evaluator::SYNTAX_ERROR, 3},      {"$", Evaluator::SYNTAX_ERROR, 0},
        {"1/0", Evaluator::DIVISION_BY_ZERO, 1},  {"7%0", Evaluator::DIVISION_BY_ZERO, 7},
        {"max(1)", Evaluator::WRONG_ARGUMENT_COUNT, 0}, {"sin()", Evaluator::MISSING_ARGUMENT, 0},
        {"max(1,)", Evaluator::MISSING_ARGUMENT, 0}, {"foo(1)", Evaluator::UNKNOWN_FUNCTION, 0},
        {"nothing", Evaluator::UNKNOWN_VARIABLE, 0}, {"(1+2", Evaluator::UNBALANCED_PARENTHESIS, 3},
        {"()", Evaluator::MISSING_ARGUMENT, 0},   {"2*", Evaluator::SYNTAX_ERROR, 2},
        {"max(1,2,3,4,5)", Evaluator::WRONG_ARGUMENT_COUNT, 0},
    };
    for (const auto& c : cases) {
        Evaluator e;
        const Outcome o = run(e, c.text);
        EXPECT_EQ(o.code, c.code) << c.text;
        EXPECT_EQ(o.value, c.partial) << c.text;
        EXPECT_EQ(o.assigned, -1) << "not written on an error: " << c.text;
    }
    EXPECT_STREQ(Evaluator::error_text(Evaluator::UNKNOWN_FUNCTION), "Unrecognised funtion");
    EXPECT_STREQ(Evaluator::error_text(Evaluator::WRONG_ARGUMENT_COUNT), "Wrong number of arguments to funtion");
    // A code without a message gives an empty string and not null, so callers can print the result
    // unchecked.
    EXPECT_STREQ(Evaluator::error_text(12), "");
    Evaluator e;
    double r = 0;
    EXPECT_EQ(e.evaluate("1 + foo(2)", r), Evaluator::UNKNOWN_FUNCTION);
    // The position counts characters from 0 and points at the start of the name: in "1 + foo(2)"
    // the f is at 4.
    EXPECT_EQ(e.error_position(), 4u);
}

TEST(Evaluator, Variables) {
    Evaluator e;
    Outcome o = run(e, "y=3");
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.value, 3);
    EXPECT_EQ(o.assigned, 1);
    o = run(e, "Y*2");
    EXPECT_EQ(o.value, 6) << "names are read without regard to case";
    EXPECT_EQ(o.assigned, 0);
    // An assignment with nothing after the sign removes the variable. It counts as a successful
    // assignment, and reading y afterwards fails.
    o = run(e, "y=");
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.assigned, 1);
    EXPECT_EQ(run(e, "y").code, Evaluator::UNKNOWN_VARIABLE);
    // A variable named pi hides the constant.
    EXPECT_TRUE(e.set_variable("pi", 3.0));
    EXPECT_EQ(run(e, "pi").value, 3.0);
    // Names are cut to 15 characters.
    EXPECT_TRUE(e.set_variable("abcdefghijklmnopqrst", 7.0));
    // Both names share their first 15 characters, "abcdefghijklmno", so they reach the same entry.
    EXPECT_EQ(run(e, "abcdefghijklmnoZZZ").value, 7.0);
    EXPECT_TRUE(e.clear_variable("abcdefghijklmno"));
    EXPECT_FALSE(e.clear_variable("abcdefghijklmno"));
    // 50 variables fill the table.
    e.clear_all();
    // Stops at the first refusal, because the checks below mean something only with a table that
    // is exactly full.
    for (int i = 0; i < Evaluator::kMaxVariables; ++i) ASSERT_TRUE(e.set_variable("v" + std::to_string(i), i));
    EXPECT_FALSE(e.set_variable("one_more", 1.0));
    EXPECT_TRUE(e.set_variable("v7", 70.0)) << "replacing one still fits";
    EXPECT_EQ(run(e, "v7").value, 70.0);
    // The refused assignment must leave nothing behind, which the next line checks by reading w.
    EXPECT_EQ(run(e, "w = 1").code, Evaluator::TOO_MANY_VARIABLES);
    EXPECT_EQ(run(e, "w").code, Evaluator::UNKNOWN_VARIABLE);
    // A new evaluator starts empty.
    Evaluator fresh;
    EXPECT_EQ(run(fresh, "v7").code, Evaluator::UNKNOWN_VARIABLE);
}

TEST(Evaluator, EnvironmentVariables) {
    set_env("kvevt", "12.5");
    set_env("kvevt_absent", nullptr);
    Evaluator e;
    // The leading underscore sends the lookup to the environment and is not part of the name
    // there: _kvevt reads kvevt.
    EXPECT_EQ(run(e, "_kvevt*2").value, 25.0);
    EXPECT_EQ(run(e, "_KvEvt").value, 12.5) << "the text is lower-cased first";
    EXPECT_EQ(run(e, "_kvevt_absent").code, Evaluator::UNKNOWN_VARIABLE);
    // Names are cut to 15 characters, the environment's too.
    set_env("kvevt_abcdefgh", "3");
    // The underscore counts towards the 15 characters. "_kvevt_abcdefghijk" is cut to
    // "_kvevt_abcdefgh", which leaves the 14 of "kvevt_abcdefgh" to look up.
    EXPECT_EQ(run(e, "_kvevt_abcdefghijk").value, 3.0);
    EXPECT_EQ(run(e, "+-2").code, Evaluator::SYNTAX_ERROR) << "one sign a primary";
    // Stored under "_" but read from the environment.
    EXPECT_EQ(run(e, "_kv_stored = 4").code, 0);
    EXPECT_EQ(run(e, "_kv_stored").code, Evaluator::UNKNOWN_VARIABLE);
}

// Long digit runs, long names and long texts never overflow a buffer.
TEST(Evaluator, LongTextsAndTokens) {
    Evaluator e;
    // A double ends near 1.8e308, so 400 digits are beyond its range. The result is infinity with
    // code 0, not an error.
    const std::string digits(400, '9');
    Outcome o = run(e, digits);
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(std::isinf(o.value)) << "400 nines overflow to infinity";
    std::string sum = "1";
    for (int i = 0; i < 500; ++i) sum += "+1";
    o = run(e, sum);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.value, 501.0);
    const std::string name(300, 'q');
    EXPECT_EQ(run(e, name + " = 2").code, 0);
    EXPECT_EQ(run(e, name.substr(0, 15)).value, 2.0);
    std::string nested(200, '(');
    nested += "1" + std::string(200, ')');
    // 200 levels stay below the limit of 256, so this nesting must still work.
    EXPECT_EQ(run(e, nested).value, 1.0);
    // Nesting beyond 256 levels is refused, however long the text.
    const std::string deep(100000, '(');
    EXPECT_EQ(run(e, deep).code, Evaluator::SYNTAX_ERROR);
    std::string calls;
    for (int i = 0; i < 10000; ++i) calls += "sin(";
    // Nested calls are limited as well as bare parentheses. Without a limit, a parser that
    // recurses for each level would run out of stack on such a text.
    EXPECT_EQ(run(e, calls + "1").code, Evaluator::SYNTAX_ERROR);
}

// Two evaluators on two threads give their own results.
TEST(Evaluator, TwoThreads) {
    auto work = [](double x, double& out, int& errors) {
        Evaluator e;
        for (int i = 0; i < 20000; ++i) {
            e.set_variable("x", x + i);
            double r = 0;
            // sin(0) is exactly 0 and the other numbers are whole and far below 2^53, so the exact
            // comparison holds. A variable shared between the evaluators would show here as a
            // wrong product.
            if (e.evaluate("x * 2 + sin(0)", r) != 0 || r != 2 * (x + i)) ++errors;
            out = r;
        }
    };
    double a = 0, b = 0;
    int ea = 0, eb = 0;
    // std::thread copies its arguments, so the outputs have to be wrapped in std::ref to reach the
    // locals.
    std::thread t1(work, 1.0, std::ref(a), std::ref(ea));
    std::thread t2(work, 1000000.0, std::ref(b), std::ref(eb));
    // Both threads must have ended before the plain doubles and ints are read. The last pass has i
    // = 19999, which makes a equal to 2 * 20000 = 40000.
    t1.join();
    t2.join();
    EXPECT_EQ(ea, 0);
    EXPECT_EQ(eb, 0);
    EXPECT_EQ(a, 2 * (1.0 + 19999));
    EXPECT_EQ(b, 2 * (1000000.0 + 19999));
}

}  // namespace evaluator_test
