/*
 * Shows the pattern table as an editable grid and runs the window around it. The model holds all
 * rows in memory beside their rowids; a cell edit goes straight to the database and is then read
 * back. The window's ADD, DELETE and MERGE work through the pattern store functions and reload the
 * model afterwards, while the keypad reaches the jump through a hidden edit box. On leaving, the
 * name of the current pattern is handed to the pattern screen once, guarded by the window's
 * "closed" property.
 */
#include "manual/frm_add_pattern.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "manual/frm_pattern.h"
#include "manual/pattern_store.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/keypad.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/text_cell_delegate.h"
#include "services/vromsg.h"
#include "services/window_helpers.h"

// The layout fixes the columns for the model's whole life; the rows stay empty until reload() is
// called.
PatternGridModel::PatternGridModel(Station& st, bool processLayout, QObject* parent)
    : QAbstractTableModel(parent),
      st_(st),
      processLayout_(processLayout),
      columns_(Pattern_Grid_Columns(processLayout)) {}

void PatternGridModel::reload() {
  // The reset makes attached views drop their indexes and current row, which is why the window's
  // own reload sets a row again. `ids_` and `rows_` are filled in step, so one row number serves
  // both.
  beginResetModel();
  ids_.clear();
  rows_.clear();
  Database db;
  // When the store cannot be opened, the grid is left empty without a message; the window asks for
  // the state itself.
  if (Open_Pattern_Store(st_, db) == PatternStoreState::Ready) {
    auto q = db.select(QStringLiteral("SELECT rowid AS cl_rowid, * FROM ") +
                       quoteIdentifier(kPatternTable) + QStringLiteral(" ORDER BY rowid"));
    while (q && q->next()) {
      QVariantMap row;
      const QSqlRecord r = q->record();
      // Starts at 1 because field 0 is the rowid, kept apart in `ids_`. Names are stored in upper
      // case so that lookups do not depend on how the table spells its columns.
      for (int i = 1; i < r.count(); ++i) row[r.fieldName(i).toUpper()] = q->value(i);
      ids_ << q->value(0).toLongLong();
      rows_ << row;
    }
  }
  endResetModel();
}

QString PatternGridModel::name(int row) const {
  return rows_.value(row).value(QStringLiteral("PATTERN_NAME")).toString();
}

int PatternGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int PatternGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant PatternGridModel::data(const QModelIndex& index, int role) const {
  // Display and edit share one text, so a cell editor opens with exactly what the cell shows.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const PatternGridColumn& c = columns_[index.column()];
  const QVariant v = rows_[index.row()].value(c.field.toUpper());
  // Covers a NULL in the database as well as a grid column that the table lacks.
  if (v.isNull()) return QString();
  // The first three columns are shown as stored, even when they hold numbers; plain number form
  // starts at column index 3.
  if (c.number && index.column() >= 3 && IsNumberVariant(v)) return PlainForm(v.toDouble());
  return v.toString();
}

QVariant PatternGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return columns_.value(section).caption;
}

Qt::ItemFlags PatternGridModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Writes one cell. The order matters: the value is converted, the store opened and the column
// checked before the update, and the copy in memory changes only after the update has succeeded,
// so a refused edit leaves the grid as it was.
bool PatternGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const PatternGridColumn& c = columns_[index.column()];
  const QVariant stored = Pattern_Cell_Value(c, index.column(), value.toString(), processLayout_);
  Database db;
  if (Open_Pattern_Store(st_, db) != PatternStoreState::Ready) return false;
  // The grid's columns come from the layout, not from the table, so one may be absent there; the
  // edit is then refused without a message.
  if (!Pattern_Columns(db).contains(c.field, Qt::CaseInsensitive)) return false;
  if (!db.exec(QStringLiteral("UPDATE ") + quoteIdentifier(kPatternTable) +
                   QStringLiteral(" SET ") + quoteIdentifier(c.field) +
                   QStringLiteral(" = ? WHERE rowid = ?"),
               {stored, ids_[index.row()]})) {
    // The cell goes back to what is stored; the operator must know the change is lost.
    reportGridNotSaved(st_, kPatternTable, db.lastError());
    return false;
  }
  // Read back instead of keeping `stored`, so the grid shows what the database really holds,
  // including any conversion it made.
  rows_[index.row()][c.field.toUpper()] =
      db.scalar(QStringLiteral("SELECT ") + quoteIdentifier(c.field) + QStringLiteral(" FROM ") +
                    quoteIdentifier(kPatternTable) + QStringLiteral(" WHERE rowid = ?"),
                {ids_[index.row()]});
  emit dataChanged(index, index);
  return true;
}

frmADD_PATTERN::frmADD_PATTERN(Station& st, QWidget* parent)
    : QWidget(parent, Qt::Window), st_(st), processLayout_(Process_Layout(st)) {
  setObjectName("frmADD_PATTERN");
  setWindowTitle("ADD PATTERN");
  setProperty("tag", "ADD PATTERN SCREEN");
  // Closing destroys the window, so whatever the pattern screen needs from it must be handed over
  // before the close completes.
  setAttribute(Qt::WA_DeleteOnClose);
  Mark_Station_Screen(*this, st);

  auto* layout = new QVBoxLayout(this);
  SSPanel1_ = new QLabel(this);
  SSPanel1_->setObjectName("SSPanel1");
  SSPanel1_->setAlignment(Qt::AlignCenter);
  layout->addWidget(SSPanel1_);
  tdbgPATTERN_ = new QTableView(this);
  tdbgPATTERN_->setObjectName("tdbgPATTERN");
  tdbgPATTERN_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tdbgPATTERN_->setSelectionMode(QAbstractItemView::SingleSelection);
  tdbgPATTERN_->setItemDelegate(new TextCellDelegate(tdbgPATTERN_));
  tdbgPATTERN_->verticalHeader()->setDefaultSectionSize(36);
  layout->addWidget(tdbgPATTERN_, 1);

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  // Each row ties a control name and caption to the member function its click calls; a new button
  // needs only a new row here.
  const struct {
    const char* name;
    const char* caption;
    void (frmADD_PATTERN::*click)();
  } actions[] = {{"cmdPREVIOUS", "◀", &frmADD_PATTERN::Previous_Click},
                 {"cmdNEXT", "▶", &frmADD_PATTERN::Next_Click},
                 {"sscmdMERGE", "MERGE", &frmADD_PATTERN::sscmdMERGE_Click},
                 {"cmdDELETE", "DELETE PATTERN", &frmADD_PATTERN::DELETE_Click},
                 {"cmdADD", "ADD", &frmADD_PATTERN::ADD_Click},
                 {"cmdJUMP", "JUMP TO PATTERN", &frmADD_PATTERN::JUMP_Click},
                 {"cmdDONE", "DONE", &frmADD_PATTERN::DONE_Click}};
  for (const auto& a : actions) {
    QPushButton* b = Touch_Button(this, a.name, a.caption);
    b->setMinimumHeight(64);
    connect(b, &QPushButton::clicked, this, a.click);
    buttons->addWidget(b);
    if (QLatin1String(a.name) == QLatin1String("sscmdMERGE")) sscmdMERGE_ = b;
  }
  // Never visible: the keypad puts its entry here, and the change of text starts the jump.
  txtAPATNO_ = new QLineEdit(this);
  txtAPATNO_->setObjectName("txtAPATNO");
  txtAPATNO_->hide();
  connect(txtAPATNO_, &QLineEdit::textChanged, this, &frmADD_PATTERN::txtAPATNO_Change);
  // Both functions capture `this`, so the entry must not outlive the window; the destructor
  // removes it.
  st.services.KEYPAD_TARGETS[KP_JUMP_TO_PATTERN] = {
      [this](const QString& text) { txtAPATNO_->setText(text); },
      [this] { return txtAPATNO_->text(); }};

  model_ = new PatternGridModel(st, processLayout_, this);
  tdbgPATTERN_->setModel(model_);
  // Has to follow the button loop, which is where sscmdMERGE_ gets its value.
  if (processLayout_) sscmdMERGE_->hide();
  reload(0);
  const QList<PatternGridColumn>& columns = model_->columns();
  // Widths are in twips, 15 to a pixel at 96 dots per inch, so 1500 gives 100 pixels. A width of 0
  // leaves the view's default.
  for (int c = 0; c < columns.size(); ++c)
    if (columns[c].widthTwips > 0) tdbgPATTERN_->setColumnWidth(c, columns[c].widthTwips / 15);

  // Opened a second time only to learn the state, which the model's reload does not pass on.
  Database db;
  const PatternStoreState state = Open_Pattern_Store(st, db);
  if (state != PatternStoreState::Ready) SSPanel1_->setText(Pattern_Store_Problem(state));
  show_current_pattern();
}

frmADD_PATTERN::~frmADD_PATTERN() {
  st_.services.KEYPAD_TARGETS.erase(KP_JUMP_TO_PATTERN);
}

int frmADD_PATTERN::currentRow() const {
  return tdbgPATTERN_->currentIndex().isValid() ? tdbgPATTERN_->currentIndex().row() : -1;
}

// Limits any row to the table, so callers may overshoot: with five rows, -1 selects row 0 and 9
// selects row 4. An empty table is left alone.
void frmADD_PATTERN::setCurrentRow(int row) {
  if (model_->rowCount() == 0) return;
  row = qBound(0, row, model_->rowCount() - 1);
  tdbgPATTERN_->setCurrentIndex(model_->index(row, 0));
  tdbgPATTERN_->scrollTo(model_->index(row, 0));
}

void frmADD_PATTERN::reload(int rowToShow) {
  model_->reload();
  setCurrentRow(rowToShow);
}

void frmADD_PATTERN::show_current_pattern() {}

void frmADD_PATTERN::ADD_Click() {
  if (!Add_Pattern(st_, processLayout_)) return;
  // The count is taken before the reload. With five patterns it is 5, the index of the row just
  // added at the end of the rowid order.
  reload(model_->rowCount());
}

void frmADD_PATTERN::DELETE_Click() {
  const int row = currentRow();
  if (row < 0) return;
  // The rowid picks the record, so patterns sharing a name stay distinct. A false result leaves
  // the grid and its current row untouched.
  if (!Delete_Pattern(st_, model_->rowId(row), model_->name(row), processLayout_)) return;
  // The row after the deleted one, the new last row when there is none after.
  reload(row);
}

void frmADD_PATTERN::JUMP_Click() {
  {
    // The box is emptied so that entering the same name twice still counts as a change and jumps
    // again. The blocker keeps the clearing itself from signalling, and its scope ends before the
    // keypad opens, so the keypad's entry does signal.
    const QSignalBlocker block(txtAPATNO_);
    txtAPATNO_->clear();
  }
  Show_Keypad(st_, KeypadRequest(KP_JUMP_TO_PATTERN, QStringLiteral("ENTER PATTERN NAME")));
}

void frmADD_PATTERN::txtAPATNO_Change(const QString& entry) {
  // The keypad left with ENTER on its untouched entry hands over a blank: no name given.
  if (entry.trimmed().isEmpty()) return;
  const QString name = entry.toUpper();
  // The first match in grid order wins, whatever its case. Spaces around the entry are not
  // removed, so they count in the comparison.
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (model_->name(r).compare(name, Qt::CaseInsensitive) == 0) {
      setCurrentRow(r);
      return;
    }
  }
  MsgBox(st_.dialogs(), QStringLiteral("PATTERN NUMBER DOES NOT EXIST."), msgbox::OkOnly,
         QStringLiteral("NO PATTERN!"));
  setCurrentRow(0);
}

void frmADD_PATTERN::Previous_Click() {
  // On the first row this stays put. With no current row the sum is -2, which setCurrentRow turns
  // into row 0.
  setCurrentRow(currentRow() - 1);
  show_current_pattern();
}

void frmADD_PATTERN::Next_Click() {
  setCurrentRow(currentRow() + 1);
  show_current_pattern();
}

void frmADD_PATTERN::DONE_Click() {
  handBack();
  close();
}

void frmADD_PATTERN::handBack() {
  // DONE comes here twice, once directly and once through closeEvent; the property lets only the
  // first pass report to the pattern screen.
  if (property("closed").toBool()) return;
  // A cell still being typed is stored before the row is handed back: leaving the row
  // for the first and the last one ends its edit.
  const int row = currentRow();
  setCurrentRow(0);
  setCurrentRow(model_->rowCount() - 1);
  // Read after the two moves, so a pattern renamed in the cell just left is handed over under its
  // new name. `row` had to be noted before them. With no current row the name is empty.
  const QString name = row >= 0 ? model_->name(row) : QString();
  if (PATTERN* screen = Pattern_Screen(st_)) screen->Editor_Done(name);
  setProperty("closed", true);
}

void frmADD_PATTERN::closeEvent(QCloseEvent* event) {
  // The window's close box leaves as DONE does: the pattern screen would otherwise show, and
  // run, the lengths the editor has just changed as they were before.
  handBack();
  QWidget::closeEvent(event);
}

void frmADD_PATTERN::sscmdMERGE_Click() {
  // Each stage of the merge changes the window to match. The grid is hidden from the first stage
  // on, and Done has to undo everything the others set: the hidden grid, the title and the
  // background colour.
  Merge_Patterns(st_, [this](PatternMergeStage stage) {
    switch (stage) {
      case PatternMergeStage::Removing:
        tdbgPATTERN_->hide();
        SSPanel1_->setText(QStringLiteral("REMOVING PATTERNS"));
        return;
      case PatternMergeStage::Merging:
        SSPanel1_->clear();
        setWindowTitle(QStringLiteral("MERGING FILES"));
        setStyleSheet(QStringLiteral("QWidget#frmADD_PATTERN { background-color: %1; }")
                          .arg(WinColor(wincolor::Blue).name()));
        return;
      case PatternMergeStage::Adding:
        SSPanel1_->setText(QStringLiteral("ADDING PATTERNS"));
        SSPanel1_->repaint();  // the lines are added without a turn of the event loop
        return;
      case PatternMergeStage::Done:
        SSPanel1_->clear();
        tdbgPATTERN_->show();
        tdbgPATTERN_->setEnabled(true);
        setWindowTitle(QStringLiteral("ADD PATTERN"));
        setStyleSheet(QString());
        // The rows in memory date from before the merge, so they are read again and the first one
        // becomes current.
        reload(0);
        return;
    }
  });
}

frmADD_PATTERN& Open_Pattern_Editor(Station& st) {
  if (QWidget* open = Open_Station_Window(st, QStringLiteral("frmADD_PATTERN"))) {
    // Replaced, not left: the pattern screen that asks for the new one keeps its pattern.
    open->setProperty("closed", true);
    open->close();
    // Deleted at once instead of waiting for the deferred deletion that close() requests. The old
    // destructor erases the KP_JUMP_TO_PATTERN entry; run later, it would remove the one the new
    // editor has just registered.
    delete open;
  }
  auto* editor = new frmADD_PATTERN(st);
  Fill_Screen(editor);
  editor->setEnabled(true);
  editor->showMaximized();
  return *editor;
}

bool PATTERN_Editor_Open(Station& st) {
  return Open_Station_Window(st, QStringLiteral("frmADD_PATTERN")) != nullptr;
}

void Show_Current_Pattern(Station& st) {
  // Does nothing when no editor is open: the cast then gets a null pointer and yields null.
  if (auto* editor = qobject_cast<frmADD_PATTERN*>(
          Open_Station_Window(st, QStringLiteral("frmADD_PATTERN")))) {
    editor->model()->reload();
    editor->show_current_pattern();
  }
}
