#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// Changing the operator passkey (USER_PASSKEY, field 38 of vro2.ini).

// Whether an entry proves the right to change it: the master passkey of the machine
// record, or the operator passkey by value.
bool Passkey_Proven(Station& st, const QString& entry);

enum class PasskeyAccept {
  NothingEntered,  // no new passkey: nothing changes
  Changed,         // USER_PASSKEY holds the new passkey and the parameter files were written
  NotChanged,      // the old passkey does not prove the right, or the new one is unverified
  OutOfRange,      // the new passkey is no whole number that fits an operator passkey
  NoPasskey,       // the new entry is 0 (nothing, or no number, typed): no lock would open
  NotSaved,        // the parameter files could not be written; the old passkey stays
};
// ACCEPT: the new passkey (a whole number) becomes the operator passkey when the old entry
// proves the right and the new one was entered twice alike (`verified`).
PasskeyAccept Accept_Passkey(Station& st, const QString& oldEntry, const QString& newEntry,
                             bool verified);

// "SECURITY": the old passkey, then the new one twice on the masked keypad, then ACCEPT.
// It closes by ACCEPT or Cancel, and enables its opener (the machine-setup menu) again.
class frmPASSKEY : public QDialog {
  Q_OBJECT
 public:
  frmPASSKEY(Station& st, QWidget* opener);
  ~frmPASSKEY() override;

  QLabel* Label1 = nullptr;
  QLineEdit* txtPKEY5 = nullptr;  // the old passkey as entered (masked)
  QLabel* Label2 = nullptr;
  QLineEdit* txtPKEY6 = nullptr;      // the new passkey as entered (masked)
  QLineEdit* Text1 = nullptr;         // hidden: the first entry of the new passkey
  QPushButton* SSCommand1 = nullptr;  // CHANGE PASSKEY
  QPushButton* SSCommand2 = nullptr;  // ACCEPT
  QPushButton* SSCommand3 = nullptr;  // Cancel

  void SSCommand1_Click();
  void SSCommand2_Click();
  void SSCommand3_Click();
  // A value the keypad wrote into a box.
  void txtPKEY5_Change();
  void txtPKEY6_Change();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void requestKeypad(qint16 code);

  Station& st_;
  QPointer<QWidget> opener_;
  bool verified_ = false;  // the new passkey was entered twice alike
};

// Opens the screen from `opener`, which is disabled until the screen closes.
void Open_Passkey_Screen(Station& st, QWidget* opener);
