#pragma once

#include <QString>
#include <QtGlobal>
#include <map>

class Station;

// A small key-and-value store in the shape of the system's registry helpers, kept in
// "registry.ini" of the program folder. Keys are paths under a root key ("HKEY_USERS",
// ...); a key exists once it was created; values are texts or numbers.

namespace hkey {
inline constexpr qint32 CLASSES_ROOT = qint32(0x80000000u), CURRENT_USER = qint32(0x80000001u),
                        LOCAL_MACHINE = qint32(0x80000002u), USERS = qint32(0x80000003u);
}
// Value types as the helpers report them.
namespace regtype {
inline constexpr qint32 None = 0, Text = 1, Number = 4;
}

class RegistryStore {
 public:
  explicit RegistryStore(Station& st);

  // The handle of an existing key; 0 (after the error boxes) when it cannot be opened.
  qint32 RegistryOpenKey(qint32 parent, const QString& keyPath);
  // The handle of the key, made when it does not exist yet; 0 when the path is bad.
  qint32 RegistryCreateKey(qint32 parent, const QString& keyPath);
  void RegistryCloseKey(qint32 key);

  // The value as text followed by its terminating zero character (as the original
  // buffer held it), or "NONE " when the value cannot be read. `type` gets its type.
  QString RegistryQueryValue(qint32 key, const QString& valueName, qint32& type);
  // Writes a text value (the helpers write only texts).
  bool setValue(qint32 key, const QString& valueName, const QString& value);

  // Opens or creates the key and writes the value into it; a key that can be neither
  // opened nor created shows "Error Updating Registry".
  void UpdateRegistry2(qint32 root, const QString& keyPath, const QString& value,
                       const QString& valueName);

  // The folder of the word processor from the document-type entry, or "NONE".
  QString GET_WORD_LOCATION();

 private:
  // The stored path of a key under a parent; empty for a bad parent or path.
  QString childPath(qint32 parent, const QString& keyPath, qint32* error) const;
  bool exists(const QString& path) const;
  qint32 handleFor(const QString& path);

  Station& st_;
  QString file_;
  std::map<qint32, QString> open_;
  qint32 next_ = 1;
};

// The logged-on user's name, or "USER NOT FOUND".
QString USER_NAME();
