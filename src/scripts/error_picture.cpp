/*
 * Shows the modal dialog for a failed script step and hands the operator's answer back through
 * MSG_ANSWER in the station's services. Show_Error_Picture builds a new dialog for each call, and
 * the constructor ends by loading it, so the error text and picture name must be in the services
 * before the call. The files named there are resolved by Error_Folder_File before they are opened.
 * Install_Error_Picture hooks the function into the services as their callback.
 */
#include "scripts/error_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <optional>

#include "machine/machine_io.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/station.h"

// A bare name is joined to the ERROR folder. Anything else is compared by canonical path, which
// resolves links and ".." and is empty for a missing file, so such a path yields nothing.
std::optional<QString> Error_Folder_File(Station& st, const QString& nameOrPath) {
  if (nameOrPath.isEmpty()) return std::nullopt;
  if (StationFolder::isPlainFileName(nameOrPath)) return st.files.childPath("ERROR", nameOrPath);
  const QString folder = QFileInfo(st.files.path("ERROR")).canonicalFilePath();
  const QString file = QFileInfo(nameOrPath).canonicalFilePath();
  if (folder.isEmpty() || file.isEmpty()) return std::nullopt;
  // Compares the parent folder exactly: ERROR/a.txt passes, ERROR/sub/a.txt and ERROR2/a.txt do
  // not.
  if (QFileInfo(file).absolutePath() != folder) return std::nullopt;
  return file;
}

frmErrorPict::frmErrorPict(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName("frmErrorPict");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setProperty("Tag", QStringLiteral("DIAGNOSTIC PICTURE SCREEN"));
  setModal(true);
  resize(900, 600);

  lblMAIN = new QLabel(this);
  lblMAIN->setObjectName("lblMAIN");
  lblMAIN->setAlignment(Qt::AlignCenter);
  QFont big = lblMAIN->font();
  big.setPointSize(28);
  big.setBold(true);
  lblMAIN->setFont(big);
  lblMAIN->setStyleSheet("color: rgb(255,0,0);");

  Text1 = new QTextEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  QFont textFont = Text1->font();
  textFont.setPointSize(14);
  Text1->setFont(textFont);

  sspnlPICT = new QLabel(this);
  sspnlPICT->setObjectName("sspnlPICT");
  sspnlPICT->setAlignment(Qt::AlignCenter);
  sspnlPICT->setMinimumSize(360, 300);
  sspnlPICT->setFrameShape(QFrame::Panel);
  sspnlPICT->hide();

  sscmdABORT = new QPushButton("ABORT", this);
  sscmdABORT->setObjectName("sscmdABORT");
  sscmdRETRY = new QPushButton("RETRY", this);
  sscmdRETRY->setObjectName("sscmdRETRY");
  for (QPushButton* b : {sscmdABORT, sscmdRETRY}) {
    b->setMinimumSize(180, 70);
    b->setFont(big);
  }

  auto* middle = new QHBoxLayout;
  middle->addWidget(sspnlPICT, 1);
  middle->addWidget(Text1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(sscmdABORT);
  buttons->addSpacing(60);
  buttons->addWidget(sscmdRETRY);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblMAIN);
  layout->addLayout(middle, 1);
  layout->addLayout(buttons);

  connect(sscmdABORT, &QPushButton::clicked, this, [this] {
    st_.services.MSG_ANSWER = 3;
    accept();
  });
  connect(sscmdRETRY, &QPushButton::clicked, this, [this] {
    st_.services.MSG_ANSWER = 4;
    accept();
  });
  // Runs last because it fills the widgets made above and uses the dialog's size.
  Form_Load();
}

void frmErrorPict::Form_Load() {
  // Centres the 900 by 600 dialog: on a 1920 by 1080 screen at the origin, (959, 539) minus (449,
  // 299) puts its corner at (510, 240).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  const ServicesState& s = st_.services;
  lblMAIN->setText(QStringLiteral("SYSTEM ERROR"));
  // A text holding the program folder's path is taken as the path of a text file to show, not as
  // the message itself.
  const bool codeFile = s.SCRIPT_ERROR_TEXT.contains(st_.files.root());
  if (!codeFile && !CHECK_FAULT(st_)) {
    Text1->setPlainText(s.SCRIPT_ERROR_TEXT);
    return;
  }
  // A code's picture; the folder's ERROR.jpg when the code has none.
  QImage picture;
  // An empty name, a refused path and an unreadable image each lead on to the next candidate;
  // pictureFile_ stays empty when both fail.
  for (const QString& candidate : {s.ERROR_PICTURE, QStringLiteral("ERROR.jpg")}) {
    const auto file = Error_Folder_File(st_, candidate);
    if (!file) continue;
    QImageReader reader(*file);
    reader.setAutoTransform(true);
    picture = reader.read();
    if (!picture.isNull()) {
      pictureFile_ = *file;
      break;
    }
  }
  // Scaled to fit 360 by 300 with its proportions kept: 1200 by 600 becomes 360 by 180.
  if (!picture.isNull())
    sspnlPICT->setPixmap(QPixmap::fromImage(
        picture.scaled(sspnlPICT->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  sspnlPICT->show();

  if (codeFile) {
    auto file = Error_Folder_File(st_, s.SCRIPT_ERROR_TEXT);
    if (!file || !QFileInfo(*file).isFile()) file = Error_Folder_File(st_, "ERROR.txt");
    if (file) {
      if (const auto text = readTextFile(*file)) {
        QString lines = *text;
        lines.replace("\r\n", "\n");
        Text1->setPlainText(lines.trimmed());
      }
    }
  } else {
    Text1->setPlainText(s.SCRIPT_ERROR_TEXT);
  }
}

void frmErrorPict::Toggle_Picture() {
  sspnlPICT->setVisible(!sspnlPICT->isVisible());
}

qint16 Show_Error_Picture(Station& st) {
  // In demonstration mode no dialog is made, and the answer already stored is returned.
  if (st.shell.DEMO != 0) return st.services.MSG_ANSWER;
  frmErrorPict dialog(st);
  dialog.exec();
  return st.services.MSG_ANSWER;
}

void Install_Error_Picture(Station& st) {
  // A handler that is already set stays in place.
  if (!st.services.showErrorPicture) st.services.showErrorPicture = Show_Error_Picture;
}
