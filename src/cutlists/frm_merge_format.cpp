/*
 * Shows the stored settings for reading merge files, lets them be tried on a sample file and
 * writes them back. The constructor fills the boxes from loadMergeFormat, and form() gathers them
 * into the same structure again for both the test and DONE. TEST MERGE passes that structure to
 * testMergeFile and shows the result, while DONE gives it to applyMergeFormat and then saves the
 * parameters. Which boxes are visible or enabled follows the format and the bin checkbox.
 * Open_Merge_Format keeps the main menu disabled for as long as the dialog exists.
 */
#include "cutlists/frm_merge_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "cutlists/merge_files.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "services/window_helpers.h"
#include "shell/parameter_files.h"

namespace {

// The boxes are editable so that a stored value missing from the list, such as another delimiter
// or mask, can still be shown and typed; setCurrentText on a fixed list would ignore it.
QComboBox* editableCombo(QWidget* parent, const QString& name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->addItems(items);
  return box;
}

QLineEdit* textBox(QWidget* parent, const QString& name) {
  auto* box = new QLineEdit(parent);
  // The object name is more than a label: NGO_Click finds the box to focus by the control name in
  // the error, so a changed name loses that jump.
  box->setObjectName(name);
  return box;
}

}  // namespace

// The order matters: the boxes are filled before the format and checkbox signals are connected,
// the two handlers are then run by hand, and the stored mask goes in last.
Frm_Merge_Format::Frm_Merge_Format(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName(QStringLiteral("Frm_Merge_Format"));
  setWindowTitle(QStringLiteral("Merge File Format"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QGridLayout(this);

  Combo2_ = editableCombo(this, QStringLiteral("Combo2"), mergeFormatNames());
  layout->addWidget(new QLabel(QStringLiteral("Format"), this), 0, 0);
  layout->addWidget(Combo2_, 0, 1, 1, 2);
  delimiterLabel_ = new QLabel(QStringLiteral("Delimiter"), this);
  Combo1_ = editableCombo(
      this, QStringLiteral("Combo1"),
      {QStringLiteral(","), QStringLiteral("/"), QStringLiteral("'"), QStringLiteral("\""),
       QStringLiteral("250"), QStringLiteral("251"), QStringLiteral("252"), QStringLiteral("253"),
       QStringLiteral("254"), QStringLiteral("255")});
  layout->addWidget(delimiterLabel_, 0, 3);
  layout->addWidget(Combo1_, 0, 4);

  // The machine type changes just the caption of column 7; its index and its boxes stay the same.
  const bool notcher = st.shell.machineRecord.Fabricate != 0;
  const QStringList columns{
      QStringLiteral("Part Name"), QStringLiteral("Finish"),
      QStringLiteral("Length"),    QStringLiteral("Quantity"),
      QStringLiteral("Order #"),   QStringLiteral("Machine #"),
      QStringLiteral("Bin Data"),  notcher ? QStringLiteral("Notches") : QStringLiteral("Remarks"),
      QStringLiteral("Batch")};
  layout->addWidget(new QLabel(QStringLiteral("Field"), this), 1, 1);
  sizeHeading_ = new QLabel(QStringLiteral("Size"), this);
  sizeHeading_->setObjectName(QStringLiteral("lblSize"));
  layout->addWidget(sizeHeading_, 1, 2);
  QStringList numbers;
  for (int n = 1; n <= 9; ++n) numbers << QString::number(n);
  // Index c means the same column in the captions, in the three box arrays, and in field, size and
  // the test result, so the order must not change in one place alone. Column c sits in grid row 2
  // + c, so the last one, 8, takes row 10 and the sample line below takes row 11.
  for (int c = 0; c < 9; ++c) {
    layout->addWidget(new QLabel(columns.at(c), this), 2 + c, 0);
    Combo6_[c] = editableCombo(this, QStringLiteral("Combo6(%1)").arg(c), numbers);
    layout->addWidget(Combo6_[c], 2 + c, 1);
    Text3_[c] = textBox(this, QStringLiteral("Text3(%1)").arg(c));
    layout->addWidget(Text3_[c], 2 + c, 2);
    // The box pointer is captured by value because c moves on. A negative size such as -5 turns
    // into 0 while typing; setText does not emit textEdited, so the handler does not call itself.
    connect(Text3_[c], &QLineEdit::textEdited, this, [box = Text3_[c]](const QString& t) {
      if (Val(t) < 0) box->setText(QStringLiteral("0"));
    });
    layout->addWidget(new QLabel(columns.at(c), this), 2 + c, 3);
    Text1_[c] = textBox(this, QStringLiteral("Text1(%1)").arg(c));
    // Read-only because it shows what TEST MERGE found in this column.
    Text1_[c]->setReadOnly(true);
    layout->addWidget(Text1_[c], 2 + c, 4);
  }
  Text2_ = textBox(this, QStringLiteral("Text2"));
  Text2_->setReadOnly(true);
  layout->addWidget(Text2_, 11, 0, 1, 5);

  Combo5_ = editableCombo(this, QStringLiteral("Combo5"),
                          {QStringLiteral("*.*"), QStringLiteral("*.dat"), QStringLiteral("*.txt"),
                           QStringLiteral("*.saw"), QStringLiteral("*.cmb"),
                           QStringLiteral("*.csv"), QStringLiteral("*.wnd")});
  layout->addWidget(new QLabel(QStringLiteral("File Extension"), this), 12, 0);
  layout->addWidget(Combo5_, 12, 1);
  Text4_ = textBox(this, QStringLiteral("Text4"));
  Text4_->setText(QStringLiteral("1"));
  layout->addWidget(new QLabel(QStringLiteral("Machine Number"), this), 12, 2);
  layout->addWidget(Text4_, 12, 3);
  Check1_ = new QCheckBox(QStringLiteral("Delete Files After Merge"), this);
  Check1_->setObjectName(QStringLiteral("Check1"));
  layout->addWidget(Check1_, 13, 0, 1, 2);
  chkBIN_NO_ = new QCheckBox(QStringLiteral("ASSIGN BIN NUMBERS"), this);
  chkBIN_NO_->setObjectName(QStringLiteral("chkBIN_NO"));
  layout->addWidget(chkBIN_NO_, 14, 0, 1, 2);
  txtROW_ = textBox(this, QStringLiteral("txtROW"));
  txtROW_->setText(QStringLiteral("1"));
  layout->addWidget(new QLabel(QStringLiteral("NUMBER OF ROWS"), this), 14, 2);
  layout->addWidget(txtROW_, 14, 3);
  txtBIN_QTY_ = textBox(this, QStringLiteral("txtBIN_QTY"));
  txtBIN_QTY_->setText(QStringLiteral("1"));
  layout->addWidget(new QLabel(QStringLiteral("NUMBER OF SLOTS"), this), 15, 2);
  layout->addWidget(txtBIN_QTY_, 15, 3);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const QString& name, const QString& caption) {
    QPushButton* b = Touch_Button(this, name, caption);
    buttons->addWidget(b);
    return b;
  };
  connect(button(QStringLiteral("cmdTestMerge"), QStringLiteral("TEST MERGE")),
          &QPushButton::clicked, this, [this] { TestMerge_Click(); });
  connect(button(QStringLiteral("cmdCancel"), QStringLiteral("CANCEL")), &QPushButton::clicked,
          this, [this] { Cancel_Click(); });
  connect(button(QStringLiteral("NGO"), QStringLiteral("DONE")), &QPushButton::clicked, this,
          [this] { NGO_Click(); });
  layout->addLayout(buttons, 16, 0, 1, 5);

  // The settings into the boxes.
  const MergeFormatForm f = loadMergeFormat(st.shell.params);
  Text4_->setText(f.machineNo);
  Check1_->setChecked(f.deleteAfterMerge);
  txtBIN_QTY_->setText(f.slotCount);
  txtROW_->setText(f.rowCount);
  chkBIN_NO_->setChecked(f.assignBins);
  Combo2_->setCurrentText(f.format);
  Combo1_->setCurrentText(f.delimiter);
  for (int c = 0; c < 9; ++c) {
    Combo6_[c]->setCurrentText(f.field[c]);
    Text3_[c]->setText(f.size[c]);
  }
  // Both handlers are called directly because their signals are not connected yet; without this
  // the dialog would open with boxes shown or enabled that do not fit the stored settings.
  chkBIN_NO_Click();
  Combo2_Change();
  // The stored mask is shown as it is, also for remote files, whose choice in the format box
  // offers "*.wnd": a station that reads them under another mask keeps it through DONE.
  Combo5_->setCurrentText(f.mask);

  // Connected after loading, so a format's own mask replaces the stored one just when the format
  // is changed later on.
  connect(Combo2_, &QComboBox::currentTextChanged, this, [this] { Combo2_Change(); });
  connect(chkBIN_NO_, &QCheckBox::clicked, this, [this] { chkBIN_NO_Click(); });
}

// Reads the boxes as they stand, including hidden and disabled ones, so values that the current
// format does not show are still passed on.
MergeFormatForm Frm_Merge_Format::form() const {
  MergeFormatForm f;
  f.format = Combo2_->currentText();
  f.delimiter = Combo1_->currentText();
  for (int c = 0; c < 9; ++c) {
    f.field[c] = Combo6_[c]->currentText();
    f.size[c] = Text3_[c]->text();
  }
  f.mask = Combo5_->currentText();
  f.machineNo = Text4_->text();
  f.deleteAfterMerge = Check1_->isChecked();
  f.assignBins = chkBIN_NO_->isChecked();
  f.rowCount = txtROW_->text();
  f.slotCount = txtBIN_QTY_->text();
  return f;
}

// Runs on each change of the text, typed letters included. Hidden boxes keep their contents, so
// switching the format back brings the sizes and delimiter up again. The mask box is touched just
// when the format names a mask.
void Frm_Merge_Format::Combo2_Change() {
  const MergeFormatLayout layout = mergeFormatLayout(Combo2_->currentText());
  sizeHeading_->setVisible(layout.sizes);
  for (QLineEdit* box : Text3_) box->setVisible(layout.sizes);
  delimiterLabel_->setVisible(layout.delimiter);
  Combo1_->setVisible(layout.delimiter);
  if (layout.mask) Combo5_->setCurrentText(*layout.mask);
}

// Bin numbers are either assigned from rows and slots or read from the file, so ticking the box
// locks the field and size of column 6, Bin Data, and unticking it locks the counts. The counts
// are corrected on ticking alone; unticking leaves their text.
void Frm_Merge_Format::chkBIN_NO_Click() {
  const bool assign = chkBIN_NO_->isChecked();
  txtBIN_QTY_->setEnabled(assign);
  txtROW_->setEnabled(assign);
  Combo6_[6]->setEnabled(!assign);
  Text3_[6]->setEnabled(!assign);
  if (assign) {
    txtROW_->setText(atLeastOne(txtROW_->text()));
    txtBIN_QTY_->setText(atLeastOne(txtBIN_QTY_->text()));
  }
}

void Frm_Merge_Format::TestMerge_Click() {
  // The chooser opens in the network path (a:\ when there is none).
  const QString network = st_.shell.params.NETWORK_PATH;
  // A path counts as usable when its second character is a colon: c:\orders passes, while an empty
  // path or \\server\jobs falls back to a:\. If the mapping then gives no folder, the chooser
  // opens in the program folder.
  const bool none = network.compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0 ||
                    network.mid(1, 1) != QStringLiteral(":");
  const QString folder =
      st_.settings.mapDrivePath(none ? QStringLiteral("a:\\") : network).value_or(st_.files.root());
  const QString mask = Combo5_->currentText();
  DialogRequest request{QStringLiteral("file"), QStringLiteral("TEST MERGE: choose a sample file"),
                        QStringLiteral("TEST MERGE"), msgbox::OkCancel, mask};
  // The file chooser is handed over as a callback, and its answer comes back as a button and a
  // path. An empty path stands for a cancel.
  const DialogReply chosen = st_.dialogs().ask(request, [&] {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("TEST MERGE"), folder,
                                                      fileMaskPatterns(mask).join(u' '));
    return DialogReply{path.isEmpty() ? msgbox::Cancel : msgbox::Ok, path};
  });
  // The text alone decides: a reply without a path is treated as no file, whatever its button.
  if (chosen.text.isEmpty()) {
    MsgBox(st_.dialogs(), QStringLiteral("Please Select a File."), msgbox::OkOnly,
           QStringLiteral("No File Seleted!"));
    return;
  }
  // The test uses the boxes as they are now, so changes can be tried before DONE applies them.
  const auto test = testMergeFile(st_, form(), chosen.text);
  if (!test) return;  // a file that cannot be read is passed over
  // The line and columns are filled in before an error is reported, so the operator sees them
  // along with the message.
  Text2_->setText(test->firstLine);
  for (int c = 0; c < 9; ++c) Text1_[c]->setText(test->columns[c]);
  if (!test->error.isEmpty())
    MsgBox(st_.dialogs(), test->error, msgbox::OkOnly, QStringLiteral("TEST MERGE"));
}

// Returns true once the settings are applied and saved and the dialog is closed. On an error
// nothing is saved, the dialog stays open and the result is false.
bool Frm_Merge_Format::NGO_Click() {
  if (const auto error = applyMergeFormat(form(), st_.shell.params)) {
    MsgBox(st_.dialogs(), error->message, msgbox::OkOnly | msgbox::Critical);
    // An error that names no existing box just leaves the focus where it was.
    if (auto* box = findChild<QWidget*>(error->control)) box->setFocus();
    return false;
  }
  Update_defaults(st_);
  close();
  return true;
}

// Closes without calling applyMergeFormat, so the contents of the boxes are dropped.
void Frm_Merge_Format::Cancel_Click() {
  close();
}

// Returns at once, as the dialog is shown without waiting. It has no parent and deletes itself on
// closing. A null mainMenu is accepted.
void Open_Merge_Format(Station& st, QWidget* mainMenu) {
  auto* screen = new Frm_Merge_Format(st);
  // Closing the screen in any way gives the main menu back.
  QPointer<QWidget> menu(mainMenu);
  // Tied to destruction and not to a button, so DONE, CANCEL and the close box all lead here. The
  // QPointer turns null if the menu is deleted first, which the test inside relies on.
  QObject::connect(screen, &QObject::destroyed, [menu] {
    if (menu) menu->setEnabled(true);
  });
  if (mainMenu) mainMenu->setEnabled(false);
  screen->show();
}
