#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

class Station;

// One fuzz target per parser of the system. In the libFuzzer build (clang, sanitizers) each
// target file becomes its own program and FUZZ_TARGET defines its entry; in the ordinary
// build every target goes into one replay program that CI runs over the kept inputs.

using FuzzFunction = void (*)(const uint8_t* data, size_t size);
bool registerFuzzTarget(const char* name, FuzzFunction function);

#ifdef CUTLINE_LIBFUZZER
#define FUZZ_TARGET(name)                                                   \
  static void fuzz_##name(const uint8_t* data, size_t size);                \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    fuzz_##name(data, size);                                                \
    return 0;                                                               \
  }                                                                         \
  static void fuzz_##name(const uint8_t* data, size_t size)
#else
#define FUZZ_TARGET(name)                                                                        \
  static void fuzz_##name(const uint8_t* data, size_t size);                                     \
  [[maybe_unused]] static const bool registered_##name = registerFuzzTarget(#name, fuzz_##name); \
  static void fuzz_##name(const uint8_t* data, size_t size)
#endif

// An input: an optional block of option bytes ("FZ:" and 16 bytes) that the target turns
// into settings, then the file itself. Inputs without the block (the test fixtures) use
// the defaults, every option 0.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size);
  uint8_t option(int index) const { return index >= 0 && index < 16 ? options_[index] : 0; }
  const QByteArray& file() const { return file_; }
  // The file split in two at the first "\n@@\n" (a companion file); the second part is
  // empty when there is no such line.
  QByteArray first() const;
  QByteArray second() const;
  QStringList lines() const;  // the file as Windows-1252 text lines

 private:
  uint8_t options_[16] = {};
  QByteArray file_;
};

// The one station of a fuzzing process: a temporary program folder, a clock that never
// waits and dialogs that are answered at once.
Station& fuzzStation();
// Writes a file of the station's program folder; its path.
QString writeStationFile(const QString& name, const QByteArray& bytes);
