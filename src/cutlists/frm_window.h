#pragma once

#include <QWidget>
#include <map>

#include "cutlists/muntin_grid.h"
#include "services/held_close.h"

class Station;
class QLineEdit;
class QRadioButton;
class QFrame;

// The window muntin-grid calculator ("ENTER WINDOW"): a window's size and lite layout
// become muntin rows of the list that the cut-list screen shows.
class frmWINDOW : public QWidget {
  Q_OBJECT
 public:
  explicit frmWINDOW(Station& st, QWidget* parent = nullptr);
  ~frmWINDOW() override;

  QLineEdit* box(const QString& name) const { return boxes_.at(name); }
  // The window as the boxes give it (fractions read as decimals).
  MuntinWindow window() const;
  MuntinStyle style() const;
  // Checks the window and adds its rows to the list; false when it was refused.
  bool AddToList_Click();
  void Done_Click();
  void Cancel_Click();
  // Leaving a size box: a fraction becomes its decimal value; the grid settings are kept.
  void leaveBox(const QString& name);
  // While ADD TO LIST waits (a message, the pause after the rows), the screen is hidden and
  // goes when the adding has returned: true then. False: nothing waits, the caller may delete it.
  bool holdClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Entering a box selects its whole text, so what is typed replaces it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* addBox(QWidget* panel, const QString& name, const QString& caption,
                    const QString& tip);
  void setBackground(bool adding);
  bool addToList();

  Station& st_;
  std::map<QString, QLineEdit*> boxes_;
  QFrame* stylePanel_ = nullptr;
  QRadioButton* optEqualLength_ = nullptr;
  QRadioButton* optEqualLite_ = nullptr;
  HeldClose adding_;
};

// The cut-list screen's "ENTER WINDOW": a fresh window screen.
void Open_Window_Screen(Station& st);
// GO on a notcher unloads it.
void Unload_Window_Screen();
