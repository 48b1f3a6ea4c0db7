#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace larkspan::test {

// Puts a locale whose decimal mark is a comma in force, in C and in C++, for the life of
// the object; ok() tells whether the system had one.
class CommaDecimalLocale {
  public:
    CommaDecimalLocale() : saved_c_(std::setlocale(LC_ALL, nullptr)), saved_cpp_() {
        for (const char* name :
             {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                ok_ = *std::localeconv()->decimal_point == ',';
                try {
                    std::locale::global(std::locale(name));
                } catch (const std::exception&) {
                    // The C locale alone still covers printf-style formatting.
                }
                break;
            }
        }
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_ALL, saved_c_.c_str());
        std::locale::global(saved_cpp_);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool ok() const { return ok_; }

  private:
    std::string saved_c_;
    std::locale saved_cpp_;
    bool ok_ = false;
};

}  // namespace larkspan::test
