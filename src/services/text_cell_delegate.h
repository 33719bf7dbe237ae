#pragma once

#include <QStyledItemDelegate>

// Grid cells edited as text, so a grid's check sees what the operator typed: a number
// editor would drop the blank and the slash of a fraction ("12 3/4" became 1234).
class TextCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  // A number with a fraction is shown whole, in its own short form (144.5625, 1234.567),
  // as the operator typed it.
  QString displayText(const QVariant& value, const QLocale& locale) const override;
};
