#include "tests/support/comma_locale.h"

#include <clocale>

CommaLocale::CommaLocale(const std::string& language) {
    const char* now = std::setlocale(LC_ALL, nullptr);
    before_ = now ? now : "C";
    const bool french = language == "French";
    // The names of the C runtime on Linux, then on Windows.
    const char* names[] = {french ? "fr_FR.UTF-8" : "de_DE.UTF-8", french ? "fr_FR.utf8" : "de_DE.utf8",
                           french ? "French" : "German", french ? "fr-FR" : "de-DE"};
    for (const char* n : names) {
        if (std::setlocale(LC_ALL, n)) {
            name_ = n;
            break;
        }
    }
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }

std::string CommaLocale::decimal_point() {
    const std::lconv* c = std::localeconv();
    return c && c->decimal_point ? c->decimal_point : std::string();
}
