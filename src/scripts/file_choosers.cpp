/*
 * Lets the operator browse drives and folders for a cue plan file, with one shared chooser and two
 * dialogs built on it. Control runs from a chosen drive or folder to Set_Folder, which stores the
 * folder and refreshes the folder list, then the file list, path label and drive box. The shared
 * constructor leaves the lists empty, so each derived dialog sets its own starting folder. The
 * save dialog also keeps its folder and file name in the workbench state between uses.
 */
#include "scripts/file_choosers.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "services/station.h"

namespace {

const QString kUp = QStringLiteral("..");

// The drive (file-system root) that holds a folder.
QString DriveOf(const QString& path) {
  // Matches by prefix, so D:/JOBS belongs to D:/. A path under none of the listed drives gets the
  // system's root path.
  for (const QFileInfo& drive : QDir::drives())
    if (QDir::cleanPath(path).startsWith(drive.absoluteFilePath())) return drive.absoluteFilePath();
  return QDir::rootPath();
}

}  // namespace

CuePlanChooser::CuePlanChooser(Station& st, const char* name, const QString& caption,
                               QWidget* parent)
    : QDialog(parent), st_(st) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAutoFillBackground(true);
  setPalette(QPalette(QColor(192, 192, 192)));

  auto label = [this](const char* objectName, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(objectName));
    return l;
  };
  label_FILENAME = label("label_FILENAME", QStringLiteral("Filename:"));
  label_FOLDERS = label("label_FOLDERS", QStringLiteral("Folders:"));
  label_PATH = label("label_PATH", QStringLiteral("Path:"));
  Label4 = label("Label4", QStringLiteral("Drives:"));
  text_FILENAME = new QLineEdit(this);
  text_FILENAME->setObjectName(QStringLiteral("text_FILENAME"));
  list_FILE = new QListWidget(this);
  list_FILE->setObjectName(QStringLiteral("list_FILE"));
  list_DIR = new QListWidget(this);
  list_DIR->setObjectName(QStringLiteral("list_DIR"));
  list_DRIVE = new QComboBox(this);
  list_DRIVE->setObjectName(QStringLiteral("list_DRIVE"));
  // Filled before the signals are connected, because the first entry added becomes current and
  // would otherwise run list_DRIVE_Change while no folder is set.
  for (const QFileInfo& drive : QDir::drives()) list_DRIVE->addItem(drive.absoluteFilePath());
  cmd_OK = new QPushButton(QStringLiteral("OK"), this);
  cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
  cmd_CANCEL = new QPushButton(QStringLiteral("Cancel"), this);
  cmd_CANCEL->setObjectName(QStringLiteral("cmd_CANCEL"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(label_FILENAME, 0, 0);
  grid->addWidget(label_FOLDERS, 0, 1);
  grid->addWidget(text_FILENAME, 1, 0);
  grid->addWidget(label_PATH, 1, 1);
  grid->addWidget(list_FILE, 2, 0, 3, 1);
  grid->addWidget(list_DIR, 2, 1);
  grid->addWidget(Label4, 3, 1);
  grid->addWidget(list_DRIVE, 4, 1);
  grid->addWidget(cmd_OK, 0, 2);
  grid->addWidget(cmd_CANCEL, 1, 2);

  connect(list_DRIVE, &QComboBox::currentTextChanged, this, [this] { list_DRIVE_Change(); });
  // The new path is complete before Set_Folder clears the list, which deletes the clicked item.
  // For ".." in D:/JOBS/A the path is D:/JOBS/A/.., which Set_Folder cleans to D:/JOBS.
  connect(list_DIR, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    Set_Folder(item->text() == kUp ? QDir(folder_).absoluteFilePath(kUp)
                                   : QDir(folder_).filePath(item->text()));
  });
  connect(list_FILE, &QListWidget::itemClicked, this, [this] { list_FILE_Click(); });
  connect(cmd_CANCEL, &QPushButton::clicked, this, [this] { cmd_CANCEL_Click(); });
  // OK has no action.
}

// Keeps folder_ absolute and free of ".." parts, which the root test and DriveOf rely on. A root
// gets no ".." entry, as there is nothing above it.
void CuePlanChooser::Set_Folder(const QString& path) {
  folder_ = QDir::cleanPath(QDir(path).absolutePath());
  list_DIR->clear();
  if (!QDir(folder_).isRoot()) list_DIR->addItem(kUp);
  list_DIR->addItems(QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
  list_DIR_Change();
}

void CuePlanChooser::list_DRIVE_Change() {
  // Moves to the drive's root only when the folder lies on another drive, so the current folder is
  // not lost when its own drive is reported.
  if (list_DRIVE->currentText() != DriveOf(folder_)) Set_Folder(list_DRIVE->currentText());
}

void CuePlanChooser::list_DIR_Change() {
  list_FILE->clear();
  list_FILE->addItems(QDir(folder_).entryList(QDir::Files, QDir::Name));
  label_PATH->setText(folder_);
  // Blocks the drive box's signals while it follows the folder, so that this update does not call
  // back into list_DRIVE_Change.
  const QSignalBlocker quiet(list_DRIVE);
  list_DRIVE->setCurrentText(DriveOf(folder_));
}

void CuePlanChooser::list_FILE_Click() {
  // The current item can be null, for instance after the list was cleared; the typed name then
  // stays.
  if (const QListWidgetItem* item = list_FILE->currentItem()) text_FILENAME->setText(item->text());
}

void CuePlanChooser::cmd_CANCEL_Click() {
  reject();
}

form_CP_LOAD::form_CP_LOAD(Station& st, QWidget* parent)
    : CuePlanChooser(st, "form_CP_LOAD", QStringLiteral("Load CuePlan"), parent) {
  Set_Folder(st.files.root());
}

form_CP_SAVE::form_CP_SAVE(Station& st, QWidget* parent)
    : CuePlanChooser(st, "form_CP_SAVE", QStringLiteral("Save CuePlan"), parent) {
  Label1 = new QLabel(QStringLiteral("Label1"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Added through the general QLayout interface, which gives no row or column, so the grid picks
  // the cell itself.
  layout()->addWidget(Label1);
  const WorkbenchState& wb = st.scripts.workbench;
  // The first use starts in CUEPLAN; later ones reopen the folder stored by done.
  Set_Folder(wb.SAVE_FOLDER.isEmpty() ? st.files.path(QStringLiteral("CUEPLAN")) : wb.SAVE_FOLDER);
  text_FILENAME->setText(wb.SAVE_FILE);
}

// QDialog's accept and reject both end here, so the folder and name are remembered after Cancel
// and the close box too. They are stored before the base class closes the dialog.
void form_CP_SAVE::done(int result) {
  st_.scripts.workbench.SAVE_FOLDER = folder();
  st_.scripts.workbench.SAVE_FILE = text_FILENAME->text();
  CuePlanChooser::done(result);
}
