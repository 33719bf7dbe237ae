#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class Station;
class DrawingViewer;

// Windows colour values (0x00BBGGRR) as the system's code writes them.
namespace wincolor {
inline constexpr quint32 Red = 255, Green = 65280, Yellow = 65535, Blue = 16711680, Grey = 0x808080,
                         LightGrey = 0xC0C0C0, DrawingGrey = 0xE0E0E0;
}
QColor WinColor(quint32 bgr);

// The 3-D caption panel of the message window: a raised panel whose caption is drawn
// inside a text area that the window keeps clear of its buttons and drawings.
class CaptionPanel : public QFrame {
  Q_OBJECT
 public:
  explicit CaptionPanel(const QString& text, QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  void setAlignment(Qt::Alignment alignment);
  Qt::Alignment alignment() const { return alignment_; }
  // The area of the caption text, in the panel's coordinates.
  void setTextArea(const QRect& area);
  QRect textArea() const { return area_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  QRect area_;
};

// The operator message and progress window. One instance exists while it is loaded
// (`OPTMSG(st)`); every load starts from the design state: caption "OPTIMIZING!",
// progress bar shown, buttons, drawings, names and labels hidden, grey background.
class frmOPTMSG : public QDialog {
  Q_OBJECT
 public:
  explicit frmOPTMSG(Station& st, QWidget* parent = nullptr);

  QFrame* SSFrame1 = nullptr;
  CaptionPanel* SSPanel1 = nullptr;  // the message or task caption
  QProgressBar* ProgressBar = nullptr;
  QPushButton* SSCommand1 = nullptr;  // OK
  QPushButton* SSCommand2 = nullptr;  // NO
  DrawingViewer* DXF1 = nullptr;
  DrawingViewer* DXF2 = nullptr;
  DrawingViewer* DXF3 = nullptr;
  DrawingViewer* DXF4 = nullptr;
  QLineEdit* txtPARTA = nullptr;
  QLineEdit* txtPARTB = nullptr;
  QLineEdit* txtPARTC = nullptr;
  QLineEdit* txtPARTD = nullptr;
  QTextEdit* txtSTATS = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QTimer* tmrHOME = nullptr;

  // The window's background; with `gradient` painted as a ramp from top to bottom.
  void setBackColor(quint32 bgr, bool gradient);
  quint32 backColor() const { return backColor_; }
  void setFrameColor(quint32 bgr);
  quint32 frameColor() const { return frameColor_; }
  // The warning look of the caption: red text on a sunken panel.
  void setWarningStyle(bool on);
  bool warningStyle() const { return warning_; }
  // With OK and NO the caption keeps to the top of the panel; OK stays at its place.
  void setTwoButtons(bool on);
  // The OK button alone, centred in the caption panel.
  void centreOkButton();
  // Keeps the caption clear of the buttons and of the drawings shown beside it.
  void layoutCaption();
  bool isTopmost() const;

  // Shows the window modally until one of its buttons closes it. While it waits for the
  // operator, no other use takes it over: `OPTMSG(st)` loads a fresh window over it.
  void Show_Modal();
  bool waitingForAnswer() const { return waiting_; }

  // Hides and unloads the window (it is deleted at the next turn of the event loop);
  // the next use loads a fresh one.
  void Unload();

 protected:
  void setVisible(bool visible) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override {}  // only its buttons or its user close the window

 private:
  void activate();
  void okClicked();
  void noClicked();

  Station& st_;
  quint32 backColor_ = wincolor::Grey;
  quint32 frameColor_ = wincolor::Grey;
  bool gradient_ = false;
  bool warning_ = false;
  bool twoButtons_ = false;
  bool waiting_ = false;
  bool unloaded_ = false;
  // The window that waited for an answer when this one was loaded over it; it is the
  // loaded window again once this one goes.
  QPointer<frmOPTMSG> under_;

  friend frmOPTMSG& OPTMSG(Station& st);
};

// The loaded message window, loading it when needed (progress and direct use). A window
// that waits for the operator's answer is not handed out: a fresh one is loaded over it,
// so a second message or a progress caption neither overwrites its message nor closes it.
frmOPTMSG& OPTMSG(Station& st);
// True while a message window is loaded that is not waiting for the operator's answer.
bool OPTMSG_Loaded(Station& st);
// Unloads that window when it is loaded; a message waiting for its answer stays.
void OPTMSG_Unload(Station& st);

// The check of the current axis's scale and travel that every showing of the message window
// makes (and the homing wait before it reads the travel): a scale of 0 becomes 383.9 counts an
// inch and a travel of 0 100 in., each with a line in the error log.
void Check_Homing_Scale(Station& st);

// Sets up the window for an operator message (colour, warning style, buttons, die
// drawings). Removes the warning mark "*" from `msg`.
void Prepare_VROMSG(Station& st, frmOPTMSG& window, QString& msg, quint32 fCOLOR,
                    const QString& DXF1_NAME = {}, const QString& DXF2_NAME = {});

// The modal operator message: OK, or OK and NO for a message about measuring a part.
// Returns DIALOG_RESULT: the message for OK, "7" for NO. Through the dialog seam as
// kind "VROMSG" (answer msgbox::Ok or msgbox::No).
QString VROMSG(Station& st, QString& msg, quint32 fCOLOR, const QString& DXF1_NAME = {},
               const QString& DXF2_NAME = {});

// Sets up the window for a prompt on a green frame with one OK button.
void Prepare_Message_Caption(Station& st, frmOPTMSG& window, const QString& text);
// The modal prompt of moves that need the operator; kind "Show_Message_Caption".
void Show_Message_Caption(Station& st, const QString& text);

// Prepares the error-picture dialog of a script error and shows it (kind "ERROR_MSGBOX",
// answers msgbox::Retry or msgbox::Abort). A text with "*" is an error code whose
// picture and text are ERROR\<code>.jpg and .txt of the program folder. Returns the
// answer left in MSG_ANSWER.
qint16 ERROR_MSGBOX(Station& st, QString& text);
