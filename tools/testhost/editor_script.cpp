#include "tools/testhost/editor_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "tools/testhost/picture_file.h"
#include "tools/testhost/test_host.h"

namespace {

std::string hex(uint32_t rgb) {
    char t[16];
    std::snprintf(t, sizeof t, "%06X", rgb & 0xFFFFFFu);
    return t;
}

bool parse_hex(const std::string& s, uint32_t& v) {
    char* end = nullptr;
    const unsigned long x = std::strtoul(s.c_str(), &end, 16);
    if (s.empty() || *end) return false;
    v = static_cast<uint32_t>(x);
    return true;
}

std::string join(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) s += (s.empty() ? "" : "|") + i;
    return s;
}

class Runner {
public:
    Runner(TestHost& host, HostWindows& windows, void* parent, std::ostream& out)
        : host_(host), windows_(windows), parent_(parent), out_(out),
          display_updates_(host.calls(audioMasterUpdateDisplay)) {}

    void line(const std::string& text) {
        std::istringstream in(text);
        std::string command;
        if (!(in >> command) || command[0] == '#') return;
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);
        if (!run(command, args)) fail("bad command: " + text);
    }
    int failures() const { return failures_; }

private:
    bool ints(const std::vector<std::string>& a, size_t n, std::vector<int>& v) {
        if (a.size() < n) return false;
        v.clear();
        for (size_t i = 0; i < n; ++i) {
            char* end = nullptr;
            const long x = std::strtol(a[i].c_str(), &end, 10);
            if (a[i].empty() || *end) return false;
            v.push_back(static_cast<int>(x));
        }
        return true;
    }
    void fail(const std::string& why) {
        ++failures_;
        out_ << "editor check failed: " << why << "\n";
    }
    bool pixel(int x, int y, uint32_t& c) {
        if (windows_.pixel(parent_, x, y, c)) return true;
        fail("no pixel at " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    int32_t parameter_index(const std::string& name) {
        const int32_t n = host_.effect() ? host_.effect()->numParams : 0;
        for (int32_t i = 0; i < n; ++i)
            if (host_.parameter_name(i).text == name) return i;
        return -1;
    }
    // `ms` milliseconds with `key` held (on at the start, off at the last
    // frame); the peak of the second half is kept for expect-peak.
    void render(int ms, int key) {
        RenderJob job;
        job.frames = std::max<int64_t>(2, static_cast<int64_t>(host_.settings().sample_rate * ms / 1000.0));
        const auto k = static_cast<uint8_t>(key);
        job.midi = {{0, {0x90, k, 100}}, {job.frames - 1, {0x80, k, 0}}};
        const RenderResult r = host_.render(job);
        windows_.pump_messages();
        peak_ = 0.0f;
        if (!r.error.empty() || r.outputs.empty()) {
            fail("render: " + (r.error.empty() ? std::string("no outputs") : r.error));
            return;
        }
        const std::vector<float>& x = r.outputs[0];
        for (size_t i = x.size() / 2; i + 1 < x.size(); ++i) peak_ = std::max(peak_, std::fabs(x[i]));
        out_ << "render: " << ms << " ms, key " << key << ", peak " << peak_ << "\n";
    }
    static bool file_bytes(const std::string& path, std::vector<char>& bytes) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    void size(int& w, int& h) {
        w = h = 0;
        if (const auto r = host_.edit_rect()) {
            w = r->right - r->left;
            h = r->bottom - r->top;
        }
    }

    bool run(const std::string& c, const std::vector<std::string>& a) {
        std::vector<int> v;
        if (c == "idle" && ints(a, 1, v)) {
            for (int i = 0; i < v[0]; ++i) {
                windows_.pump_messages();
                host_.idle();
            }
            out_ << "editor: " << v[0] << " idle calls\n";
            return true;
        }
        if (c == "wait" && ints(a, 1, v)) {
            windows_.wait(v[0]);
            return true;
        }
        if ((c == "click" || c == "down" || c == "move" || c == "up") && ints(a, 2, v)) {
            bool ok = true;
            if (c == "click" || c == "down") ok = windows_.mouse(parent_, HostWindows::Mouse::down, v[0], v[1]) && ok;
            if (c == "move") ok = windows_.mouse(parent_, HostWindows::Mouse::move, v[0], v[1]) && ok;
            if (c == "click" || c == "up") ok = windows_.mouse(parent_, HostWindows::Mouse::up, v[0], v[1]) && ok;
            if (!ok) fail(c + ": no window at " + a[0] + "," + a[1]);
            windows_.pump_messages();
            return true;
        }
        if ((c == "rclick" || c == "menu-click") && ints(a, 2, v)) {
            std::string choose;
            for (size_t i = 2; i < a.size(); ++i) choose += (i > 2 ? " " : "") + a[i];
            menu_ = c == "rclick" ? windows_.context_menu(parent_, v[0], v[1], choose)
                                  : windows_.click_menu(parent_, v[0], v[1], choose);
            out_ << "menu: " << (menu_.shown ? join(menu_.items) : std::string("none"))
                 << (choose.empty() ? "" : " (chose " + choose + ")") << "\n";
            windows_.pump_messages();
            return true;
        }
        if (c == "key" && ints(a, 1, v)) {
            if (!windows_.key(parent_, v[0])) fail("key: no window");
            windows_.pump_messages();
            return true;
        }
        if (c == "char" && ints(a, 1, v)) {
            if (!windows_.character(parent_, v[0])) fail("char: no window");
            windows_.pump_messages();
            return true;
        }
        if (c == "wheel" && ints(a, 3, v)) {
            if (!windows_.wheel(parent_, v[0], v[1], v[2])) fail("wheel: no window");
            windows_.pump_messages();
            return true;
        }
        if (c == "pixel" && ints(a, 2, v)) {
            uint32_t p = 0;
            if (pixel(v[0], v[1], p)) out_ << "pixel " << v[0] << "," << v[1] << ": " << hex(p) << "\n";
            return true;
        }
        if (c == "expect-pixel" && a.size() == 3 && ints(a, 2, v)) {
            uint32_t want = 0, p = 0;
            if (!parse_hex(a[2], want)) return false;
            if (pixel(v[0], v[1], p) && p != want)
                fail("pixel " + a[0] + "," + a[1] + " is " + hex(p) + ", not " + hex(want));
            return true;
        }
        if (c == "expect-period" && ints(a, 2, v) && v[0] > 0 && v[1] > 0) {
            int w = 0, h = 0;
            size(w, h);
            int checked = 0, wrong = 0;
            for (int y = v[1]; y < h; y += 7)
                for (int x = v[0]; x < w; x += 13) {
                    uint32_t p = 0, q = 0;
                    if (!pixel(x, y, p) || !pixel(x % v[0], y % v[1], q)) return true;
                    ++checked;
                    if (p != q && wrong++ == 0)
                        fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + hex(p) + ", " +
                             std::to_string(x % v[0]) + "," + std::to_string(y % v[1]) + " is " + hex(q));
                }
            out_ << "period " << v[0] << " x " << v[1] << ": " << checked << " pixels checked, " << wrong
                 << " differ\n";
            return true;
        }
        if (c == "expect-fill" && a.size() == 5 && ints(a, 4, v)) {
            uint32_t want = windows_.window_colour();
            if (a[4] != "window" && !parse_hex(a[4], want)) return false;
            int wrong = 0;
            for (int y = v[1]; y < v[3]; y += 3)
                for (int x = v[0]; x < v[2]; x += 3) {
                    uint32_t p = 0;
                    if (!pixel(x, y, p)) return true;
                    if (p != want && wrong++ == 0)
                        fail("pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + hex(p) + ", not " +
                             hex(want));
                }
            out_ << "fill " << a[0] << "," << a[1] << "-" << a[2] << "," << a[3] << ": " << hex(want) << ", " << wrong
                 << " differ\n";
            return true;
        }
        if (c == "expect-menu" && !a.empty()) {
            std::string want;
            for (size_t i = 0; i < a.size(); ++i) want += (i ? " " : "") + a[i];
            std::string got = menu_.shown ? join(menu_.items) : std::string("none");
            // Runs of blanks count as one, as in the script's words.
            got.erase(std::unique(got.begin(), got.end(), [](char x, char y) { return x == ' ' && y == ' '; }),
                      got.end());
            if (got != want) fail("menu " + got + ", not " + want);
            return true;
        }
        if (c == "expect-not-fill" && a.size() == 5 && ints(a, 4, v)) {
            uint32_t plain = windows_.window_colour();
            if (a[4] != "window" && !parse_hex(a[4], plain)) return false;
            int other = 0;
            for (int y = v[1]; y < v[3]; y += 2)
                for (int x = v[0]; x < v[2]; x += 2) {
                    uint32_t p = 0;
                    if (!pixel(x, y, p)) return true;
                    if (p != plain) ++other;
                }
            out_ << "not fill " << a[0] << "," << a[1] << "-" << a[2] << "," << a[3] << ": " << other
                 << " other pixels\n";
            if (other == 0) fail("the area shows only " + hex(plain));
            return true;
        }
        if (c == "mark-handles") {
            marked_handles_ = windows_.handle_count();
            marked_windows_ = windows_.window_count();
            out_ << "handles: " << marked_handles_ << ", windows: " << marked_windows_ << "\n";
            return true;
        }
        if (c == "expect-handles") {
            const int h = windows_.handle_count(), w = windows_.window_count();
            out_ << "handles: " << h << ", windows: " << w << "\n";
            if (h > marked_handles_) fail(std::to_string(h) + " handles, " + std::to_string(marked_handles_) + " before");
            if (w > marked_windows_) fail(std::to_string(w) + " windows, " + std::to_string(marked_windows_) + " before");
            return true;
        }
        if (c == "mark-threads") {
            marked_threads_ = windows_.thread_count();
            out_ << "threads: " << marked_threads_ << "\n";
            return true;
        }
        if (c == "expect-threads") {
            const int n = windows_.thread_count();
            out_ << "threads: " << n << "\n";
            if (n > marked_threads_) fail(std::to_string(n) + " threads, " + std::to_string(marked_threads_) + " before");
            return true;
        }
        if (c == "expect-dialogs" && ints(a, 1, v)) {
            const int n = windows_.dialog_count();
            out_ << "dialogs: " << n << "\n";
            if (n != v[0]) fail(std::to_string(n) + " dialogs, not " + a[0]);
            return true;
        }
        if (c == "save-picture" && a.size() == 1) {
            int w = 0, h = 0;
            std::vector<uint32_t> rgb;
            if (!windows_.picture(parent_, w, h, rgb) || !write_picture_png(a[0], w, h, rgb))
                fail("no picture written to " + a[0]);
            else
                out_ << "picture: " << w << " x " << h << " written to " << a[0] << "\n";
            return true;
        }
        if ((c == "parameter" && a.size() == 1) || (c == "expect-parameter" && a.size() == 3)) {
            const int32_t i = parameter_index(a[0]);
            if (i < 0) {
                fail("no parameter named " + a[0]);
                return true;
            }
            const float x = host_.get_parameter(i);
            out_ << "parameter " << a[0] << ": " << x << "\n";
            if (c == "parameter") return true;
            const float lo = std::strtof(a[1].c_str(), nullptr), hi = std::strtof(a[2].c_str(), nullptr);
            if (!(x >= lo && x <= hi)) fail("parameter " + a[0] + " reads " + std::to_string(x) + ", not " + a[1] + ".." + a[2]);
            return true;
        }
        if (c == "expect-parameters" && ints(a, 1, v)) {
            const int32_t n = host_.effect() ? host_.effect()->numParams : 0;
            out_ << "parameters: " << n << "\n";
            if (n != v[0]) fail(std::to_string(n) + " parameters, not " + a[0]);
            return true;
        }
        if (c == "program" && ints(a, 1, v)) {
            host_.set_program(v[0]);
            windows_.pump_messages();
            out_ << "program: " << v[0] << "\n";
            return true;
        }
        if (c == "expect-program" && ints(a, 1, v)) {
            const int32_t n = host_.get_program();
            out_ << "program: " << n << "\n";
            if (n != v[0]) fail("program " + std::to_string(n) + ", not " + a[0]);
            return true;
        }
        if (c == "expect-display-update") {
            const int n = host_.calls(audioMasterUpdateDisplay);
            out_ << "display updates: " << n - display_updates_ << "\n";
            if (n == display_updates_) fail("no display update");
            display_updates_ = n;
            return true;
        }
        if (c == "render" && ints(a, 2, v) && v[0] > 0 && v[1] >= 0 && v[1] < 128) {
            render(v[0], v[1]);
            return true;
        }
        if (c == "expect-peak" && a.size() == 2) {
            const float lo = std::strtof(a[0].c_str(), nullptr), hi = std::strtof(a[1].c_str(), nullptr);
            if (!(peak_ >= lo && peak_ <= hi))
                fail("peak " + std::to_string(peak_) + ", not " + a[0] + ".." + a[1]);
            return true;
        }
        if (c == "file-dialog" && a.size() == 1) {
            if (!windows_.answer_file_dialog(a[0])) fail("file dialogs can't be answered here");
            return true;
        }
        if (c == "expect-same-file" && a.size() == 2) {
            std::vector<char> x, y;
            const bool read = file_bytes(a[0], x) && file_bytes(a[1], y);
            out_ << "files " << a[0] << ", " << a[1] << ": " << x.size() << " and " << y.size() << " bytes\n";
            if (!read) fail("can't read " + a[0] + " or " + a[1]);
            else if (x.empty() || x != y) fail(a[0] + " and " + a[1] + " differ");
            return true;
        }
        if (c == "close") {
            host_.edit_close();
            windows_.pump_messages();
            out_ << "editor: closed\n";
            return true;
        }
        if (c == "open") {
            host_.edit_open(parent_);
            windows_.pump_messages();
            out_ << "editor: opened\n";
            return true;
        }
        return false;
    }

    TestHost& host_;
    HostWindows& windows_;
    void* parent_;
    std::ostream& out_;
    HostWindows::Menu menu_;
    int marked_handles_ = -1;
    int marked_windows_ = -1;
    int marked_threads_ = 0;
    int display_updates_ = 0;
    float peak_ = 0.0f;
    int failures_ = 0;
};

}  // namespace

int run_editor_script(TestHost& host, HostWindows& windows, void* parent, const std::vector<std::string>& lines,
                      std::ostream& out) {
    Runner r(host, windows, parent, out);
    for (const std::string& l : lines) r.line(l);
    return r.failures();
}

bool read_editor_script(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return true;
}
