#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>

#include "common/held_database.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/cutlist_grid.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "platform/db/database.h"
#include "services/screen_names.h"
#include "shell/builds.h"
#include "shell/schema_tables.h"

namespace {

GoRow r(QString name, QString finish, int qty, int cut, std::optional<QString> batch) {
  return {name, finish, qty, cut, batch};
}

void makeList(Station& st, const QString& list, const std::vector<CUTLIST_RECORD>& rows,
              bool plain = false) {
  QString name = list;
  if (plain)
    ASSERT_EQ(CREATE_DB_CUTLIST_TABLE(st, list, cutlistDatabasePath(st)), list);
  else
    ASSERT_EQ(CREATE_CUTLIST_TABLE(st, name), list);
  Database db;
  ASSERT_TRUE(db.open(cutlistDatabasePath(st)));
  ASSERT_TRUE(db.transaction());  // one write to the disk for a long list
  ASSERT_TRUE(appendCutlistRows(db, list, rows));
  ASSERT_TRUE(db.commit());
}

CUTLIST_RECORD row(QString name, int qty, int cut, QString batch, QString bin = "NONE") {
  CUTLIST_RECORD c;
  c.NAME = name;
  c.QTY = qint16(qty);
  c.QTY_CUT = qint16(cut);
  c.BATCH = batch;
  c.BIN_INFO = bin;
  return c;
}

}  // namespace

TEST(GoGroups, ConsecutiveRowsOfOnePartFinishAndBatch) {
  struct Case {
    const char* what;
    std::vector<GoRow> rows;
    bool recuts;
    std::vector<CutlistGroup> want;
  };
  const std::vector<Case> cases{
      {"a part met again opens a new group",
       {r("A", "WHITE", 2, 0, "5"), r("A", "WHITE", 3, 1, "5"), r("B", "WHITE", 1, 0, "5"),
        r("A", "WHITE", 4, 0, "5")},
       false,
       {{"A", "WHITE", 4, "5"}, {"B", "WHITE", 1, "5"}, {"A", "WHITE", 4, "5"}}},
      {"batch text is kept as stored",
       {r("A", "W", 1, 0, "0012"), r("A", "W", 1, 0, "0012"), r("A", "W", 1, 0, "12")},
       false,
       {{"A", "W", 2, "0012"}, {"A", "W", 1, "12"}}},
      {"an empty batch joins nothing, except in the re-cut list",
       {r("A", "W", 1, 0, ""), r("A", "W", 1, 0, "")},
       false,
       {{"A", "W", 1, "0"}, {"A", "W", 1, "0"}}},
      {"re-cuts group across batches",
       {r("A", "W", 1, 0, ""), r("A", "W", 2, 0, "7")},
       true,
       {{"A", "W", 3, "0"}}},
      {"a different finish or a missing batch column",
       {r("A", "W", 1, 0, std::nullopt), r("A", "B", 1, 0, std::nullopt)},
       false,
       {{"A", "W", 1, "0"}, {"A", "B", 1, "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(groupRows(c.rows, c.recuts), c.want);
  }
}

TEST(Go, GroupsTheOpenRowsAndShowsThePartSelection) {
  TestStation t;
  makeList(
      *t, "JOB",
      {row("A", 4, 1, "2"), row("B", 2, 2, "1"), row("A", 3, 0, "2"), row("C", 5, 0, "1", " ")});
  int shown = 0;
  t->screens.add(screen::kPartSelection, [&](Station&, QWidget*) { ++shown; });
  const auto source = NGO(*t, "JOB");
  ASSERT_TRUE(source);
  EXPECT_EQ(shown, 1);
  const auto& c = t->cutlists;
  // BATCH, then NAME descending: C(1), A(2), A(2); the cut B row is left out.
  EXPECT_EQ(c.COUNTER_I, 2);
  EXPECT_EQ(c.GROUP_NAME, (std::vector<QString>{"", "C", "A"}));
  EXPECT_EQ(c.GROUP_QTY, (std::vector<qint32>{0, 5, 6}));
  EXPECT_EQ(c.GROUP_BATCH, (std::vector<QString>{"", "1", "2"}));
  EXPECT_EQ(c.partSelection.caption, "SELECT BATCH");
  EXPECT_EQ(c.partSelection.lstRUN_QTY, QStringList({"5", "6"}));
  for (const QString* name : {&c.PRODUCTION_LIST, &c.CURRENT_LIST, &c.SELECTED_LIST, &c.JOB_NAME})
    EXPECT_EQ(*name, "JOB");
  // The blank bin was normalised on the way.
  EXPECT_EQ(readCutlistRows(*t, "JOB").at(3).BIN_INFO, "NONE");
}

TEST(Go, CompletedMissingAndFallback) {
  TestStation t;
  makeList(*t, "DONE", {row("A", 2, 2, "1")});
  t.dialogs->expect("LIST COMPLETED!", msgbox::Ok);
  EXPECT_TRUE(NGO(*t, "DONE"));

  t.dialogs->expect("PLEASE ENTER OR LOAD A LIST", msgbox::Ok);
  EXPECT_FALSE(NGO(*t, ""));

  // Build code 16 orders by Sort_Order, which a plain list lacks: the fallback order keeps
  // the open-row filter, so the over-cut and the finished rows stay out.
  t->shell.machineRecord.Mfg_Number = 16;
  makeList(*t, "PLAIN", {row("A", 5, 7, "1"), row("A", 5, 5, "1"), row("A", 5, 1, "1")}, true);
  const auto source = NGO(*t, "PLAIN");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->orderBy, fallbackSource().orderBy);
  EXPECT_EQ(t->cutlists.GROUP_QTY, (std::vector<qint32>{0, 4}));
}

TEST(Go, RecutsKeepTheProductionList) {
  TestStation t;
  t->cutlists.PRODUCTION_LIST = "JOB";
  makeList(*t, "RECUTS", {row("A", 1, 0, "1"), row("A", 1, 0, "2")});
  ASSERT_TRUE(NGO(*t, "RECUTS"));
  EXPECT_EQ(t->cutlists.PRODUCTION_LIST, "JOB");
  EXPECT_EQ(t->cutlists.partSelection.caption, "SELECT PART - RECUT");
  EXPECT_EQ(t->cutlists.GROUP_QTY, (std::vector<qint32>{0, 2}));
}

// Rows whose part, finish or batch differ only in letter case sort together in the database,
// yet GO tells them apart: each of them is one entry, holding all its rows, and none is
// offered twice (SELECT PART loads every row of an entry's part, finish and batch, so an
// entry offered twice had its pieces planned twice).
TEST(Go, TextsThatDifferOnlyInCaseMakeOneEntryEach) {
  struct Case {
    const char* list;
    std::vector<CUTLIST_RECORD> rows;
  };
  auto finish = [](CUTLIST_RECORD r, QString f) {
    r.FINISH = f;
    return r;
  };
  const std::vector<Case> cases{
      {"JOB",
       {finish(row("A", 1, 0, "5"), "WHITE"), finish(row("A", 2, 0, "5"), "White"),
        finish(row("A", 4, 0, "5"), "WHITE"), row("b", 1, 0, "7"), row("B", 2, 0, "7"),
        row("b", 4, 0, "7"), row("C", 1, 0, "x1"), row("C", 2, 0, "X1"), row("C", 4, 0, "x1")}},
      {"RECUTS",
       {finish(row("A", 1, 0, "1"), "WHITE"), finish(row("A", 2, 0, "2"), "White"),
        finish(row("A", 4, 0, "3"), "WHITE"), row("b", 1, 0, "1"), row("B", 2, 0, "1"),
        row("b", 4, 0, "1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    TestStation t;
    makeList(*t, c.list, c.rows);
    ASSERT_TRUE(NGO(*t, c.list));
    const bool recuts = QString(c.list) == "RECUTS";
    const auto& s = t->cutlists.partSelection;
    QStringList keys;
    for (int i = 0; i < s.lstRUN_NAME.size(); ++i) {
      const QString key =
          s.lstRUN_NAME[i] + "|" + s.lstRUN_FINISH[i] + "|" + (recuts ? "" : s.lstBATCH[i]);
      EXPECT_FALSE(keys.contains(key)) << key.toStdString();
      keys << key;
      int want = 0;
      for (const auto& r : c.rows)
        if (r.NAME == s.lstRUN_NAME[i] && r.FINISH == s.lstRUN_FINISH[i] &&
            (recuts || r.BATCH == s.lstBATCH[i]))
          want += r.QTY;
      EXPECT_EQ(s.lstRUN_QTY[i], QString::number(want)) << key.toStdString();
    }
    EXPECT_EQ(keys.size(), recuts ? 4 : 6);
  }
}

TEST(RowCheck, CellsAsTheyAreSaved) {
  struct Case {
    const char* what;
    int column;
    QString text;
    qint16 qty;
    QString stored;
    std::optional<QString> want;
  };
  const std::vector<Case> cases{
      {"CUT above QTY", 3, "7", 5, "A", "5"},
      {"CUT below 0", 3, "-2", 5, "A", "0"},
      {"LENGTH fraction", 4, "12 3/4", 1, "A", "12.75"},
      {"LENGTH not a number", 4, "12x", 1, "A", std::nullopt},
      {"empty FINISH", 1, "", 1, "A", "WHITE"},
      {"empty BIN", 5, " ", 1, "A", "NONE"},
      {"empty REMARKS", 7, "", 1, "A", "\\"},
      {"empty NAME of a new row takes the rail's part", 0, "", 1, "", "PART"},
      {"empty NAME of a stored row stays empty", 0, "", 1, "A", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    EXPECT_EQ(TDBGridS1_BeforeUpdate(*t, c.column, c.text, c.qty, c.stored), c.want);
  }
  TestStation notch;
  notch->shell.machineRecord.Fabricate = 1;
  EXPECT_EQ(TDBGridS1_BeforeUpdate(*notch, 7, "", 1, "A"), QString("0"));
  // Notch places typed with fractions are stored as decimals, the notcher reads plain numbers.
  EXPECT_EQ(TDBGridS1_BeforeUpdate(*notch, 7, "\\12 1/2\\10\\3-3/4\\", 1, "A"),
            QString("\\12.5\\10\\3.75\\"));

  // The rail's part is the new row's NAME; an empty one becomes "PART" for the rail too.
  TestStation rail;
  QString& part = rail->shell.params.CUR_PART_NAME[0];
  part = "SASH";
  EXPECT_EQ(TDBGridS1_BeforeUpdate(*rail, 0, "", 1, ""), QString("SASH"));
  part.clear();
  EXPECT_EQ(TDBGridS1_BeforeUpdate(*rail, 0, "", 1, ""), QString("PART"));
  EXPECT_EQ(part, "PART");
}

TEST(Grid, CopyLastRowAndReset) {
  TestStation t;
  CUTLIST_RECORD last = row("B", 3, 2, "9", " B7 ");
  last.LENGTH = 12.5f;
  last.PATTERN = 4;
  makeList(*t, "L", {row("A", 1, 1, "1"), last});
  ASSERT_TRUE(copyLastCutlistRow(*t, "L"));
  auto rows = readCutlistRows(*t, "L");
  ASSERT_EQ(rows.size(), 3u);
  CUTLIST_RECORD want = last;
  want.BIN_INFO = "B7";
  want.QTY_CUT = 0;
  want.PATTERN = 1;
  want.BATCH = "0";
  EXPECT_EQ(rows[2], want);

  ASSERT_TRUE(resetCutlist(*t, "L"));
  for (const auto& r : readCutlistRows(*t, "L")) EXPECT_EQ(r.QTY_CUT, 0);
}

// INSERT and the down arrow at the end copy the last row the grid shows and go to the copy,
// also on the open rows that GO leaves in the grid, which its order sorts elsewhere: the
// operator's next entry goes into the new row, not into the row copied.
TEST(Grid, InsertCopiesTheLastShownRowAndGoesToTheCopy) {
  const struct {
    const char* what;
    bool openRows;
    int key;
  } cases[] = {{"the whole list, Insert", false, Qt::Key_Insert},
               {"the open rows after GO, Insert", true, Qt::Key_Insert},
               {"the open rows after GO, down arrow", true, Qt::Key_Down}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    t->screens.add(screen::kPartSelection, [](Station&, QWidget*) {});
    CUTLIST_RECORD a = row("A", 2, 0, "1"), b = row("B", 2, 0, "2"), done = row("C", 2, 2, "3");
    a.LENGTH = 10;
    b.LENGTH = 20;
    done.LENGTH = 30;
    makeList(*t, "L", {a, b, done});
    frmCUTLIST screen(*t);
    screen.bindList("L");
    if (c.openRows) screen.NGO_Click();
    CutlistModel& m = *screen.model();
    const int last = m.rowCount() - 1;
    const QString lastName = m.index(last, m.modelColumn(0)).data().toString();
    screen.grid()->setCurrentIndex(m.index(last, m.modelColumn(0)));
    if (c.key == Qt::Key_Down) {
      for (QPushButton* button : screen.findChildren<QPushButton*>())
        if (button->objectName() == "cmdDown") button->click();
    } else {
      QKeyEvent insert(QEvent::KeyPress, c.key, Qt::NoModifier);
      QCoreApplication::sendEvent(&screen, &insert);
    }
    // The next entry lands on the copy.
    const QModelIndex at = screen.grid()->currentIndex();
    ASSERT_TRUE(at.isValid());
    EXPECT_TRUE(m.setData(m.index(at.row(), m.modelColumn(4)), "55"));
    screen.releaseList();
    const auto rows = readCutlistRows(*t, "L");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].NAME, lastName);
    EXPECT_EQ(rows[3].LENGTH, 55.0f);
    EXPECT_EQ(rows[0].LENGTH, 10.0f);
    EXPECT_EQ(rows[1].LENGTH, 20.0f);
    EXPECT_EQ(rows[2].LENGTH, 30.0f);
  }
}

// The down arrow adds a row only when pressed on the last row. On a list just loaded, after
// GO and after a DELETE it moves through the rows: a press there added a copy of the last
// row, a piece more to cut.
TEST(Grid, TheDownArrowMovesThroughALoadedListAndAddsNoRow) {
  const struct {
    const char* what;
    std::function<void(frmCUTLIST&)> before;
    QString shownAfter;  // NAME of the current row after the press
  } cases[] = {
      {"a list just loaded", [](frmCUTLIST&) {}, "B"},
      {"after GO", [](frmCUTLIST& s) { s.NGO_Click(); }, "B"},
      {"after a DELETE of the first row",
       [](frmCUTLIST& s) {
         s.grid()->setCurrentIndex(s.model()->index(0, s.model()->modelColumn(0)));
         for (QPushButton* b : s.findChildren<QPushButton*>())
           if (b->property("tag").toString() == "DELETE BUTTON") b->click();
       },
       "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    t->screens.add(screen::kPartSelection, [](Station&, QWidget*) {});
    makeList(*t, "L", {row("C", 1, 0, "1"), row("B", 1, 0, "1"), row("A", 1, 0, "1")});
    frmCUTLIST screen(*t);
    screen.bindList("L");
    c.before(screen);
    const int rows = screen.model()->rowCount();
    for (QPushButton* b : screen.findChildren<QPushButton*>())
      if (b->objectName() == "cmdDown") b->click();
    EXPECT_EQ(screen.model()->rowCount(), rows);
    const QModelIndex at = screen.grid()->currentIndex();
    EXPECT_EQ(screen.model()->index(at.row(), screen.model()->modelColumn(0)).data().toString(),
              c.shownAfter);
  }
}

// The grid's editing path, keys typed into a cell's editor: the row check gets the text
// as typed and the cell is saved as it says.
TEST(Grid, TypedCellsAreSavedAsTheRowCheckReadsThem) {
  struct Case {
    int column;
    QString typed;
    QVariant stored;
  };
  const std::vector<Case> cases{
      {4, "12 3/4", 12.75}, {4, "36-1/2", 36.5}, {4, "0", 0.0}, {2, "3", 3}, {0, "sill", "SILL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    TestStation t;
    makeList(*t, "L", {row("A", 1, 0, "1")});
    frmCUTLIST screen(*t);
    screen.bindList("L");
    const QModelIndex cell = screen.model()->index(0, screen.model()->modelColumn(c.column));
    QAbstractItemDelegate* delegate = screen.grid()->itemDelegateForIndex(cell);
    QWidget* editor = delegate->createEditor(screen.grid()->viewport(), {}, cell);
    ASSERT_TRUE(editor);
    delegate->setEditorData(editor, cell);
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(editor, &selectAll);
    for (const QChar ch : c.typed) {
      QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(editor, &key);
    }
    delegate->setModelData(editor, screen.model(), cell);
    delete editor;
    screen.releaseList();
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
    const QString column = gridColumnField(c.column);
    EXPECT_EQ(db.scalar("SELECT " + quoteIdentifier(column) + " FROM L").toString(),
              c.stored.toString());
  }
}

// The NAME cell offers the material master's part names in a drop-down: a choice lands in the
// row, and a typed or scanned name is saved as it stands, also one that begins like a listed
// name.
TEST(Grid, TheNameCellOffersThePartNamesOfTheMaterialMaster) {
  TestStation t;
  EXPECT_TRUE(cutlistPartNames(*t).isEmpty()) << "no material master yet";
  {
    Database material;
    ASSERT_TRUE(material.create(t.path("MATERIAL.MDB")));
    ASSERT_TRUE(material.createTable("EXTRUSION", ExtrusionBaseColumns()));
    ASSERT_TRUE(
        material.exec("INSERT INTO EXTRUSION (PART_NAME) VALUES "
                      "('FRAME-100'), (' '), ('SASH-200 '), ('FRAME-10')"));
  }
  const QStringList names{"FRAME-100", "SASH-200", "FRAME-10"};
  EXPECT_EQ(cutlistPartNames(*t), names);

  makeList(*t, "L", {row("A", 1, 0, "1")});
  frmCUTLIST screen(*t);
  screen.show();
  screen.bindList("L");
  const auto cell = [&] { return screen.model()->index(0, screen.model()->modelColumn(0)); };
  const auto stored = [&] {
    Database db;
    EXPECT_TRUE(db.open(cutlistDatabasePath(*t)));
    return db.scalar("SELECT NAME FROM L").toString();
  };
  const auto openEditor = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last editor
    screen.grid()->setCurrentIndex(cell());
    screen.grid()->edit(cell());
    return screen.grid()->viewport()->findChild<QComboBox*>("Data2");
  };

  // Chosen with a tap in the drop-down.
  QComboBox* box = openEditor();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->currentText(), "A") << "the cell's name to start with";
  ASSERT_EQ(box->count(), names.size());
  for (int i = 0; i < names.size(); ++i) EXPECT_EQ(box->itemText(i), names[i]);
  EXPECT_EQ(box->model()->headerData(0, Qt::Horizontal).toString(), "Line Desc.");
  EXPECT_EQ(box->model()->headerData(1, Qt::Horizontal).toString(), "Product Line");
  box->showPopup();
  QAbstractItemView* popup = box->view();
  const QPointF at = QRectF(popup->visualRect(popup->model()->index(1, 0))).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, popup->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(popup->viewport(), &event);
  }
  EXPECT_EQ(stored(), "SASH-200");
  QCoreApplication::processEvents();
  EXPECT_EQ(cell().data().toString(), "SASH-200");

  // Typed (or scanned) and ended with Enter: kept as typed, upper case.
  box = openEditor();
  ASSERT_TRUE(box);
  box->lineEdit()->selectAll();
  for (const QChar ch : QStringLiteral("frame-1")) {
    QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(box, &key);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &enter);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(), "FRAME-1");

  // A typed name that is in the list, ended with Enter, is saved once and closes the cell.
  box = openEditor();
  ASSERT_TRUE(box);
  box->lineEdit()->setText("FRAME-10");
  QCoreApplication::sendEvent(box, &enter);
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(), "FRAME-10");

  // A stored name longer than a line editor holds is kept whole by a cell opened and left.
  const QString longName(40000, 'X');
  ASSERT_TRUE(screen.model()->setData(cell(), longName));
  box = openEditor();
  ASSERT_TRUE(box);
  screen.grid()->itemDelegateForIndex(cell())->setModelData(box, screen.model(), cell());
  EXPECT_EQ(stored().size(), longName.size());
  screen.releaseList();
}

// The cut-list screen fills the screen, as the main menu does, and every column shows its
// cells whole, also an order number longer than the grid's own width for it.
TEST(Grid, TheScreenFillsTheScreenAndShowsItsColumnsWhole) {
  TestStation t;
  CUTLIST_RECORD r = row("FRAME-200-WIDE", 2, 0, "1", "CRT 12 - C-14");
  r.ORDER = "ORDER-100045-A7-WINDOW";
  r.REMARKS = "LEFT SASH WITH GRID";
  makeList(*t, "L", {r});
  frmCUTLIST screen(*t);
  screen.bindList("L");
  screen.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen.frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
  QTableView* grid = screen.grid();
  for (int g = 0; g < kGridColumns; ++g) {
    const int c = screen.model()->modelColumn(g);
    ASSERT_GE(c, 0);
    EXPECT_GE(grid->columnWidth(c), static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c))
        << gridColumnField(g).toStdString();
  }
}

// An edit or a deletion that the database refuses (another program holds the file) is
// told, and the grid shows again what is stored instead of the change that was lost.
// On a 1024 x 768 screen every button of the cut-list screen stands on it with its caption
// whole: the notcher's ENTER WINDOW and build 100's "Batch Optimize" included.
TEST(Grid, EveryButtonFitsA1024By768Screen) {
  const struct { qint16 build, fabricate; } cases[] = {{0, 0}, {0, 1}, {Build::Site100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.build * 10 + c.fabricate);
    TestStation t;
    t->shell.machineRecord.Mfg_Number = c.build;
    t->shell.machineRecord.Fabricate = c.fabricate;
    makeList(*t, "L", {row("FRAME-200", 2, 0, "1", "CRT 12")});
    frmCUTLIST screen(*t);
    screen.bindList("L");
    screen.show();
    screen.setWindowState(Qt::WindowNoState);
    screen.resize(1024, 768);
    QCoreApplication::processEvents();
    ASSERT_EQ(screen.height(), 768);
    EXPECT_LE(screen.width(), 1024);
    for (QPushButton* b : screen.findChildren<QPushButton*>()) {
      if (!b->isVisible()) continue;
      SCOPED_TRACE(b->text().toStdString());
      const QRect at(b->mapTo(&screen, QPoint(0, 0)), b->size());
      EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(at)) << at.x() << "," << at.y();
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8);
      EXPECT_GE(b->height(), 48);
    }
  }
}

TEST(Grid, ARefusedSaveIsToldAndTheGridShowsWhatIsStored) {
  TestStation t;
  makeList(*t, "L", {row("A", 1, 0, "1"), row("B", 2, 0, "1")});
  frmCUTLIST screen(*t);
  screen.bindList("L");
  QSqlQuery(screen.model()->database()).exec("PRAGMA busy_timeout = 0");  // refused at once
  const QModelIndex qty = screen.model()->index(0, screen.model()->modelColumn(2));
  {
    HeldDatabase other(cutlistDatabasePath(*t));
    ASSERT_TRUE(other.held());
    t.dialogs->expect("NOT SAVED", msgbox::Ok);
    EXPECT_FALSE(screen.model()->setData(qty, "7"));
    EXPECT_EQ(qty.data().toString(), "1");
    t.dialogs->expect("NOT SAVED", msgbox::Ok);
    screen.grid()->setCurrentIndex(screen.model()->index(1, 0));
    for (QPushButton* b : screen.findChildren<QPushButton*>())
      if (b->property("tag").toString() == "DELETE BUTTON") b->click();
    EXPECT_EQ(screen.model()->rowCount(), 2);
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(screen.model()->setData(qty, "7"));
  screen.releaseList();
  const auto rows = readCutlistRows(*t, "L");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].QTY, 7);
}

// Text typed or pasted into a number cell is refused with its first 40 characters quoted, and
// the cell keeps its value; a long text (a remark pasted into LENGTH) was quoted whole, and
// its message box ran off the screen with its OK button out of reach.
TEST(Grid, TextInANumberCellIsRefusedAndQuotedShort) {
  const QString remark = QString("PANEL WITH GLAZING BEAD ").repeated(12);
  const struct {
    int column;
    QString typed;
    QString told;
  } cases[] = {
      {2, "abc", "\"abc\" IS NOT A NUMBER."},
      {4, remark, "\"" + remark.left(40) + "...\" IS NOT A NUMBER."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told.toStdString());
    TestStation t;
    makeList(*t, "L", {row("A", 3, 0, "1")});
    frmCUTLIST screen(*t);
    screen.bindList("L");
    const QModelIndex cell = screen.model()->index(0, screen.model()->modelColumn(c.column));
    const QString before = cell.data().toString();
    t.dialogs->expect("IS NOT A NUMBER", msgbox::Ok);
    EXPECT_FALSE(screen.model()->setData(cell, c.typed));
    EXPECT_EQ(t.dialogs->seenTexts().value(0), c.told);
    EXPECT_EQ(cell.data().toString(), before);
  }
}

// The double-click reset that the database refuses (another program holding it) says so;
// the operator had agreed to the reset and was told nothing, the CUTs left as they were.
TEST(Grid, ARefusedResetIsTold) {
  TestStation t;
  makeList(*t, "L", {row("A", 4, 3, "1")});
  HeldDatabase other(cutlistDatabasePath(*t));
  ASSERT_TRUE(other.held());
  t.dialogs->expect("NOT SAVED", msgbox::Ok);
  EXPECT_FALSE(resetCutlist(*t, "L"));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A list may hold equal rows (an order that names a piece twice): an edit or a deletion in
// the grid changes the one row it was made on, not every row equal to it.
TEST(Grid, AnEditOrADeletionChangesOnlyItsOwnRowAmongEqualRows) {
  TestStation t;
  makeList(*t, "L", {row("A", 4, 0, "1"), row("A", 4, 0, "1"), row("A", 4, 0, "1")});
  frmCUTLIST screen(*t);
  screen.bindList("L");
  EXPECT_TRUE(
      screen.model()->setData(screen.model()->index(1, screen.model()->modelColumn(2)), "7"));
  screen.grid()->setCurrentIndex(screen.model()->index(2, 0));
  for (QPushButton* b : screen.findChildren<QPushButton*>())
    if (b->property("tag").toString() == "DELETE BUTTON") b->click();
  // The key column stays out of sight.
  for (int c = 0; c < screen.model()->columnCount(); ++c)
    if (screen.model()
            ->headerData(c, Qt::Horizontal)
            .toString()
            .compare("rowid", Qt::CaseInsensitive) == 0)
      EXPECT_TRUE(screen.grid()->isColumnHidden(c));
  screen.releaseList();
  const auto rows = readCutlistRows(*t, "L");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].QTY, 4);
  EXPECT_EQ(rows[1].QTY, 7);
}

// A long list is read whole again after a DELETE or Alt+P: the rows past the first few
// hundred stay in the grid, the grid stays on its row, and the down arrow on a row in the
// middle adds no copy of it (the grid thought that row its last).
TEST(Grid, ALongListStaysWholeAfterADeleteOrAltP) {
  const struct {
    const char* what;
    std::function<void(frmCUTLIST&)> act;
    int rowsAfter;
    QString currentAfter;  // NAME of the current row
  } cases[] = {
      {"DELETE",
       [](frmCUTLIST& s) {
         for (QPushButton* b : s.findChildren<QPushButton*>())
           if (b->property("tag").toString() == "DELETE BUTTON") b->click();
       },
       399, "R0301"},
      {"Alt+P",
       [](frmCUTLIST& s) {
         QKeyEvent altP(QEvent::KeyPress, Qt::Key_P, Qt::AltModifier, "p");
         QCoreApplication::sendEvent(&s, &altP);
       },
       400, "R0300"},
  };
  std::vector<CUTLIST_RECORD> rows;
  for (int i = 0; i < 400; ++i)
    rows.push_back(row(QString("R%1").arg(i, 4, 10, QChar('0')), 2, 1, "1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    makeList(*t, "L", rows);
    frmCUTLIST screen(*t);
    screen.bindList("L");
    const int name = screen.model()->modelColumn(0);
    screen.grid()->setCurrentIndex(screen.model()->index(300, name));
    c.act(screen);
    EXPECT_EQ(screen.model()->rowCount(), c.rowsAfter);
    QModelIndex at = screen.grid()->currentIndex();
    EXPECT_EQ(screen.model()->index(at.row(), name).data().toString(), c.currentAfter);
    // The grid's last row is the list's last row.
    EXPECT_EQ(screen.model()->index(screen.model()->rowCount() - 1, name).data().toString(),
              "R0399");
    for (QPushButton* b : screen.findChildren<QPushButton*>())
      if (b->objectName() == "cmdDown") b->click();
    screen.releaseList();
    EXPECT_EQ(readCutlistRows(*t, "L").size(), size_t(c.rowsAfter));
  }
}

// Alt+P sets CUT to 0 on every row the grid shows and changes nothing else; bound to the
// open rows (after GO), the rows cut to their end keep their CUT.
TEST(Grid, AltPSetsTheCutOfEveryShownRowToZero) {
  const struct {
    const char* what;
    bool openRows;
    std::vector<int> cuts;
  } cases[] = {{"the whole list", false, {0, 0, 0, 0}}, {"its open rows", true, {0, 0, 5, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    makeList(*t, "L",
             {row("A", 4, 2, "1"), row("A", 4, 2, "1"), row("B", 5, 5, "1"), row("C", 3, 0, "2")});
    frmCUTLIST screen(*t);
    screen.bindList("L");
    if (c.openRows) screen.NGO_Click();
    QKeyEvent altP(QEvent::KeyPress, Qt::Key_P, Qt::AltModifier, "p");
    QCoreApplication::sendEvent(&screen, &altP);
    const int cut = screen.model()->modelColumn(3);
    for (int r = 0; r < screen.model()->rowCount(); ++r)
      EXPECT_EQ(screen.model()->index(r, cut).data().toInt(), 0);
    screen.releaseList();
    const auto rows = readCutlistRows(*t, "L");
    ASSERT_EQ(rows.size(), 4u);
    std::vector<int> cuts;
    for (const auto& r : rows) cuts.push_back(r.QTY_CUT);
    EXPECT_EQ(cuts, c.cuts);
    EXPECT_EQ(rows[2].QTY, 5);
    EXPECT_EQ(rows[3].NAME, "C");
  }
}
