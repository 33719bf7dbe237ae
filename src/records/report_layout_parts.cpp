/*
 * Supplies the building blocks that report layouts share: the blank layout with logo and title,
 * group headings, the column grid and the lookup of files and part pictures. A layout starts with
 * New_Layout and then adds its columns and groups to the report it returns.
 */
#include "records/report_layout_parts.h"

#include <QFileInfo>

#include "services/station.h"

std::unique_ptr<report::Report> New_Layout(Station& st, const QString& caption,
                                           const QString& title, bool loadLogo, bool withLogo) {
  auto r = std::make_unique<report::Report>(caption);
  report::Section& rh = r->reportHeader();
  rh.height = 56;
  if (withLogo) {
    report::Control& logo = rh.addPicture("imgLogo", {0, 0, 110, 48});
    const QString file = st.files.path(QStringLiteral("image/LOGO.bmp"));
    // When the file is missing or loading is not wanted, the picture control stays in the header,
    // empty.
    if (loadLogo && QFileInfo(file).isFile()) logo.picture.load(file);
  }
  report::Control& t = rh.addLabel("lblTitle", title, {120, 8, 420, 28});
  t.fontSize = 14;
  t.bold = true;
  r->detail().height = 15;
  return r;
}

report::Control& Add_Heading(report::Section& s, const QString& name, const QString& dataField,
                             const QRectF& rect) {
  report::Control& c = s.addField(name, dataField, rect);
  c.bold = true;
  c.canGrow = true;
  return c;
}

void Add_Columns(report::Report& r, const std::vector<ReportColumn>& columns, double captionY,
                 double captionHeight) {
  report::Section& ph = r.pageHeader();
  // The header only ever grows: captions at 48 with a height of 24 need 78, and a taller header
  // keeps its height.
  ph.height = std::max(ph.height, captionY + captionHeight + 6);
  double right = 0;
  for (const ReportColumn& c : columns) {
    report::Control& caption =
        ph.addLabel("lbl" + c.field, c.caption, {c.x, captionY, c.width, captionHeight});
    caption.bold = true;
    // Captions higher than one 14-unit line may wrap, and get smaller type.
    caption.wordWrap = captionHeight > 14;
    if (caption.wordWrap) caption.fontSize = 7.5;
    caption.alignment = c.alignment;
    report::Control& field =
        r.detail().addField("txt" + c.field, c.field, {c.x, 0, c.width, 14}, c.format);
    field.alignment = c.alignment;
    // A text column (part, finish, bin, order) shows a long text whole, over more lines.
    field.canGrow = c.format.isEmpty() && (c.alignment & Qt::AlignLeft);
    // A number too wide for its column is printed smaller rather than over the next one.
    field.shrinkToFit = bool(c.alignment & Qt::AlignRight);
    // Tracks the right edge of the widest reach, where the rule under the captions ends; a last
    // column at 620, 70 wide, gives 690.
    right = std::max(right, c.x + c.width);
  }
  ph.addLine("linCaptions", {0, captionY + captionHeight + 2, right, 0});
}

QString Station_File(Station& st, const QString& name) {
  return st.files.path(name);
}

void Load_Part_Picture(Station& st, report::Report& r, const QString& name) {
  report::Control* picture = r.control(name);
  if (!picture) return;
  // Cleared first, so that a part without a picture does not show the one of the row before.
  picture->picture = QImage();
  const auto file =
      st.files.childPath(QStringLiteral("image"), r.value("NAME").toString().trimmed() + ".gif");
  if (file && QFileInfo(*file).isFile()) picture->picture.load(*file);
}
