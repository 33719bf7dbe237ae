/*
 * Shows the drill patterns in an editable grid and writes every change straight to their database.
 * The screen opens its own connection and hands it to the grid model; cell edits and deletions go
 * through the model, while an insert is written by SQL past it. The grid is therefore read anew
 * after each insert or delete. Without a usable table no model is made, and the button handlers
 * that need one return at once.
 */
#include "run/frm_fabrication.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const char* const kColumns[] = {"FabNumber",   "HolePercent", "HoleOffset0",
                                "HoleOffset1", "PartName",    "PartNumber"};
// Titles pair with kColumns by index, so both arrays must keep the same order and length.
const char* const kTitles[] = {"NUMBER",         "PERCENT", "OFFSET DRIVE 1",
                               "OFFSET DRIVE 2", "PART",    "Part Number"};

QPushButton* bigButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumSize(140, 64);
  QFont f = b->font();
  f.setPointSize(14);
  f.setBold(true);
  b->setFont(f);
  return b;
}

}  // namespace

bool Drill_Insert(Database& db) {
  // A table of an older layout lacks some of the columns: the new row copies those it has.
  QStringList columns;
  for (const char* name : kColumns)
    if (db.hasColumn(QStringLiteral("DRILL"), QString::fromLatin1(name)))
      columns << QString::fromLatin1(name);
  // Without the number column a new row could not be numbered, so nothing is written.
  if (!columns.contains(QStringLiteral("FabNumber"))) return false;
  columns.removeOne(QStringLiteral("FabNumber"));
  // The number must be column 0: the query result and the values below address it by that place.
  columns.prepend(QStringLiteral("FabNumber"));
  const QString list = columns.join(QStringLiteral(", "));

  // These empty values and number 1 stand when the table has no row to copy.
  QVariantList values(columns.size(), QString());
  qint32 number = 1;
  // The cast compares by value; as text, 9 would rank above 10. Among equal numbers the highest
  // rowid wins.
  if (auto q = db.select(QStringLiteral("SELECT %1 FROM DRILL ORDER BY CAST(FabNumber AS INTEGER) "
                                        "DESC, rowid DESC LIMIT 1")
                             .arg(list));
      q && q->next()) {
    number = RoundHalfEven(Val(NULL_CHECK(q->value(0)))) + 1;
    for (int c = 1; c < columns.size(); ++c) values[c] = q->value(c);
  }
  // 32767 is the highest number given: after a row 32766 the new one gets 32767, after that the
  // insert is refused.
  if (number > 32767) return false;
  values[0] = QString::number(number);
  // One placeholder per column found, so three columns give "?,?,?"; the values are bound in the
  // order of the column list.
  return db.exec(QStringLiteral("INSERT INTO DRILL (%1) VALUES (%2)")
                     .arg(list, QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                 values);
}

DrillTableModel::DrillTableModel(Station& st, QObject* parent, const QSqlDatabase& db)
    : RowidTableModel(parent, db), st_(st) {}

bool DrillTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return QSqlTableModel::setData(index, value, role);
  const QString column = record().fieldName(index.column());
  // The prefix test covers both offset columns; other columns are saved as typed.
  const bool numberList = column.compare(QLatin1String("HolePercent"), Qt::CaseInsensitive) == 0 ||
                          column.startsWith(QLatin1String("HoleOffset"), Qt::CaseInsensitive);
  if (!numberList) return saveGridCell(st_, *this, index, value);
  // The places are read as plain numbers (an offset of 1 1/2 read as 11): one typed with a
  // fraction goes in as its decimal.
  QStringList fields = value.toString().split(u',');
  // With "1 1/2,3" only the first field is converted; the 3 goes back unchanged and the comma
  // places are kept.
  for (QString& field : fields)
    if (field.contains(u'/') || field.contains(u'\\')) GET_DECIMAL(field);
  return saveGridCell(st_, *this, index, fields.join(u','));
}

// The table has no key of its own and may hold equal rows (a pattern typed in twice); the
// rowid tells them apart.
QString DrillTableModel::orderByClause() const {
  // This is the reverse of the order in Drill_Insert, so the row copied there is the last one in
  // the grid.
  return QStringLiteral("ORDER BY CAST(FabNumber AS INTEGER) ASC, rowid ASC");
}

frmFabrication::frmFabrication(Station& st, QWidget* parent)
    : QWidget(parent), st_(st), db_(std::make_unique<Database>()) {
  setObjectName(QStringLiteral("frmFabrication"));
  setWindowTitle(QStringLiteral("Fabrication"));
  TDBGrid1_ = new QTableView(this);
  TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
  TDBGrid1_->verticalHeader()->setDefaultSectionSize(40);
  QFont gridFont = TDBGrid1_->font();
  gridFont.setPointSize(13);
  TDBGrid1_->setFont(gridFont);

  auto* buttons = new QVBoxLayout;
  auto* previous = bigButton(QStringLiteral("PREVIOUS"), QStringLiteral("cmdPREVIOUS"), this);
  auto* next = bigButton(QStringLiteral("NEXT"), QStringLiteral("cmdNEXT"), this);
  auto* insert = bigButton(QStringLiteral("INSERT"), QStringLiteral("cmdINSERT"), this);
  auto* remove = bigButton(QStringLiteral("DELETE"), QStringLiteral("cmdDELETE"), this);
  auto* done = bigButton(QStringLiteral("DONE"), QStringLiteral("cmdDONE"), this);
  for (QPushButton* b : {previous, next, insert, remove}) buttons->addWidget(b);
  buttons->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(TDBGrid1_, 1);
  right->addWidget(done, 0, Qt::AlignHCenter);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(right, 1);
  connect(previous, &QPushButton::clicked, this, &frmFabrication::PREVIOUS_Click);
  connect(next, &QPushButton::clicked, this, &frmFabrication::NEXT_Click);
  connect(insert, &QPushButton::clicked, this, &frmFabrication::INSERT_Click);
  connect(remove, &QPushButton::clicked, this, &frmFabrication::DELETE_Click);
  connect(done, &QPushButton::clicked, this, &QWidget::close);

  const QString path = st.files.path(QStringLiteral("Fabrication.mdb"));
  // If any of these tests fails, model_ stays null and the grid stays empty.
  if (st.files.exists(QStringLiteral("Fabrication.mdb")) && db_->open(path) &&
      db_->tableExists(QStringLiteral("DRILL"))) {
    model_ = std::make_unique<DrillTableModel>(st, this, db_->connection());
    model_->setTable(QStringLiteral("DRILL"));
    // Each edited cell is written as soon as it is changed; there is no separate save step.
    model_->setEditStrategy(QSqlTableModel::OnFieldChange);
    TDBGrid1_->setModel(model_.get());
    for (int i = 0; i < 6; ++i) {
      // Columns are found by name, since an older table may lack some; a missing one gives -1 and
      // gets no title.
      const int c = model_->record().indexOf(QString::fromLatin1(kColumns[i]));
      if (c >= 0) model_->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kTitles[i]));
    }
    reread();
  }
  resize(1000, 600);
}

frmFabrication::~frmFabrication() {
  // The view lets go of the model first, and the model goes while the connection it uses is still
  // there.
  TDBGrid1_->setModel(nullptr);
  model_.reset();
}

void frmFabrication::reread() {
  if (!model_) return;
  // Selecting resets the model and the grid loses its current row, so callers choose a row
  // afterwards.
  model_->select();
  // A large table is read whole, so that NEXT and DELETE reach its last row.
  while (model_->canFetchMore()) model_->fetchMore();
  const int key = model_->record().indexOf(QStringLiteral("rowid"));
  if (key >= 0) TDBGrid1_->setColumnHidden(key, true);
  TDBGrid1_->resizeColumnsToContents();
}

void frmFabrication::PREVIOUS_Click() {
  if (!model_) return;
  const int row = TDBGrid1_->currentIndex().row();
  if (row > 0) TDBGrid1_->selectRow(row - 1);
}

void frmFabrication::NEXT_Click() {
  if (!model_) return;
  // With no current row the index is -1, so NEXT goes to row 0 and PREVIOUS does nothing. On the
  // last of three rows 2 + 1 is not below 3, and the selection stays.
  const int row = TDBGrid1_->currentIndex().row();
  if (row + 1 < model_->rowCount()) TDBGrid1_->selectRow(row + 1);
}

void frmFabrication::INSERT_Click() {
  if (!model_) return;
  Drill_Insert(*db_);
  reread();
  if (model_->rowCount() > 0) TDBGrid1_->selectRow(0);
}

void frmFabrication::DELETE_Click() {
  if (!model_) return;
  const int row = TDBGrid1_->currentIndex().row();
  if (row < 0) return;
  // A refusal is reported before the re-read, while the model still holds the error and the row
  // number still fits.
  if (!model_->removeRow(row)) reportRefusedGridSave(st_, *model_, row);
  reread();
  if (model_->rowCount() > 0) TDBGrid1_->selectRow(model_->rowCount() - 1);
}

void Open_Fabrication(Station& st, QWidget* opener) {
  // The screen has no parent, so it is a window of its own and nothing else deletes it: DONE
  // closes it, and the attribute below then frees it.
  auto* screen = new frmFabrication(st, nullptr);
  screen->setAttribute(Qt::WA_DeleteOnClose);
  Q_UNUSED(opener);
  screen->show();
  screen->raise();
}
