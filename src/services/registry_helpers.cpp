/*
 * Turns a registry error code into a message box for the operator. Known codes choose a text in
 * the switch and share the single box at the end, while success and codes without a case return
 * early.
 */
#include "services/registry_helpers.h"

#include "services/dialogs.h"

void gAPIDisplayError(DialogSeam& dialogs, qint32 code, qint32, const QString& text) {
  const QString title = "Registry Error!";
  const QString adminNote = "If you are running Windows NT YOU MUST BE LOGGED IN AS ADMINISTRATOR";
  QString message;
  switch (code) {
    case registry_error::Success:
      return;
    case registry_error::AccessDenied:
      // The administrator hint goes on a second line, here and for a failed write.
      message = "Access to Registry Denied!" + QString(QChar(13)) + adminNote;
      break;
    case registry_error::OutOfMemory:
      message = "Out of memory";
      break;
    case registry_error::InvalidParameter:
      message = "Invalid Parameter";
      break;
    case registry_error::Corrupt:
      message = "Corrupt Registry Database!";
      break;
    case registry_error::BadKey:
      message = "Key name is bad! - " + text;
      break;
    case registry_error::CantOpen:
      message = "Cannot Open Key! - " + text;
      break;
    case registry_error::CantRead:
      message = "Cannot Read Key! - " + text;
      break;
    case registry_error::CantWrite:
      message = "Cannot Write to Registry!" + QString(QChar(13)) + adminNote;
      break;
    default:
      // Codes without a case land here, NotFound (2) among them. Both boxes are shown in turn, and
      // the return skips the shared box, whose message would be empty.
      MsgBox(dialogs, "Undefined key error code: " + QString::number(code), msgbox::Critical,
             title);
      MsgBox(dialogs, "Attempting registry error recovery", msgbox::OkOnly, "Registry Recovery");
      return;
  }
  MsgBox(dialogs, message, msgbox::Critical, title);
}
