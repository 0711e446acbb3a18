#include "common/enum_list.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <map>

#include "common/conversions.h"

namespace {
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && is_c_space(s[b])) ++b;
    while (e > b && is_c_space(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string decimal(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}
}  // namespace

int32_t enum_list_number(const std::string& text, size_t from) {
    size_t i = from;
    while (i < text.size() && is_c_space(text[i])) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    long long v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (v <= INT_MAX) v = v * 10 + (text[i] - '0');  // saturates below
        ++i;
    }
    if (neg) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(v);
}

bool enum_list_is_range(const std::string& list) { return list.compare(0, 5, "range") == 0; }

std::string enum_list_entry(const std::string& text, bool first) {
    std::string entry = text;
    for (char& c : entry) {
        if (c == ',') c = ';';
        if (c == '=') c = ':';
    }
    // A blank keeps an empty text's "=" from opening the entry.
    if (entry.empty() || (first && enum_list_is_range(entry))) entry.insert(entry.begin(), ' ');
    return entry;
}

EnumListWalker::EnumListWalker(std::string list) : list_(std::move(list)) {}

void EnumListWalker::first() {
    range_ = enum_list_is_range(list_);
    if (range_) {
        lo_ = enum_list_number(list_, 5);
        const size_t comma = list_.find(',', 5);
        hi_ = comma == std::string::npos ? lo_ : enum_list_number(list_, comma + 1);
        current_.value = lo_;
        current_.text = decimal(lo_);
        done_ = lo_ > hi_;
        return;
    }
    pos_ = 0;
    current_.value = -1;
    done_ = false;
    advance();
}

void EnumListWalker::next() {
    if (done_) return;
    if (range_) {
        if (current_.value == hi_) {
            done_ = true;
            if (hi_ == INT_MAX) return;  // no increment past the top
        }
        ++current_.value;
        current_.text = decimal(current_.value);
        return;
    }
    advance();
}

void EnumListWalker::advance() {
    if (pos_ >= list_.size()) {
        done_ = true;
        current_.value = kEndValue;
        current_.text = "DONE";
        return;
    }
    const size_t comma = list_.find(',', pos_);
    const size_t end = comma == std::string::npos ? list_.size() : comma;
    std::string item = list_.substr(pos_, end - pos_);
    pos_ = comma == std::string::npos ? list_.size() : comma + 1;
    int32_t value = current_.value == INT_MAX ? INT_MAX : current_.value + 1;
    const size_t eq = item.find('=');
    if (eq != std::string::npos && eq >= 1) {
        value = enum_list_number(item, eq + 1);
        item.resize(eq);
    }
    current_.value = value;
    current_.text = trim(item);
}

EnumRange enum_list_range(const std::string& list) {
    if (list.empty()) return {0, 0};
    EnumRange r{99999999, -99999999};
    EnumListWalker w(list);
    if (w.is_range() || enum_list_is_range(list)) {
        w.first();
        return {w.range_lo(), w.range_hi()};
    }
    for (w.first(); !w.done(); w.next()) {
        const int32_t v = w.current().value;
        if (v < r.min) r.min = v;
        if (v > r.max) r.max = v;
    }
    return r;
}

std::string enum_list_item_text(const std::string& list, int32_t value) {
    if (enum_list_is_range(list)) return decimal(value);
    EnumListWalker w(list);
    for (w.first(); !w.done(); w.next())
        if (w.current().value == value) return w.current().text;
    return {};
}

namespace {
// Texts by value (first item wins); false for a range list.
bool item_map(const std::string& list, std::map<int32_t, std::string>& out) {
    if (enum_list_is_range(list)) return false;
    EnumListWalker w(list);
    for (w.first(); !w.done(); w.next()) out.emplace(w.current().value, w.current().text);
    if (list.empty()) out.emplace(0, std::string());
    return true;
}
}  // namespace

bool enum_lists_equal(const std::string& a, const std::string& b) {
    const EnumRange ra = enum_list_range(a), rb = enum_list_range(b);
    if (ra.min != rb.min || ra.max != rb.max) return false;
    // Compare the texts of every value from min to max. Values that neither
    // list names compare equal (both empty), so only named values are walked.
    std::map<int32_t, std::string> ma, mb;
    const bool la = item_map(a, ma), lb = item_map(b, mb);
    if (!la && !lb) return true;  // two ranges with equal bounds
    if (la != lb) {
        // A range names every value in its bounds with its decimal text.
        const auto& m = la ? ma : mb;
        const long long span = static_cast<long long>(ra.max) - ra.min + 1;
        if (span > static_cast<long long>(m.size())) return false;
        for (long long v = ra.min; v <= ra.max; ++v) {
            const auto it = m.find(static_cast<int32_t>(v));
            if (it == m.end() || it->second != decimal(static_cast<int32_t>(v))) return false;
        }
        return true;
    }
    auto text_of = [](const std::map<int32_t, std::string>& m, int32_t v) -> std::string {
        const auto it = m.find(v);
        return it == m.end() ? std::string() : it->second;
    };
    for (const auto& [v, t] : ma)
        if (v >= ra.min && v <= ra.max && text_of(mb, v) != t) return false;
    for (const auto& [v, t] : mb)
        if (v >= ra.min && v <= ra.max && text_of(ma, v) != t) return false;
    return true;
}
