#include "shell/frm_passkey.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "services/basic.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/param_io.h"
#include "shell/parameter_files.h"

bool Passkey_Proven(Station& st, const QString& entry) {
  return Passkey_Matches(entry, st.shell.machineRecord.MyKey) ||
         Passkey_Matches(entry, qint64(st.shell.params.USER_PASSKEY));
}

PasskeyAccept Accept_Passkey(Station& st, const QString& oldEntry, const QString& newEntry,
                             bool verified) {
  if (newEntry.trimmed().isEmpty()) return PasskeyAccept::NothingEntered;
  // A new passkey whose second entry was left (the keypad cancelled) may hold a slip of the
  // finger that nobody can type again; taken, it was reported as changed.
  if (!Passkey_Proven(st, oldEntry) || !verified) return PasskeyAccept::NotChanged;
  const double value = Val(newEntry);
  if (value < -32768.5 || value > 32767.5) return PasskeyAccept::OutOfRange;
  // Rounded, a passkey typed with a fraction (12.5) became another one (12), and the passkey
  // the operator typed twice opened nothing.
  if (value != std::floor(value)) return PasskeyAccept::OutOfRange;
  const qint32 whole = RoundHalfEven(value);
  if (whole < -32768 || whole > 32767) return PasskeyAccept::OutOfRange;
  // The keypad hands over 0 for an entry left untouched or typed without a digit; as the
  // operator passkey it would open nothing, and the operators would be locked out.
  if (whole == 0) return PasskeyAccept::NoPasskey;
  const qint16 old = st.shell.params.USER_PASSKEY;
  st.shell.params.USER_PASSKEY = qint16(whole);
  if (!Update_defaults(st)) {
    // The new passkey would hold only until the next start: the old one stays in force, on
    // disk too, for vro2.ini is written first and may already hold the new one.
    st.shell.params.USER_PASSKEY = old;
    if (!writeParameterFile(st, st.files.iniPath(QStringLiteral("vro2.ini")), vro2Text(st), true))
      Write_Error_Log(st, QStringLiteral("Accept_Passkey: vro2.ini not restored"));
    return PasskeyAccept::NotSaved;
  }
  return PasskeyAccept::Changed;
}

namespace {

QLabel* whiteLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setStyleSheet(QStringLiteral("color: white;"));
  label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  return label;
}

// The passkeys are never shown: the boxes show one mark per character.
QLineEdit* passkeyBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setEchoMode(QLineEdit::Password);
  box->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  return box;
}

}  // namespace

frmPASSKEY::frmPASSKEY(Station& st, QWidget* opener) : QDialog(nullptr), st_(st), opener_(opener) {
  setObjectName(QStringLiteral("frmPASSKEY"));
  setWindowTitle(QStringLiteral("SECURITY"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FromSystemColour(0x000000C0));
  setPalette(pal);
  // 6045 x 4215 twips.
  resize(403, 281);

  Label1 = whiteLabel(this, "Label1", QStringLiteral("OLD PASSKEY"));
  txtPKEY5 = passkeyBox(this, "txtPKEY5");
  txtPKEY5->installEventFilter(this);
  Label2 = whiteLabel(this, "Label2", QStringLiteral("NEW PASSKEY"));
  txtPKEY6 = passkeyBox(this, "txtPKEY6");
  Text1 = passkeyBox(this, "Text1");
  Text1->hide();
  SSCommand1 = Touch_Button(this, QStringLiteral("SSCommand1"), QStringLiteral("CHANGE PASSKEY"));
  SSCommand2 = Touch_Button(this, QStringLiteral("SSCommand2"), QStringLiteral("ACCEPT"));
  SSCommand3 = Touch_Button(this, QStringLiteral("SSCommand3"), QStringLiteral("Cancel"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(txtPKEY5, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(txtPKEY6, 1, 1);
  grid->addWidget(SSCommand1, 2, 0, 1, 2);
  grid->addWidget(SSCommand2, 3, 0);
  grid->addWidget(SSCommand3, 3, 1);

  connect(SSCommand1, &QPushButton::clicked, this, &frmPASSKEY::SSCommand1_Click);
  connect(SSCommand2, &QPushButton::clicked, this, &frmPASSKEY::SSCommand2_Click);
  connect(SSCommand3, &QPushButton::clicked, this, &frmPASSKEY::SSCommand3_Click);

  // The keypad writes its entries here and the screen's logic goes on from them; an
  // entry equal to the box's text counts as an entry too.
  st_.services.KEYPAD_TARGETS[KP_NEW_PASSKEY] = {[this](const QString& text) {
                                                   txtPKEY5->setText(text);
                                                   txtPKEY5_Change();
                                                 },
                                                 [this] { return txtPKEY5->text(); }};
  st_.services.KEYPAD_TARGETS[KP_CONFIRM_PASSKEY] = {[this](const QString& text) {
                                                       txtPKEY6->setText(text);
                                                       txtPKEY6_Change();
                                                     },
                                                     [this] { return txtPKEY6->text(); }};
  Text1->clear();
}

frmPASSKEY::~frmPASSKEY() {
  st_.services.KEYPAD_TARGETS.erase(KP_NEW_PASSKEY);
  st_.services.KEYPAD_TARGETS.erase(KP_CONFIRM_PASSKEY);
}

void frmPASSKEY::requestKeypad(qint16 code) {
  Show_Keypad(st_, KeypadRequest(code, QStringLiteral("ENTER PASSKEY")));
}

void frmPASSKEY::SSCommand1_Click() {
  txtPKEY5->clear();
  // The change starts anew: the new passkey is asked for twice again. A first entry kept
  // from an earlier change (one ACCEPT refused, or one the operator left to start over) was
  // compared with the next new passkey, and one typed once was answered PASSKEYS DO NOT MATCH.
  Text1->clear();
  verified_ = false;
  MsgBox(st_.dialogs(), QStringLiteral("PLEASE ENTER THE CURRENT PASSKEY."), msgbox::OkOnly,
         QStringLiteral("CURRENT PASSKEY"));
  requestKeypad(KP_NEW_PASSKEY);
}

void frmPASSKEY::txtPKEY5_Change() {
  if (txtPKEY5->text().isEmpty()) return;
  if (!Passkey_Proven(st_, txtPKEY5->text())) {
    MsgBox(st_.dialogs(), QStringLiteral("INVALID PASSKEY"), msgbox::OkOnly,
           QStringLiteral("WARNING"));
    return;
  }
  MsgBox(st_.dialogs(), QStringLiteral("ENTER NEW PASSKEY"), msgbox::OkOnly,
         QStringLiteral("CHANGE PASSKEY"));
  requestKeypad(KP_CONFIRM_PASSKEY);
}

void frmPASSKEY::txtPKEY6_Change() {
  const QString entry = txtPKEY6->text();
  if (Text1->text().isEmpty()) {
    Text1->setText(entry);
    MsgBox(st_.dialogs(), QStringLiteral("PLEASE ENTER THE NEW PASSKEY FOR VERIFICATION."),
           msgbox::OkOnly, QStringLiteral("CURRENT PASSKEY"));
    requestKeypad(KP_CONFIRM_PASSKEY);
    return;
  }
  if (entry != Text1->text()) {
    MsgBox(st_.dialogs(), QStringLiteral("PASSKEYS DO NOT MATCH, Please Re-Enter."),
           msgbox::Exclamation, QStringLiteral("INVALID PASSKEY"));
    Text1->clear();
    SSCommand1_Click();
    return;
  }
  verified_ = true;
  MsgBox(st_.dialogs(), QStringLiteral("PRESS ACCEPT TO CHANGE!"));
}

void frmPASSKEY::SSCommand2_Click() {
  switch (Accept_Passkey(st_, txtPKEY5->text(), txtPKEY6->text(), verified_)) {
    case PasskeyAccept::NothingEntered:
      break;
    case PasskeyAccept::Changed:
      MsgBox(st_.dialogs(), QStringLiteral("PASSKEY HAS BEEN CHANGED"), msgbox::OkOnly,
             QStringLiteral("PASSWORD CHANGE VERIFICATION"));
      break;
    case PasskeyAccept::NotChanged:
    case PasskeyAccept::NotSaved:
    case PasskeyAccept::NoPasskey:
      MsgBox(st_.dialogs(), QStringLiteral("PASSKEY HAS NOT BEEN CHANGED"), msgbox::OkOnly,
             QStringLiteral("PASSWORD CHANGE FAILED"));
      break;
    case PasskeyAccept::OutOfRange:
      // The screen stays open for another try; the passkey is not logged.
      Log_Fault(st_, QStringLiteral("frmPASSKEY: the new passkey is out of range"));
      MsgBox(st_.dialogs(),
             QStringLiteral("THE NEW PASSKEY MUST BE A WHOLE NUMBER FROM -32768 TO 32767."),
             msgbox::Critical, QStringLiteral("PASSWORD CHANGE FAILED"));
      return;
  }
  close();
}

void frmPASSKEY::SSCommand3_Click() {
  close();
}

void frmPASSKEY::reject() {
  // Esc leaves as Cancel does; the dialog's own reject only hid the screen, and the
  // machine-setup menu stayed disabled.
  if (opener_) opener_->setEnabled(true);
  QDialog::reject();
}

void frmPASSKEY::closeEvent(QCloseEvent* event) {
  if (opener_) opener_->setEnabled(true);
  QDialog::closeEvent(event);
}

bool frmPASSKEY::eventFilter(QObject* watched, QEvent* event) {
  // A tap on the old passkey's box starts the change, as CHANGE PASSKEY does.
  if (watched == txtPKEY5 && event->type() == QEvent::MouseButtonRelease) {
    SSCommand1_Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Open_Passkey_Screen(Station& st, QWidget* opener) {
  if (opener) opener->setEnabled(false);
  auto* screen = new frmPASSKEY(st, opener);
  screen->show();
  // Centred on the display.
  if (const QScreen* display = screen->screen())
    screen->move(display->geometry().center() - screen->rect().center());
}
