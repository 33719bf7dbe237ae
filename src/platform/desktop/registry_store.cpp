/*
 * Imitates registry calls on top of an INI file. A parent, either a root constant or an open
 * handle, plus a backslash path becomes a slash path, which is the group in the file; handles are
 * just numbers that lead to such paths in open_. Keys must be opened or created before values are
 * read or written through their handle, and closed afterwards. Each access to the file uses a
 * short-lived QSettings object, so only the handle table and the next number stay in memory.
 */
#include "platform/desktop/registry_store.h"

#include <pwd.h>
#include <unistd.h>

#include <QSettings>

#include "services/registry_helpers.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// Marks a key that exists, so empty keys are kept too.
const QString kKeyMark = QStringLiteral("@key");
// The stored name of the unnamed (default) value of a key.
const QString kDefaultValue = QStringLiteral("@default");

QString rootName(qint32 root) {
  switch (root) {
    case hkey::CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case hkey::CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case hkey::LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case hkey::USERS:
      return "HKEY_USERS";
    default:
      return {};
  }
}

// The unnamed value of HKEY_USERS/A is stored as HKEY_USERS/A/@default.
QString valueKey(const QString& keyPath, const QString& valueName) {
  return keyPath + "/" + (valueName.isEmpty() ? kDefaultValue : valueName);
}

}  // namespace

RegistryStore::RegistryStore(Station& st) : st_(st), file_(st.files.path("registry.ini")) {}

QString RegistryStore::childPath(qint32 parent, const QString& keyPath, qint32* error) const {
  // Root constants are negative as qint32 and handles count up from 1, so one parameter can carry
  // either without confusion.
  QString base = rootName(parent);
  if (base.isEmpty()) {
    const auto found = open_.find(parent);
    if (found == open_.end()) {
      *error = registry_error::InvalidParameter;
      return {};
    }
    base = found->second;
  }
  QString path = base;
  for (const QString& part : QString(keyPath).split('\\', Qt::SkipEmptyParts)) {
    // A slash would add a level to the stored path, and a leading "@" could make a key collide
    // with the marks stored beside its values.
    if (part.contains('/') || part.startsWith('@')) {
      *error = registry_error::BadKey;
      return {};
    }
    path += "/" + part;
  }
  *error = registry_error::Success;
  return path;
}

bool RegistryStore::exists(const QString& path) const {
  // Root keys carry no mark in the file, so they are recognised by the missing slash.
  if (!path.contains('/')) return true;  // a root key
  QSettings store(file_, QSettings::IniFormat);
  return store.contains(path + "/" + kKeyMark);
}

// Opening one key twice gives two handles, each to be closed by itself. Numbers are not reused,
// and 0 is left free to mean failure.
qint32 RegistryStore::handleFor(const QString& path) {
  const qint32 handle = next_++;
  open_[handle] = path;
  return handle;
}

qint32 RegistryStore::RegistryOpenKey(qint32 parent, const QString& keyPath) {
  qint32 error = 0;
  const QString path = childPath(parent, keyPath, &error);
  if (error == 0 && !exists(path)) error = registry_error::NotFound;
  gAPIDisplayError(st_.dialogs(), error, 0, {});
  return error == 0 ? handleFor(path) : 0;
}

qint32 RegistryStore::RegistryCreateKey(qint32 parent, const QString& keyPath) {
  qint32 error = 0;
  const QString path = childPath(parent, keyPath, &error);
  if (error == 0) {
    QSettings store(file_, QSettings::IniFormat);
    // Every key on the way exists afterwards.
    QString walk = path.section('/', 0, 0);
    // For HKEY_USERS/A/B this marks HKEY_USERS/A and then HKEY_USERS/A/B. Marking a key again is
    // harmless, so creating an existing key keeps its values.
    for (const QString& part : path.split('/').mid(1)) {
      walk += "/" + part;
      store.setValue(walk + "/" + kKeyMark, true);
    }
    // Settings are written late by default; sync forces the write now, so that status can report a
    // failure.
    store.sync();
    if (store.status() != QSettings::NoError) error = registry_error::CantWrite;
  }
  gAPIDisplayError(st_.dialogs(), error, 0, {});
  return error == 0 ? handleFor(path) : 0;
}

void RegistryStore::RegistryCloseKey(qint32 key) {
  const qint32 error =
      open_.erase(key) ? registry_error::Success : registry_error::InvalidParameter;
  gAPIDisplayError(st_.dialogs(), error, 0, {});
}

QString RegistryStore::RegistryQueryValue(qint32 key, const QString& valueName, qint32& type) {
  type = regtype::None;
  const auto found = open_.find(key);
  if (found == open_.end()) return "NONE ";
  QSettings store(file_, QSettings::IniFormat);
  const QVariant value = store.value(valueKey(found->second, valueName));
  if (!value.isValid()) return "NONE ";
  type = regtype::Text;
  // Both kinds of answer end in one extra character, a zero here and a blank in "NONE ", so a
  // caller can cut one character without asking which it got.
  return value.toString() + QChar(0);
}

bool RegistryStore::setValue(qint32 key, const QString& valueName, const QString& value) {
  const auto found = open_.find(key);
  if (found == open_.end()) return false;
  QSettings store(file_, QSettings::IniFormat);
  store.setValue(valueKey(found->second, valueName), value);
  store.sync();
  return store.status() == QSettings::NoError;
}

void RegistryStore::UpdateRegistry2(qint32 root, const QString& keyPath, const QString& value,
                                    const QString& valueName) {
  qint32 key = 0;
  qint32 error = 0;
  const QString path = childPath(root, keyPath, &error);
  // A key that is there is opened; a new one is made without an error box.
  if (error == 0 && exists(path))
    key = RegistryOpenKey(root, keyPath);
  else
    key = RegistryCreateKey(root, keyPath);
  // A bad path also ends up here, because creating the key fails on it as well.
  if (key == 0) {
    MsgBox(st_.dialogs(), "Error Updating Registry", msgbox::Critical, "UpdateRegistry2 Module");
    return;
  }
  if (!setValue(key, valueName, value))
    gAPIDisplayError(st_.dialogs(), registry_error::CantWrite, 0, keyPath);
  // Reached after a failed write too, so the handle does not stay behind in open_.
  RegistryCloseKey(key);
}

QString RegistryStore::GET_WORD_LOCATION() {
  const qint32 key = RegistryOpenKey(
      hkey::USERS, ".Default\\Software\\Microsoft\\WINDOWS\\CurrentVersion\\Extensions");
  qint32 type = 0;
  // After a failed open the key is 0, which is never in open_, so the query gives "NONE " and the
  // function goes on without a special case.
  QString location = RegistryQueryValue(key, "doc", type);
  location.chop(1);  // the terminating zero, or the blank of "NONE "
  if (location != "NONE") {
    qint16 field = 1;
    location = EXTRACT(location, field, "\\Winword.exe");
  }
  if (key) RegistryCloseKey(key);
  return location;
}

QString USER_NAME() {
  // Looks up the effective user, not the one who started the session. The record belongs to the C
  // library and can be overwritten by a later lookup, so the name is copied at once.
  const passwd* user = ::getpwuid(::geteuid());
  if (!user || !user->pw_name) return "USER NOT FOUND";
  const QString name = QString::fromLocal8Bit(user->pw_name).trimmed();
  return name.isEmpty() ? "USER NOT FOUND" : name;
}
