/*
 * Checks the screen that asks a user to confirm the name before logging in. The screen is first
 * driven directly through its buttons and close box, then through Confirm_Login, where the
 * station's scripted dialogs answer in its place.
 */
#include "services/login_confirm.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "common/test_station.h"

TEST(LoginConfirmation, ButtonsAndCloseBoxAnswer) {
  TestStation t;
  struct Case {
    const char* action;
    bool canceled;
  } cases[] = {{"cmdOK", false}, {"cmdCancel", true}, {"close", true}};
  for (const Case& c : cases) {
    frmIDDisplay screen(*t);
    screen.lblName->setText("J. SMITH");
    // Starts with the opposite answer, so the action itself has to set the flag.
    screen.Canceled = !c.canceled;
    screen.show();
    if (QString(c.action) == "close")
      screen.close();
    else
      screen.findChild<QPushButton*>(c.action)->click();
    EXPECT_EQ(screen.Canceled, c.canceled) << c.action;
    EXPECT_FALSE(screen.isVisible());
  }
}

TEST(LoginConfirmation, ShowsTheCutterPictureOnlyWhenItExists) {
  TestStation t;
  {
    frmIDDisplay screen(*t);
    // The screen is never shown here, so isVisible() would be false either way; isHidden() tells
    // whether the picture itself was hidden.
    EXPECT_TRUE(screen.imgCutter->isHidden());
    EXPECT_EQ(screen.Label1->text(), "You are about to log in as:");
    EXPECT_EQ(screen.windowTitle(), "Verify ID");
  }
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(t.path("Cutter.BMP"), "BMP"));
  // A new screen is built because the first one was made before the picture existed.
  frmIDDisplay screen(*t);
  EXPECT_FALSE(screen.imgCutter->isHidden());
}

TEST(LoginConfirmation, ThroughTheSeam) {
  TestStation t;
  t.dialogs->expect("J. SMITH", msgbox::Ok).expect("J. SMITH", msgbox::Cancel);
  EXPECT_TRUE(Confirm_Login(*t, "J. SMITH"));
  EXPECT_FALSE(Confirm_Login(*t, "J. SMITH"));
}
