#include "cutlists/frm_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/order_fields.h"
#include "platform/db/database.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

namespace {

// The boxes whose fractions are read as decimals when they are left, and the grid
// settings three of them keep.
const QStringList kSizeBoxes{"txtWidth",     "txtHeight",    "txtWoffset", "txtHoffset",
                             "txtGridWidth", "txtBarDeduct", "txtCutback"};

QPointer<frmWINDOW>& windowScreen() {
  static QPointer<frmWINDOW> screen;
  return screen;
}

}  // namespace

QLineEdit* frmWINDOW::addBox(QWidget* panel, const QString& name, const QString& caption,
                             const QString& tip) {
  auto* grid = static_cast<QGridLayout*>(panel->layout());
  const int row = grid->rowCount();
  auto* label = new QLabel(caption, panel);
  label->setObjectName(QStringLiteral("lbl") + name.mid(3));
  auto* box = new QLineEdit(panel);
  box->setObjectName(name);
  box->setToolTip(tip);
  grid->addWidget(label, row, 0);
  grid->addWidget(box, row, 1);
  boxes_[name] = box;
  box->installEventFilter(this);
  connect(box, &QLineEdit::editingFinished, this, [this, name] { leaveBox(name); });
  return box;
}

frmWINDOW::frmWINDOW(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("frmWINDOW"));
  setWindowTitle(QStringLiteral("ENTER WINDOW"));
  setProperty("tag", QStringLiteral("ENTER WINDOW SCREEN"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  setBackground(false);
  const auto& p = st.shell.params;
  const auto& m = st.shell.machineRecord;

  auto* layout = new QHBoxLayout(this);
  auto* windowPanel = new QGroupBox(QStringLiteral("WINDOW"), this);
  windowPanel->setLayout(new QGridLayout);
  auto* gridPanel = new QGroupBox(QStringLiteral("GRID"), this);
  gridPanel->setLayout(new QGridLayout);
  layout->addWidget(windowPanel);
  layout->addWidget(gridPanel);

  addBox(windowPanel, "txtOrder", "ORDER", {});
  addBox(windowPanel, "txtPartName", "PART", "Muntin Material Name");
  addBox(windowPanel, "txtFinish", "FINISH", "Color");
  addBox(windowPanel, "txtBin", "BIN", "Storage Location to place Parts");
  addBox(windowPanel, "txtQty", "QUANTITY", "Window Quantity");
  addBox(windowPanel, "txtWidth", "WIDTH", "Glazing Width");
  addBox(windowPanel, "txtHeight", "HEIGHT", "Glazing Height");
  addBox(gridPanel, "txtHorzLites", "# LITES WIDE", "Number of Horizontal Openings");
  addBox(gridPanel, "txtVertLites", "# LITES HIGH", "Number of Vertical Openings");
  addBox(gridPanel, "txtCutback", "CUT BACK", "Spacer Allowance");
  addBox(gridPanel, "txtGridWidth", "GRID WIDTH", "Overall visible width of muntin");
  addBox(gridPanel, "txtBarDeduct", "GRID DEDUCT", {});
  addBox(gridPanel, "txtWoffset", "WIDTH OFFSET", {});
  addBox(gridPanel, "txtHoffset", "HEIGHT OFFSET", {});
  for (const char* lites : {"txtHorzLites", "txtVertLites"}) {
    QLineEdit* b = box(lites);
    connect(b, &QLineEdit::textEdited, this, [b](const QString& t) {
      if (Val(t) < 1) b->setText(QStringLiteral("1"));
    });
  }

  stylePanel_ = new QFrame(this);
  auto* styleLayout = new QVBoxLayout(stylePanel_);
  optEqualLength_ = new QRadioButton(QStringLiteral("EQUAL LENGTH"), stylePanel_);
  optEqualLength_->setObjectName(QStringLiteral("optEqualLength"));
  optEqualLite_ = new QRadioButton(QStringLiteral(" EQUAL LITE"), stylePanel_);
  optEqualLite_->setObjectName(QStringLiteral("optEqualLite"));
  styleLayout->addWidget(optEqualLength_);
  styleLayout->addWidget(optEqualLite_);
  connect(optEqualLength_, &QRadioButton::toggled, this,
          [this](bool on) { st_.shell.params.EQUAL_LENGTH = on ? -1 : 0; });
  layout->addWidget(stylePanel_);

  auto* buttons = new QVBoxLayout;
  auto button = [&](const QString& name, const QString& caption) {
    QPushButton* b = Touch_Button(this, name, caption);
    buttons->addWidget(b);
    return b;
  };
  connect(button("cmdCancel", "CANCEL"), &QPushButton::clicked, this, [this] { Cancel_Click(); });
  connect(button("cmdAdd", "ADD TO LIST"), &QPushButton::clicked, this,
          [this] { AddToList_Click(); });
  connect(button("cmdDone", "DONE"), &QPushButton::clicked, this, [this] { Done_Click(); });
  layout->addLayout(buttons);

  // The style, and the defaults of a window.
  const bool fishMouth = p.FISH_MOUTH != 0;
  stylePanel_->setVisible(fishMouth);
  optEqualLength_->setChecked(p.EQUAL_LENGTH != 0);
  optEqualLite_->setChecked(p.EQUAL_LENGTH == 0);
  box("txtBarDeduct")->setEnabled(fishMouth);
  findChild<QLabel*>("lblBarDeduct")->setVisible(fishMouth);
  auto format = [&](double x) { return Format(x, p.LENGTH_FORMAT); };
  box("txtPartName")->setText(p.CUR_PART_NAME[qBound<int>(0, st.machine.CURRENT_AXIS, 3)]);
  box("txtFinish")->setText(QStringLiteral("WHITE"));
  box("txtBin")->setText(QStringLiteral("NONE"));
  box("txtQty")->setText(QStringLiteral("1"));
  box("txtWidth")->setText(format(36));
  box("txtHeight")->setText(format(48));
  box("txtHorzLites")->setText(QStringLiteral("3"));
  box("txtVertLites")->setText(QStringLiteral("4"));
  box("txtCutback")->setText(format(p.CUTBACK * p.UNIT_FACTOR));
  box("txtBarDeduct")->setText(format(p.GRID_DEDUCT * p.UNIT_FACTOR));
  box("txtGridWidth")->setText(format(p.GRID_WIDTH * p.UNIT_FACTOR));
  box("txtWoffset")->setText(format(0));
  box("txtHoffset")->setText(format(0));

  // The list shown names the order; its current row gives the window.
  frmCUTLIST& list = cutlistScreen(st);
  QString order = list.caption();
  if (m.Mfg_Number == Build::Site7)
    order = order.size() < 15 ? QStringLiteral("REMAKE ORDER") : order.trimmed().left(15);
  box("txtOrder")->setText(order);
  const QModelIndex current = list.grid()->currentIndex();
  if (list.model() && list.model()->rowCount() > 0) {
    const int row = current.isValid() ? current.row() : 0;
    auto value = [&](const char* column) {
      return list.model()->data(list.model()->index(row, list.model()->fieldIndex(column)));
    };
    box("txtOrder")->setText(value("ORDER").toString());
    box("txtPartName")->setText(value("NAME").toString());
    box("txtFinish")->setText(value("FINISH").toString());
    box("txtWidth")->setText(format(value("LENGTH").toDouble()));
    box("txtHeight")->setText(format(value("LENGTH").toDouble()));
    box("txtQty")->setText(value("QTY").toString());
    box("txtBin")->setText(value("BIN_INFO").toString());
  }
}

void frmWINDOW::setBackground(bool adding) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, adding ? QColor(128, 128, 255) : QColor(0, 0, 128));
  setPalette(pal);
}

MuntinWindow frmWINDOW::window() const {
  auto value = [&](const char* name) { return Val(box(name)->text()); };
  MuntinWindow w;
  w.order = box("txtOrder")->text();
  w.part = box("txtPartName")->text();
  w.finish = box("txtFinish")->text();
  w.bin = box("txtBin")->text();
  w.quantity = RoundHalfEven(value("txtQty"));
  w.width = value("txtWidth");
  w.height = value("txtHeight");
  w.widthOffset = value("txtWoffset");
  w.heightOffset = value("txtHoffset");
  w.litesWide = RoundHalfEven(value("txtHorzLites"));
  w.litesHigh = RoundHalfEven(value("txtVertLites"));
  w.gridWidth = value("txtGridWidth");
  w.gridDeduct = value("txtBarDeduct");
  // The notch style cuts back what the box says; the fish mouth what is stored. The boxes
  // hold display units (millimetres on a metric station), the settings inches.
  const Parameters& p = st_.shell.params;
  w.cutback = p.FISH_MOUTH != 0 ? p.CUTBACK * p.unitFactor() : value("txtCutback");
  return w;
}

MuntinStyle frmWINDOW::style() const {
  return {st_.shell.params.FISH_MOUTH != 0, optEqualLength_->isChecked()};
}

// The boxes are destroyed after this screen's own members, and a focused one loses its
// focus on the way: its leaving must not run on the half-destroyed screen.
frmWINDOW::~frmWINDOW() {
  for (const auto& [name, box] : boxes_) {
    box->disconnect(this);
    box->removeEventFilter(this);
  }
}

void frmWINDOW::leaveBox(const QString& name) {
  if (!kSizeBoxes.contains(name)) return;
  QLineEdit* b = box(name);
  QString text = b->text();
  // Either bar makes a fraction (12 3/4, 12 3\4): a fraction left as typed would read with
  // its blank skipped, 123 for 12 3\4.
  if (text.contains(u'/') || text.contains(u'\\')) b->setText(GET_DECIMAL(text));
  auto& p = st_.shell.params;
  float* setting = name == "txtGridWidth"   ? &p.GRID_WIDTH
                   : name == "txtBarDeduct" ? &p.GRID_DEDUCT
                   : name == "txtCutback"   ? &p.CUTBACK
                                            : nullptr;
  // The settings are inches and the box shows them in display units: a box still showing its
  // setting leaves it as it is.
  const double shown = Val(b->text());
  if (setting && shown != Val(Format(*setting * p.unitFactor(), p.LENGTH_FORMAT))) {
    *setting = float(shown / p.unitFactor());
    Update_defaults(st_);
  }
}

bool frmWINDOW::AddToList_Click() {
  // The adding lets events run while it waits: a GO or a new ENTER WINDOW meanwhile closes
  // this screen only when the adding has returned.
  bool added = false;
  adding_.run(*this, [&] { added = addToList(); });
  return added;
}

bool frmWINDOW::holdClose() {
  if (!adding_.hold()) return false;
  hide();
  return true;
}

bool frmWINDOW::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
      // After the event: a tap's press that gave the focus would place the cursor over it.
      QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmWINDOW::closeEvent(QCloseEvent* event) {
  if (holdClose()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool frmWINDOW::addToList() {
  for (const QString& name : kSizeBoxes) leaveBox(name);
  const MuntinStyle s = style();
  if (const auto refusal = checkMuntinWindow(window(), s)) {
    MsgBox(st_.dialogs(), refusal->message);
    box(refusal->control)->setFocus();
    return false;
  }
  setBackground(true);
  if (st_.shell.machineRecord.Mfg_Number == Build::Site7 && box("txtOrder")->text().size() < 15) {
    box("txtOrder")->setText(QStringLiteral("REMAKE ORDER"));
    box("txtFinish")->setText(box("txtOrder")->text().left(6));
  }
  // The notch style's cut back is the box's: the leaving above has stored it.
  // A bar that cannot be cut keeps the whole window out of the list.
  const auto refuse = [&](const QString& why) {
    MsgBox(st_.dialogs(), QStringLiteral("THE WINDOW WAS NOT ADDED.\n") + why);
    setBackground(false);
    return false;
  };
  if (const QString why = muntinMisfit(window()); !why.isEmpty()) return refuse(why);
  const std::vector<CUTLIST_RECORD> rows = muntinRows(window(), s, st_.shell.params.LENGTH_FORMAT);
  bool added = false;
  for (const CUTLIST_RECORD& r : rows)
    if (const QString why = impossiblePiece(r.QTY, r.LENGTH); !why.isEmpty()) return refuse(why);
  if (const QString why = muntinMisfit(rows); !why.isEmpty()) return refuse(why);
  frmCUTLIST& list = cutlistScreen(st_);
  const QString table = list.caption();
  // The cut-list screen shows no list (a new list's name cancelled): there is nowhere to add
  // the window, which the cut-list screen's own GO says in these words.
  if (table.isEmpty()) return refuse(QStringLiteral("PLEASE ENTER OR LOAD A LIST"));
  Database db;
  if (openCutlistDatabase(st_, db) && db.transaction()) {
    added = appendCutlistRows(db, table, rows) && db.commit();
    if (!added) db.rollback();  // which keeps the failure's reason for the message
  }
  if (!added) {
    MsgBox(st_.dialogs(), QStringLiteral("THE WINDOW COULD NOT BE ADDED TO THE LIST ") + table +
                              QStringLiteral(".\n") + db.lastError().description);
  } else {
    list.bindList(table);
    list.grid()->selectRow(list.model()->rowCount() - 1);
  }
  box("txtWidth")->setFocus();
  QApplication::beep();
  Delay(st_.clock(), 1);
  setBackground(false);
  return added;
}

void frmWINDOW::Done_Click() {
  cutlistScreen(st_).show();
  hide();
}

void frmWINDOW::Cancel_Click() {
  close();
}

void Unload_Window_Screen() {
  const QPointer<frmWINDOW> screen = windowScreen();
  windowScreen() = nullptr;
  if (screen && !screen->holdClose()) delete screen;
}

void Open_Window_Screen(Station& st) {
  // Every opening loads the screen afresh.
  Unload_Window_Screen();
  windowScreen() = new frmWINDOW(st);
  windowScreen()->show();
  windowScreen()->box("txtWidth")->setFocus();
}
