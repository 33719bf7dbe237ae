/*
 * Lets the operator pick a drive, a folder and order files, and hands the choice to MERGE_FILES.
 * MergeCutlist_Click is the way in: it runs the order-database steps where they apply, shows the
 * cut-list screen disabled and opens the import window over it. In that window a change of folder
 * goes through setFolder, which refills both lists, and both select buttons end in Select_Click,
 * which merges and binds the new list to the cut-list screen. The flag merged_ must be set before
 * close, because closeEvent otherwise takes the closing for a cancel and goes to the production
 * screen.
 */
#include "cutlists/frm_filelist.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "cutlists/frm_cutlist.h"
#include "cutlists/merge_files.h"
#include "cutlists/order_format.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/keypad.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "shell/parameter_files.h"
#include "shell/schema.h"

namespace {

// A station whose import takes a process file into the pattern store: the pattern screen opens
// the import, and the cut-list screen plays no part in it.
bool processFileStation(Station& st) {
  return st.files.exists(QStringLiteral("BELTROVA.TXT"));
}

QPushButton* bigButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(48);
  return b;
}

}  // namespace

// Builds the widgets, connects them, then chooses the opening folder. The window has no other
// owner when the parent is null: WA_DeleteOnClose frees it, so a pointer to it must not be kept
// past close.
Frm_FILELIST::Frm_FILELIST(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("Frm_FILELIST"));
  setWindowTitle(QStringLiteral("Select Merge Files"));
  setAttribute(Qt::WA_DeleteOnClose);
  QFont f(QStringLiteral("Arial"), 12);
  f.setBold(true);
  setFont(f);
  const auto& m = st.shell.machineRecord;
  auto& p = st.shell.params;

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Drive:"), this), 0, 0);
  Drive1_ = new QComboBox(this);
  Drive1_->setObjectName(QStringLiteral("Drive1"));
  // The item text is just the drive label; the item data holds the real folder that setFolder and
  // pathWithoutDrive work with. The entries go in before the index signal is connected, so filling
  // the box does not open a folder.
  Drive1_->addItem(QStringLiteral("c:"), st.files.root());
  for (const QChar letter : {QChar(u'A'), QChar(u'G'), QChar(u'M')})
    if (const auto folder = st.settings.driveFolder(letter))
      Drive1_->addItem(QString(letter.toLower()) + u':', *folder);
  layout->addWidget(Drive1_, 1, 0);
  dirCaption_ = new QLabel(QStringLiteral("Directory:"), this);
  layout->addWidget(dirCaption_, 2, 0);
  Dir1_ = new QListWidget(this);
  Dir1_->setObjectName(QStringLiteral("Dir1"));
  layout->addWidget(Dir1_, 3, 0);
  layout->addWidget(new QLabel(QStringLiteral("Filename:"), this), 0, 1);
  Text1_ = new QLineEdit(this);
  Text1_->setObjectName(QStringLiteral("Text1"));
  layout->addWidget(Text1_, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("File List:"), this), 2, 1);
  File1_ = new QListWidget(this);
  File1_->setObjectName(QStringLiteral("File1"));
  File1_->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(File1_, 3, 1);

  auto* arrows = new QVBoxLayout;
  auto* up = bigButton(this, QStringLiteral("cmdUp"), QStringLiteral("▲"));
  auto* down = bigButton(this, QStringLiteral("cmdDown"), QStringLiteral("▼"));
  arrows->addWidget(up);
  arrows->addWidget(down);
  layout->addLayout(arrows, 3, 2);

  auto* buttons = new QHBoxLayout;
  select_ = bigButton(this, QStringLiteral("cmdSelect"), QStringLiteral("Select"));
  selectAll_ = bigButton(this, QStringLiteral("cmdSelectAll"), QStringLiteral("Select All"));
  auto* cancel = bigButton(this, QStringLiteral("cmdCancel"), QStringLiteral("CANCEL"));
  buttons->addWidget(select_);
  buttons->addWidget(selectAll_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 4, 0, 1, 3);

  notchPanel_ = new QFrame(this);
  auto* notch = new QHBoxLayout(notchPanel_);
  auto addBox = [&](const QString& caption, const QString& name, const QString& text) {
    notch->addWidget(new QLabel(caption, notchPanel_));
    auto* box = new QLineEdit(text, notchPanel_);
    box->setObjectName(name);
    notch->addWidget(box);
    return box;
  };
  Text3_ = addBox(QStringLiteral("ROW"), QStringLiteral("Text3"), QStringLiteral("4"));
  Text4_ = addBox(QStringLiteral("COLS"), QStringLiteral("Text4"), QStringLiteral("6"));
  Text2_ = addBox(QStringLiteral("CUTBACK"), QStringLiteral("Text2"), QStringLiteral(".875"));
  layout->addWidget(notchPanel_, 5, 0, 1, 3);
  notchPanel_->setVisible(m.Fabricate == 1 && m.Mfg_Number != Build::Site10);
  // Merge type 7 shows the stored values instead of 4, 6 and .875. Zero counts are replaced by 10
  // rows and 3 slots in the shared parameters themselves, not just in the boxes, but they are not
  // saved to file here.
  if (p.MERGE_TYPE == 7) {
    Text2_->setText(p.CUTBACK == 0 ? QStringLiteral(".875") : PlainForm(p.CUTBACK));
    if (p.BIN_ROWS == 0) p.BIN_ROWS = 10;
    if (p.BIN_SLOTS == 0) p.BIN_SLOTS = 3;
    Text3_->setText(QString::number(p.BIN_ROWS));
    Text4_->setText(QString::number(p.BIN_SLOTS));
  }
  // A changed count of rows or columns is kept and saved at once.
  auto storeCount = [this](qint16& setting, const QString& text) {
    // The clamp keeps the count inside qint16 before the cast, which would otherwise wrap: 40000
    // becomes 32767 and -3 becomes 0.
    const qint16 value = qint16(std::clamp(RoundHalfEven(Val(text)), 0, 32767));
    // An edit that leaves the number as it was, such as 4 to 04, does not write the parameters
    // again.
    if (value == setting) return;
    setting = value;
    Update_defaults(st_);
  };
  connect(Text3_, &QLineEdit::textEdited, this,
          [this, storeCount](const QString& t) { storeCount(st_.shell.params.BIN_ROWS, t); });
  connect(Text4_, &QLineEdit::textEdited, this,
          [this, storeCount](const QString& t) { storeCount(st_.shell.params.BIN_SLOTS, t); });

  connect(Drive1_, &QComboBox::currentIndexChanged, this,
          [this](int i) { setFolder(Drive1_->itemData(i).toString()); });
  // For the ".." entry the joined path is /data/orders/.. when /data/orders is shown; absolutePath
  // in setFolder reduces it to /data.
  connect(Dir1_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { setFolder(QDir(folder_).filePath(item->text())); });
  connect(Text1_, &QLineEdit::textChanged, this, [this] { refreshFiles(); });
  // The arrows move through the folders on a batch station and through the files elsewhere. The
  // folder row is clamped, and refreshFolders always adds "..", so the upper bound is at least 0.
  auto step = [this](int by) {
    if (batchFolders()) {
      const int row = qBound(0, Dir1_->currentRow() + by, Dir1_->count() - 1);
      Dir1_->setCurrentRow(row);
      return;
    }
    // At either end of the list, or with no current row, the arrow does nothing. Just the row
    // being left is deselected, so other files already picked stay picked.
    const int at = File1_->currentRow();
    const int to = at + by;
    if (at < 0 || to < 0 || to >= File1_->count()) return;
    File1_->item(at)->setSelected(false);
    File1_->setCurrentRow(to);
    // In multi-selection mode setCurrentRow can change the selection by itself, so the new row's
    // state is set explicitly afterwards.
    File1_->item(to)->setSelected(true);
  };
  connect(up, &QPushButton::clicked, this, [step] { step(-1); });
  connect(down, &QPushButton::clicked, this, [step] { step(1); });
  connect(select_, &QPushButton::clicked, this, [this] { Select_Click(); });
  connect(selectAll_, &QPushButton::clicked, this, [this] { SelectAll_Click(); });
  connect(cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });

  // Where the list opens.
  if (m.Mfg_Number == Build::Site10 && st.shell.DEMO == 0) p.NETWORK_PATH = st.files.root();
  QString start = p.NETWORK_PATH;
  if (start.isEmpty() || start.compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0)
    start = QStringLiteral("a:\\");
  const auto mapped = st.settings.mapDrivePath(start);
  // Setting a mask here already fires refreshFiles while folder_ is still empty; the setFolder
  // call below clears that result and lists the right folder.
  Text1_->setText(p.MERGE_TYPE == 5 ? QStringLiteral("*.spl") : p.MERGE_MASK);
  // An unavailable drive or a missing folder opens the program folder instead.
  const QString candidate = mapped.value_or(QString());
  // The test for an empty candidate is needed because QDir of an empty path means the current
  // directory, which would pass the exists check.
  setFolder(!candidate.isEmpty() && QDir(candidate).exists() ? candidate : st.files.root());

  if (batchFolders()) {
    dirCaption_->setText(QStringLiteral("BATCHES"));
    selectAll_->setText(QStringLiteral("Select Batch"));
    select_->hide();
  }
  // Build code 2 merges only the files picked, in demonstration mode as well.
  if (m.Mfg_Number == Build::Site2 || processFileStation(st)) selectAll_->hide();

  // Centred on the screen, over the cut-list screen that waits for the import.
  adjustSize();
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Tells whether the operator picks whole folders instead of files. It looks at the stored mask and
// not at the Text1 box, so typing another mask does not switch the mode while the window is open.
bool Frm_FILELIST::batchFolders() const {
  return st_.shell.machineRecord.Mfg_Number == Build::Site4 ||
         st_.shell.params.MERGE_MASK.compare(QStringLiteral("*.wnd"), Qt::CaseInsensitive) == 0 ||
         st_.shell.params.MERGE_TYPE == 2;
}

// The path is made absolute first, since both refresh methods read folder_. Existence is not
// checked: a missing folder just shows ".." and no files.
void Frm_FILELIST::setFolder(const QString& path) {
  folder_ = QDir(path).absolutePath();
  refreshFolders();
  refreshFiles();
}

void Frm_FILELIST::refreshFolders() {
  Dir1_->clear();
  Dir1_->addItem(QStringLiteral(".."));
  Dir1_->addItems(QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
}

// Runs on a change of folder and on a change of the mask text, and drops the earlier picks. The
// first file is selected at once, so Select without a tap merges that one, and the arrows have a
// row to start from.
void Frm_FILELIST::refreshFiles() {
  File1_->clear();
  QDir dir(folder_);
  dir.setNameFilters(fileMaskPatterns(Text1_->text()));
  File1_->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
  if (File1_->count() > 0) {
    File1_->setCurrentRow(0);
    File1_->item(0)->setSelected(true);
  }
}

// Runs the merge for the picked files. The window is hidden first and closed last; close still
// delivers closeEvent to a hidden window.
void Frm_FILELIST::Select_Click() {
  MergeSelection sel;
  sel.folder = folder_;
  for (int i = 0; i < File1_->count(); ++i) {
    // Picks are passed as indexes into the full list of names, so both must come from the same
    // pass: with A, B and C shown and A and C picked, selected holds 0 and 2.
    sel.listed << File1_->item(i)->text();
    if (File1_->item(i)->isSelected()) sel.selected << i;
  }
  sel.cutback = Text2_->text();
  if (processFileStation(st_)) {
    merged_ = true;
    hide();
    MERGE_FILES(st_, sel);
    close();
    return;
  }
  frmCUTLIST& screen = cutlistScreen(st_);
  screen.setEnabled(true);
  hide();
  screen.setPanelCaption(QStringLiteral("MERGING DATA"));
  const MergeOutcome outcome = MERGE_FILES(st_, sel);
  screen.setPanelCaption({});
  // An empty list name leaves the cut-list screen on whatever it was showing.
  if (!outcome.listName.isEmpty()) {
    screen.bindList(outcome.listName);
    screen.SET_GRID_WIDTHS();
  }
  screen.show();
  // Must come before close, or closeEvent would hide the cut-list screen just shown and open the
  // production screen.
  merged_ = true;
  // GO is pressed after the list is bound and shown, so it works on the merged list.
  if (outcome.pressGo) screen.NGO_Click();
  close();
}

QString Frm_FILELIST::pathWithoutDrive(const QString& folder) const {
  // The folder as the drive list names it, less its drive: a batch under another folder
  // keeps that folder in its name.
  QString best;
  // Drives may lie inside one another, so the shortest relative path, from the deepest drive
  // folder, wins. With c: at /st and g: at /st/net, the folder /st/net/jobs/B12 gives net/jobs/B12
  // and jobs/B12, and the result is jobs\B12. A folder outside a drive gives a path starting with
  // ".." or an absolute one and is skipped.
  for (int i = 0; i < Drive1_->count(); ++i) {
    const QString root = Drive1_->itemData(i).toString();
    const QString inside = QDir(root).relativeFilePath(folder);
    if (inside == QStringLiteral("..") || inside.startsWith(QStringLiteral("../")) ||
        QDir::isAbsolutePath(inside))
      continue;
    if (best.isEmpty() || inside.size() < best.size()) best = inside;
  }
  // A folder under none of the drives, or one that is itself a drive's folder, is named by its
  // last part.
  if (best.isEmpty() || best == QStringLiteral(".")) return QDir(folder).dirName();
  return best.replace(u'/', u'\\');
}

void Frm_FILELIST::SelectAll_Click() {
  if (batchFolders() && Dir1_->currentItem() &&
      Dir1_->currentItem()->text() != QStringLiteral("..")) {
    // The path is taken before setFolder runs, because that clears Dir1_ and with it the current
    // item. When no folder, or "..", is current, BATCH_FOLDER is left alone and the files of the
    // folder already shown are merged.
    const QString batch = QDir(folder_).filePath(Dir1_->currentItem()->text());
    st_.cutlists.BATCH_FOLDER = pathWithoutDrive(batch);
    setFolder(batch);
  }
  for (int i = 0; i < File1_->count(); ++i) File1_->item(i)->setSelected(true);
  Select_Click();
}

void Frm_FILELIST::Cancel_Click() {
  close();
}

void Frm_FILELIST::closeEvent(QCloseEvent* event) {
  // Left without a merge (CANCEL, or the window's close box): the cut-list screen shown,
  // disabled, under the import goes away usable again.
  if (!merged_) {
    // Set before the screens change, so that a further close event does not repeat these steps.
    merged_ = true;
    if (!processFileStation(st_)) {
      frmCUTLIST& screen = cutlistScreen(st_);
      screen.hide();
      screen.setEnabled(true);
      Open_Screen(st_, screen::kProduction);
    }
  }
  QWidget::closeEvent(event);
}

void MergeCutlist_Click(Station& st) {
  const auto& m = st.shell.machineRecord;
  // Machine type 2, or types 0, 1, 3 and 4 with AUTO_MERGE set, get past the first test here; the
  // others go to the list manager and return. Type 2 returns as well, so the batch step below is
  // reached by the four regular types alone.
  if (m.Mfg_Number == Build::Site10 && st.shell.DEMO == 0) {
    const qint16 type = m.Machine_TYPE;
    const bool regular = type == 0 || type == 1 || type == 3 || type == 4;
    // An unattended merge (AUTO_MERGE) would first keep an archive copy of MERGE; nothing
    // sets AUTO_MERGE yet, so that copy is not made.
    if (!((regular && st.cutlists.AUTO_MERGE) || type == 2)) {
      Open_Screen(st, screen::kListManager);
      return;
    }
    if (type == 2) {
      // Asked on the keypad: the station has a touch screen and a bar-code wedge, no keyboard.
      Request_Keypad(st, 73);
      // Emptied before the keypad shows, so a result left by an earlier dialog is not read as the
      // order number.
      st.services.DIALOG_RESULT.clear();
      const QString order = Show_Keypad(st, {73, QStringLiteral("ENTER ORDER NUMBER")})
                                ? st.services.DIALOG_RESULT
                                : QString();
      st.front().showStatusBar(QStringLiteral("LOOKING UP ORDER - ") + order +
                               QStringLiteral(" .....Please Wait..."));
      Delay(st.clock(), 0.02);
      // A cancelled keypad, an empty entry or 0 counts as found without a lookup, and the list
      // manager opens directly.
      const bool found = Val(order) == 0 ||
                         CALL_ACCESS_FUNCTION(st, QStringLiteral("ORDER"),
                                              st.files.path(QStringLiteral("MERGE.MDB")), order);
      st.front().showStatusBar({});
      if (!found) return;
      Open_Screen(st, screen::kListManager);
      return;
    }
    st.front().showStatusBar(QStringLiteral("GENERATING CUTLIST......Please Wait..."));
    const bool created = CALL_ACCESS_FUNCTION(st, QStringLiteral("CreateBatchID"), {},
                                              QString::number(Get_Machine_No(st)));
    st.front().showStatusBar({});
    if (!created) return;
    const auto text = readTextFile(st.files.path(QStringLiteral("merge.txt")));
    if (!text) return;
    QString line;
    for (const QString& l : splitLines(*text))
      if (!l.trimmed().isEmpty()) {
        line = l;
        break;
      }
    // A first filled line without the delimiter is taken as a message and not as list data: it is
    // shown to the operator, and the import does not open.
    if (!line.contains(st.shell.params.MERGE_DELIMITER)) {
      MsgBox(st.dialogs(), line);
      return;
    }
  }
  if (!processFileStation(st)) {
    frmCUTLIST& screen = cutlistScreen(st);
    // The screen stays disabled behind the import until Select_Click or closeEvent enables it
    // again.
    screen.setEnabled(false);
    screen.show();
  }
  Delay(st.clock(), 0.05);
  // A second tap on the button during the pause has opened the import screen already.
  if (Raise_Open_Window(Frm_FILELIST::staticMetaObject)) return;
  auto* files = new Frm_FILELIST(st);
  files->show();
  // Build code 25 merges at once without a choice by the operator. The call closes the window, so
  // files must not be used after it.
  if (m.Mfg_Number == Build::Site25) files->SelectAll_Click();
}
