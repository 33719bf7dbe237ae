#pragma once

#include <QString>
#include <optional>

// The program folder of one station and the lookups of the system's file names in it.
//
// The system's texts spell one file several ways (DEBUG.txt / debug.txt, OPTIONS.MDB /
// options.mdb) and use backslashes; the original platform's file system ignored letter
// case. Every lookup here does the same: an existing file is found whatever its case,
// and a new file gets the spelling the caller gave.
class StationFolder {
 public:
  explicit StationFolder(QString root = {});

  const QString& root() const { return root_; }

  // The path of a file or folder named relative to the program folder ("ini\vro2.ini",
  // "CUEPLAN/home.scr"). Each component is matched case-insensitively against what
  // exists; components that do not exist keep the given spelling.
  QString path(const QString& relative) const;
  bool exists(const QString& relative) const;

  // A parameter file is used from the ini folder when it exists there, else from the
  // program folder itself.
  QString iniPath(const QString& fileName) const;

  // The path of a file name taken from outside input (an order file, a bar code, a
  // material record) inside a given folder; nothing when the name could leave the
  // folder (separators, "..", empty, control characters).
  std::optional<QString> childPath(const QString& folderRelative, const QString& fileName) const;

  // Resolves one name inside an absolute directory, case-insensitively.
  static QString resolveIn(const QString& directory, const QString& name);

  // True for a plain file name: no separators, no "." or "..", no drive letter.
  static bool isPlainFileName(const QString& name);

 private:
  QString root_;
};
