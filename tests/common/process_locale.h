#pragma once

#include <clocale>
#include <string>

// Switches the C library's locale of the whole process, as the application object does from
// the environment on a plant PC set to another language, and puts the one before back when
// it goes. The locales used are made by scripts/setup; `ok()` is false where one is missing.
class ProcessLocale {
 public:
  explicit ProcessLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;

  bool ok() const { return ok_; }

 private:
  std::string before_;
  bool ok_ = false;
};

// The locales with a decimal comma that a plant PC may run: German in UTF-8, French in Latin-1.
inline constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "fr_FR.ISO-8859-1"};
