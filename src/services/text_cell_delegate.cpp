#include "services/text_cell_delegate.h"

#include <QLineEdit>

#include "services/basic.h"

namespace {

// Lengths are singles that the database hands back widened to doubles. Shown the usual way
// they lost digits and gained grouping (144 9/16 read 144.563, 1234.567 mm read 1,234.57),
// and the editor showed the digits the widening adds (12.300000190734863).
bool isFraction(const QVariant& value) {
  return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

QString cellText(const QVariant& value) {
  return isFraction(value) ? PlainForm(value.toDouble()) : value.toString();
}

}  // namespace

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  return editor;
}

void TextCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = static_cast<QLineEdit*>(editor);
  const QString text = cellText(index.data(Qt::EditRole));
  // A line editor cuts its text at 32767 characters: a longer stored text was written back
  // cut short merely because its cell had been opened.
  line->setMaxLength(qMax(line->maxLength(), int(text.size())));
  line->setText(text);
}

void TextCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

QString TextCellDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  if (isFraction(value)) return cellText(value);
  return QStyledItemDelegate::displayText(value, locale);
}
