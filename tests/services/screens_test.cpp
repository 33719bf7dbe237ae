#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "common/test_station.h"
#include "services/front_screen.h"
#include "services/screens.h"

namespace {

QList<QWidget*> Placeholders() {
  QList<QWidget*> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "placeholder" && w->isVisible()) open << w;
  return open;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

TEST(ScreenRegistry, OpensTheRegisteredScreenOrOnePlaceholderPerScreenInFront) {
  TestStation t;
  QWidget opener;
  opener.show();
  QStringList opened;
  t->screens.add("BUILT", [&](Station&, QWidget* from) {
    opened << (from == &opener ? "BUILT from opener" : "BUILT");
  });
  EXPECT_TRUE(Open_Screen(*t, "BUILT", &opener));
  EXPECT_EQ(opened, QStringList{"BUILT from opener"});
  EXPECT_TRUE(Placeholders().isEmpty());

  // A screen nobody registered: its placeholder, once however often it is opened, and
  // in front of its opener each time.
  EXPECT_FALSE(Open_Screen(*t, "TO COME", &opener));
  Settle();
  ASSERT_EQ(Placeholders().size(), 1);
  QWidget* placeholder = Placeholders().front();
  EXPECT_EQ(placeholder->windowTitle(), Placeholder_Caption("TO COME"));
  opener.activateWindow();
  Settle();
  EXPECT_FALSE(Open_Screen(*t, "TO COME", &opener));
  Settle();
  EXPECT_EQ(Placeholders(), QList<QWidget*>{placeholder});
  EXPECT_EQ(QApplication::activeWindow(), placeholder);

  // Each screen has its own.
  Open_Screen(*t, "ANOTHER", &opener);
  EXPECT_EQ(Placeholders().size(), 2);
  for (QWidget* w : Placeholders()) w->close();
  Settle();
  EXPECT_TRUE(Placeholders().isEmpty());
}

TEST(ScreenRegistry, APlaceholderGivesItsOpenerBackWhenItCloses) {
  TestStation t;
  QWidget opener;
  opener.show();
  // A screen that disables itself while the next one is open.
  opener.setEnabled(false);
  QWidget* placeholder = Show_Placeholder(
      *t, &opener, "DROP BINS", {{"EXTRA", [&] { opener.setWindowTitle("extra pressed"); }}});
  placeholder->findChild<QPushButton*>("EXTRA")->click();
  EXPECT_EQ(opener.windowTitle(), "extra pressed");
  EXPECT_FALSE(opener.isEnabled());
  placeholder->findChild<QPushButton*>("RETURN")->click();
  EXPECT_TRUE(opener.isEnabled());
  Settle();
  EXPECT_TRUE(Placeholders().isEmpty());

  // Opened first from nowhere, then by a screen that waits for it: that screen is given back.
  Show_Placeholder(*t, nullptr, "SELECT LIST");
  opener.setEnabled(false);
  placeholder = Show_Placeholder(*t, &opener, "SELECT LIST");
  placeholder->findChild<QPushButton*>("RETURN")->click();
  EXPECT_TRUE(opener.isEnabled());
  Settle();
}

namespace {

struct Recorder : FrontScreen {
  explicit Recorder(QString name) : name(std::move(name)) {}
  void refreshPositions() override { seen << name + " refresh"; }
  void showProgress(int percent) override { seen << name + QString(" %1").arg(percent); }
  QString name;
  static inline QStringList seen;
};

}  // namespace

TEST(FrontScreen, TheLastScreenShownIsToldUntilItCloses) {
  TestStation t;
  Recorder::seen.clear();
  t->front().refreshPositions();  // nobody in front: the null screen
  Recorder menu("menu"), production("production");
  t->frontScreens.shown(menu);
  t->frontScreens.shown(production);
  t->front().refreshPositions();
  t->front().showProgress(40);
  t->front().endProgress();  // not overridden: nothing happens
  t->frontScreens.closed(production);
  t->front().refreshPositions();
  // Shown again, the menu stays in front once.
  t->frontScreens.shown(menu);
  t->frontScreens.closed(menu);
  t->front().refreshPositions();
  EXPECT_EQ(Recorder::seen, (QStringList{"production refresh", "production 40", "menu refresh"}));
}
