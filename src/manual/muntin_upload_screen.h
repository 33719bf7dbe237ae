#pragma once

#include <QWidget>

#include "manual/muntin_upload.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Station;

// The window drawing of the muntin upload: the drawn lines in logical units, scaled into
// the widget.
class MuntinDrawing : public QWidget {
  Q_OBJECT
 public:
  explicit MuntinDrawing(QWidget* parent = nullptr);
  QList<MuntinLine> lines;
  int lineWidth = 3;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The muntin upload screen " Halvorn Upload": MOVE steps through the muntins of one window
// and draws each; after the last it reports the window finished and returns to the main
// menu. It shows the live position of the current axis; it moves nothing.
class Upload_move : public QWidget {
  Q_OBJECT
 public:
  Upload_move(Station& st, const MuntinUploadLists& lists, QWidget* parent = nullptr);
  ~Upload_move() override;

  void UPload_go_Click();
  void MAIN_MENU_Click();
  void Timer1_Timer();
  void Timer2_Timer();
  // Empty procedures kept for their callers' names.
  void time2_Timer(int) {}
  void Activate_relays2() {}

  const MuntinUpload& upload() const { return upload_; }
  MuntinDrawing* drawing() const { return Window_data_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void sync();
  void finishWindow();
  void showMainMenu();

  Station& st_;
  MuntinUpload upload_;
  bool firstTick_ = true;
  qint32 lastCount_ = 0;
  bool haveCount_ = false;

  MuntinDrawing* Window_data_ = nullptr;
  QLineEdit* Text1_ = nullptr;
  QLineEdit* Text2_ = nullptr;
  QLineEdit* Text3_ = nullptr;
  QLineEdit* Text4_ = nullptr;
  QLineEdit* Text5_ = nullptr;
  QLineEdit* Text6_ = nullptr;
  QLabel* Label2_ = nullptr;
  QLabel* Label3_ = nullptr;
  QLabel* Label4_ = nullptr;
  QLabel* Label5_ = nullptr;
  QList<QCheckBox*> checks_;
  QTimer* Timer1_ = nullptr;
  QTimer* Timer2_ = nullptr;
};

// Shows the muntin upload screen for a window's lists.
Upload_move& Open_Muntin_Upload(Station& st, const MuntinUploadLists& lists);
