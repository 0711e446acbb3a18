#include "document/evaluator.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/conversions.h"

namespace {

struct function_entry {
    const char* name;
    int arguments;
    double (*f)(const double*);
};

const function_entry kFunctions[] = {
    {"sin", 1, [](const double* a) { return std::sin(a[0]); }},
    {"cos", 1, [](const double* a) { return std::cos(a[0]); }},
    {"tan", 1, [](const double* a) { return std::tan(a[0]); }},
    {"asin", 1, [](const double* a) { return std::asin(a[0]); }},
    {"acos", 1, [](const double* a) { return std::acos(a[0]); }},
    {"atan", 1, [](const double* a) { return std::atan(a[0]); }},
    {"sinh", 1, [](const double* a) { return std::sinh(a[0]); }},
    {"cosh", 1, [](const double* a) { return std::cosh(a[0]); }},
    {"tanh", 1, [](const double* a) { return std::tanh(a[0]); }},
    {"exp", 1, [](const double* a) { return std::exp(a[0]); }},
    {"log", 1, [](const double* a) { return std::log(a[0]); }},
    {"log10", 1, [](const double* a) { return std::log10(a[0]); }},
    {"sqrt", 1, [](const double* a) { return std::sqrt(a[0]); }},
    {"floor", 1, [](const double* a) { return std::floor(a[0]); }},
    {"ceil", 1, [](const double* a) { return std::ceil(a[0]); }},
    {"abs", 1, [](const double* a) { return std::fabs(a[0]); }},
    {"hypot", 2, [](const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1]); }},
    {"deg", 1, [](const double* a) { return a[0] * 57.29577951308232; }},
    {"rad", 1, [](const double* a) { return a[0] * 0.017453292519943295; }},
    {"sgn", 1, [](const double* a) { return a[0] >= 0.0 ? 1.0 : -1.0; }},
    {"min", 2, [](const double* a) { return a[0] < a[1] ? a[0] : a[1]; }},
    {"max", 2, [](const double* a) { return a[0] > a[1] ? a[0] : a[1]; }},
};

constexpr int kMaxArguments = 4;

const char* const kErrorTexts[] = {
    "",
    "Syntax error",
    "Unbalanced parenthesis",
    "Division by zero",
    "Unknown variable",
    "Maximum variables exceeded",
    "Unrecognised funtion",
    "Wrong number of arguments to funtion",
    "Missing an argument",
    "Empty expression",
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool starts_name(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool in_name(char c) { return starts_name(c) || (c >= '0' && c <= '9'); }
bool in_number(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::string cut_name(const std::string& name) {
    return name.size() > Evaluator::kMaxNameLength ? name.substr(0, Evaluator::kMaxNameLength) : name;
}

}  // namespace

const char* Evaluator::error_text(int code) {
    return code > 0 && code < static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]) ? kErrorTexts[code] : "";
}

// ---- variables -------------------------------------------------------------------

bool Evaluator::set_variable(const std::string& name, double value) {
    const std::string key = cut_name(name);
    clear_variable(key);
    for (variable& v : table_) {
        if (!v.name.empty()) continue;
        v.name = key;
        v.value = value;
        return true;
    }
    return false;
}

bool Evaluator::clear_variable(const std::string& name) {
    const std::string key = cut_name(name);
    for (variable& v : table_) {
        if (v.name.empty() || v.name != key) continue;
        v.name.clear();
        v.value = 0.0;
        return true;
    }
    return false;
}

void Evaluator::clear_all() {
    for (variable& v : table_) v = variable();
}

bool Evaluator::get_variable(const std::string& name, double& value) const {
    const std::string key = cut_name(name);
    for (const variable& v : table_) {
        if (!v.name.empty() && v.name == key) {
            value = v.value;
            return true;
        }
    }
    return false;
}

// ---- scanner ---------------------------------------------------------------------

void Evaluator::fail(int code) {
    error_position_ = token_start_;
    throw failure{code};
}

void Evaluator::next_token() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    token_start_ = pos_;
    token_.clear();
    if (pos_ >= text_.size()) {
        kind_ = END;
        return;
    }
    const char c = text_[pos_];
    if (std::strchr("+-*/%^(),=", c)) {
        kind_ = OPERATOR;
        token_ = c;
        ++pos_;
    } else if (in_number(c)) {
        kind_ = NUMBER;
        while (pos_ < text_.size() && in_number(text_[pos_])) token_ += text_[pos_++];
    } else if (starts_name(c)) {
        kind_ = NAME;
        while (pos_ < text_.size() && in_name(text_[pos_])) token_ += text_[pos_++];
        token_ = cut_name(token_);
    } else {
        fail(SYNTAX_ERROR);
    }
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

bool Evaluator::name_followed_by(char c) const { return kind_ == NAME && pos_ < text_.size() && text_[pos_] == c; }

// ---- grammar ---------------------------------------------------------------------

int Evaluator::evaluate(const std::string& text, double& result, int& assigned) {
    text_ = text;
    for (char& c : text_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    pos_ = 0;
    error_position_ = 0;
    depth_ = 0;
    result = 0.0;
    try {
        next_token();
        if (kind_ == END) fail(EMPTY_EXPRESSION);
        const bool is_assignment = name_followed_by('=');
        assignment(result);
        assigned = is_assignment ? 1 : 0;
    } catch (const failure& f) {
        return f.code;
    }
    return OK;
}

void Evaluator::assignment(double& r) {
    if (!name_followed_by('=')) {
        sum(r);
        return;
    }
    const std::string name = token_;
    next_token();  // the "="
    next_token();
    if (kind_ == END) {
        clear_variable(name);
        return;
    }
    sum(r);
    if (!set_variable(name, r)) fail(TOO_MANY_VARIABLES);
}

void Evaluator::sum(double& r) {
    product(r);
    while (kind_ == OPERATOR && (token_ == "+" || token_ == "-")) {
        const char op = token_[0];
        next_token();
        double h = 0.0;
        product(h);
        r = op == '+' ? r + h : r - h;
    }
}

void Evaluator::product(double& r) {
    power(r);
    while (kind_ == OPERATOR && (token_ == "*" || token_ == "/" || token_ == "%")) {
        const char op = token_[0];
        next_token();
        double h = 0.0;
        power(h);
        if (op == '*') {
            r *= h;
        } else {
            if (h == 0.0) fail(DIVISION_BY_ZERO);
            r = op == '/' ? r / h : std::fmod(r, h);
        }
    }
}

void Evaluator::power(double& r) {
    signed_primary(r);
    if (kind_ == OPERATOR && token_ == "^") {
        next_token();
        double h = 0.0;
        signed_primary(h);
        r = std::pow(r, h);
    }
}

void Evaluator::signed_primary(double& r) {
    char sign = 0;
    if (kind_ == OPERATOR && (token_ == "+" || token_ == "-")) {
        sign = token_[0];
        next_token();
    }
    primary(r);
    if (sign == '-') r = -r;
}

void Evaluator::primary(double& r) {
    struct nesting {
        explicit nesting(Evaluator& e) : e_(e) { ++e_.depth_; }
        ~nesting() { --e_.depth_; }
        Evaluator& e_;
    } level(*this);
    if (depth_ > kMaxNesting) fail(SYNTAX_ERROR);
    if (kind_ == OPERATOR && token_ == "(") {
        next_token();
        if (kind_ == OPERATOR && token_ == ")") fail(MISSING_ARGUMENT);
        assignment(r);
        if (!(kind_ == OPERATOR && token_ == ")")) fail(UNBALANCED_PARENTHESIS);
        next_token();
        return;
    }
    if (kind_ == NUMBER) {
        r = text_to_double(token_);
        next_token();
        return;
    }
    if (kind_ == NAME) {
        const std::string name = token_;
        if (name_followed_by('(')) {
            call(name, r);
            return;
        }
        r = look_up(name);
        next_token();
        return;
    }
    fail(SYNTAX_ERROR);
}

void Evaluator::call(const std::string& name, double& r) {
    const function_entry* f = nullptr;
    for (const function_entry& e : kFunctions)
        if (name == e.name) f = &e;
    if (!f) fail(UNKNOWN_FUNCTION);
    const size_t name_start = token_start_;
    next_token();  // the "("
    double args[kMaxArguments] = {};
    int n = 0;
    do {
        next_token();  // "(" or ","
        if (kind_ == OPERATOR && (token_ == ")" || token_ == ",")) fail(MISSING_ARGUMENT);
        assignment(args[n++]);
    } while (kind_ == OPERATOR && token_ == "," && n < kMaxArguments);
    next_token();  // the token that ended the list, taken as ")"
    if (n != f->arguments) {
        token_start_ = name_start;
        fail(WRONG_ARGUMENT_COUNT);
    }
    r = f->f(args);
}

double Evaluator::look_up(const std::string& name) {
    if (name[0] == '_') {
        const char* env = std::getenv(name.c_str() + 1);
        if (!env) fail(UNKNOWN_VARIABLE);
        return text_to_double(env);
    }
    double v = 0.0;
    if (get_variable(name, v)) return v;
    if (name == "pi") return 3.141592653589793;
    if (name == "e") return 2.718281828459045;
    fail(UNKNOWN_VARIABLE);
}
