/*
 * Shows part names from MATERIAL.MDB page by page on a fixed set of buttons. The constructor sizes
 * the panel, builds the buttons once and loads page 0; the arrows change page_ and
 * Load_material_names relabels the same buttons. A press leaves its button's text in DIALOG_RESULT
 * and accepts the dialog.
 */
#include "optimizer/frm_material_select.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/station.h"

namespace {

// The picker is laid out in twips, as its screen sizes are given; 15 twips make a pixel.
constexpr int kTwipsPerPixel = 15;
int px(int twips) {
  return twips / kTwipsPerPixel;
}

}  // namespace

QStringList Material_Page_Names(Station& st, int page) {
  Database db;
  QStringList names;
  if (!openStationDatabase(db, st, "MATERIAL.MDB")) return names;
  // rowid breaks ties between equal names, so rows keep one order from page to page and none is
  // repeated or passed over. Page 2 skips 150 rows; a negative page reads page 0.
  auto q = db.select("SELECT PART_NAME FROM EXTRUSION ORDER BY PART_NAME, rowid LIMIT ? OFFSET ?",
                     {kMaterialButtonsPerPage, qMax(0, page) * kMaterialButtonsPerPage});
  while (q && q->next()) names << q->value(0).toString();
  return names;
}

frmMATERIAL_SELECT::frmMATERIAL_SELECT(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName("frmMATERIAL_SELECT");
  setWindowTitle("MATERIAL SELECT");
  // Cleared first, so that closing without a press leaves no earlier result behind.
  st.services.DIALOG_RESULT.clear();

  panel_ = new QWidget(this);
  panel_->setObjectName("pnlBUTTONS");
  arrows_ = new QWidget(this);
  auto* arrowLayout = new QVBoxLayout(arrows_);
  auto* up = new QPushButton("▲", arrows_);
  up->setObjectName("cmdUP");
  auto* down = new QPushButton("▼", arrows_);
  down->setObjectName("cmdDOWN");
  for (QPushButton* b : {up, down}) {
    b->setMinimumSize(96, 96);
    arrowLayout->addWidget(b);
  }
  connect(up, &QPushButton::clicked, this, &frmMATERIAL_SELECT::Up_Click);
  connect(down, &QPushButton::clicked, this, &frmMATERIAL_SELECT::Down_Click);

  // The order matters: the buttons are sized from the panel, and the names need the buttons.
  placeOnScreen();
  Build_Material_Buttons();
  Load_material_names();
}

void frmMATERIAL_SELECT::placeOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  int panelHeight;
  // 11500 twips are about 767 pixels, so a screen 768 high (11520) gets a centred dialog, here
  // with a panel 691 high. One 600 high is filled, with a panel of 600 - 33 = 567.
  if (area.height() * kTwipsPerPixel > 11500) {
    const QSize size(area.width() * 85 / 100, area.height() * 95 / 100);
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    panelHeight = area.height() * 90 / 100;
  } else {
    setGeometry(area);
    panelHeight = area.height() - px(500);
  }
  panel_->setGeometry(px(240), px(240), width() * 85 / 100, panelHeight);
  const QSize arrows = arrows_->sizeHint();
  arrows_->setGeometry(panel_->geometry().right() + 1 + px(80),
                       panel_->y() + (panelHeight - arrows.height()) / 2, arrows.width(),
                       arrows.height());
}

void frmMATERIAL_SELECT::Build_Material_Buttons() {
  // The divisors 15.0 and 5.0 are the rows and columns and must change with those constants; the
  // last division turns twips into pixels. A panel of 739 by 691 pixels gives buttons of 142 by
  // 42.
  const int height = qRound((panel_->height() * kTwipsPerPixel - 1000) / 15.0 / kTwipsPerPixel);
  const int width = qRound((panel_->width() * kTwipsPerPixel - 400) / 5.0 / kTwipsPerPixel);
  for (int i = 0; i < kMaterialButtonRows; ++i) {
    for (int j = 0; j < kMaterialButtonColumns; ++j) {
      auto* b = new QPushButton(panel_);
      b->setObjectName(QString("cmdPART%1").arg(buttons_.size()));
      b->setGeometry(j * (width + px(40)) + px(120), i * (height + px(40)) + px(240), width,
                     height);
      QFont f = b->font();
      f.setBold(true);
      b->setFont(f);
      connect(b, &QPushButton::clicked, this, [this, b] {
        st_.services.DIALOG_RESULT = b->text();
        accept();
      });
      buttons_ << b;
    }
  }
}

void frmMATERIAL_SELECT::Load_material_names() {
  const QStringList names = Material_Page_Names(st_, page_);
  for (int i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setVisible(i < names.size());
    buttons_[i]->setText(i < names.size() ? names[i] : QString());
  }
}

void frmMATERIAL_SELECT::Up_Click() {
  page_ = qMax(0, page_ - 1);
  Load_material_names();
}

void frmMATERIAL_SELECT::Down_Click() {
  // isHidden tells whether the button itself was hidden, even while the dialog is not yet shown,
  // which isVisible would not.
  if (buttons_.last()->isHidden()) return;  // this page holds the last parts
  ++page_;
  Load_material_names();
}
