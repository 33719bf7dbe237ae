#include "services/text_cell_delegate.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStandardItemModel>

// A grid cell as the list, rack and label grids show it and as its editor opens it.
TEST(TextCellDelegate, LengthsAreShownAndEditedWhole) {
  struct Case {
    QVariant stored;
    QString shown;
  } cases[] = {
      {double(144.5625f), "144.5625"},  // 144 9/16, not 144.563
      {double(1234.567f), "1234.567"},  // millimetres, not 1,234.57
      {double(12.3f), "12.3"},          // not 12.300000190734863 in the editor
      {0.1, "0.1"},
      {double(-0.5f), "-0.5"},
      {QString("12 3/4"), "12 3/4"},  // text as typed
  };
  TextCellDelegate delegate;
  QStandardItemModel model(1, 1);
  QWidget parent;
  for (const Case& c : cases) {
    model.setData(model.index(0, 0), c.stored);
    const QModelIndex cell = model.index(0, 0);
    EXPECT_EQ(delegate.displayText(cell.data(), QLocale(QLocale::English)), c.shown)
        << c.stored.toString().toStdString();
    auto* editor = static_cast<QLineEdit*>(delegate.createEditor(&parent, {}, cell));
    delegate.setEditorData(editor, cell);
    EXPECT_EQ(editor->text(), c.shown) << c.stored.toString().toStdString();
  }
}
