#pragma once
// A small arithmetic expression evaluator: numbers, + - * / % ^, brackets,
// named variables (assigned with "name = expression"), the constants pi and
// e, a table of functions (sin, max, hypot, ...) and environment variables
// (a name that begins with "_" reads the environment variable named by the
// rest of it: "_home" reads "home"). The text is read without regard to
// case.
//
// Every evaluator keeps its own variable table and scanner, so two
// evaluators on two threads never meet; one evaluator is used by one thread
// at a time. Texts and tokens of any length are read without fixed
// buffers.
#include <cstdint>
#include <string>

class Evaluator {
public:
    static constexpr int kMaxVariables = 50;
    static constexpr size_t kMaxNameLength = 15;
    // Brackets and calls nested deeper than this are a syntax error (the
    // reading recurses once a level).
    static constexpr int kMaxNesting = 256;

    enum error_code : int {
        OK = 0,
        SYNTAX_ERROR = 1,
        UNBALANCED_PARENTHESIS = 2,
        DIVISION_BY_ZERO = 3,
        UNKNOWN_VARIABLE = 4,
        TOO_MANY_VARIABLES = 5,
        UNKNOWN_FUNCTION = 6,
        WRONG_ARGUMENT_COUNT = 7,
        MISSING_ARGUMENT = 8,
        EMPTY_EXPRESSION = 9,
    };

    // An empty variable table.
    Evaluator() = default;
    virtual ~Evaluator() = default;

    // 0 with the value in `result` (and `assigned` 1 for an assignment or a
    // clearing "name =", else 0), or an error code. On an error `result`
    // keeps the partial value the evaluation had stored in it (0 when the
    // error came first) and `assigned` is not written. Text left over after
    // a whole expression is ignored.
    int evaluate(const std::string& text, double& result, int& assigned);
    int evaluate(const std::string& text, double& result) {
        int assigned = 0;
        return evaluate(text, result, assigned);
    }
    // Where the last error was found (a position in the text).
    size_t error_position() const { return error_position_; }

    // Stores the variable (its name cut to 15 characters), replacing one of
    // that name; false when the table is full.
    bool set_variable(const std::string& name, double value);
    // True when a variable of that name existed.
    bool clear_variable(const std::string& name);
    void clear_all();
    // The variable's value; false when there is none of that name.
    bool get_variable(const std::string& name, double& value) const;

    // The text of an error code ("Syntax error", ...); "" for 0 and unknown
    // codes.
    static const char* error_text(int code);

private:
    struct variable {
        std::string name;  // empty: free
        double value = 0.0;
    };
    struct failure {
        int code;
    };
    enum token_kind { END, OPERATOR, NUMBER, NAME };

    void next_token();
    [[noreturn]] void fail(int code);
    bool name_followed_by(char c) const;
    void assignment(double& r);
    void sum(double& r);
    void product(double& r);
    void power(double& r);
    void signed_primary(double& r);
    void primary(double& r);
    void call(const std::string& name, double& r);
    double look_up(const std::string& name);

    variable table_[kMaxVariables];
    std::string text_;
    size_t pos_ = 0;
    size_t token_start_ = 0;
    token_kind kind_ = END;
    std::string token_;
    size_t error_position_ = 0;
    int depth_ = 0;
};
