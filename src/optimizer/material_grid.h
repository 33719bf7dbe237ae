#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Station;

// The material screen's grid: the columns of EXTRUSION it shows for the machine's build,
// the check a typed cell passes before it is stored, and the model the grid shows.

struct MaterialGridColumn {
  QString field;  // the column of EXTRUSION
  QString caption;
  int widthTwips = 0;  // 0: the grid's default width
  bool checkBox = false;
  QString onOff;  // "On/Off": a check box shown with the text On or Off
  QString tip;
};

// The grid's columns, in order, as the build shows them (hidden columns left out).
QList<MaterialGridColumn> Material_Grid_Columns(Station& st);

// The value a typed cell is stored with: names and remarks trimmed and upper case,
// lengths replaced by their number (a fraction read as its decimal, also in the list of
// favourite sizes), multiples and multiplier at least 1. Nothing when a
// numeric column gets a text that is not a number.
std::optional<QVariant> Material_Cell_Value(const QString& field, const QString& typed);

// The rows of EXTRUSION in name order, as the grid shows them. Every read and write opens
// MATERIAL.MDB and closes it again; an edited cell is stored at once. A row is known by
// its row id, which survives edits and re-reads.
class MaterialGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  MaterialGridModel(Station& st, QObject* parent = nullptr);

  // Reads the rows again (the record source "SELECT * from EXTRUSION ORDER by PART_NAME").
  void reload();

  const QList<MaterialGridColumn>& columns() const { return columns_; }
  qint64 rowId(int row) const;
  int rowOf(qint64 rowId) const;  // -1 when no row has that id
  QString partName(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  bool store(int row, int column, const QVariant& value);

  Station& st_;
  QList<MaterialGridColumn> columns_;
  QList<qint64> ids_;
  QList<QVariantList> rows_;
};
