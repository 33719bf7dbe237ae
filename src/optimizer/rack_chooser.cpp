/*
 * Decides which drop racks an operator may see and use, and copies or deletes them. Listing and
 * binding share stockHidden, so a STOCK rack that is left out of the list is not bound either.
 * Deleting runs in a fixed order: check the rack, let its users go, then drop the table.
 */
#include "optimizer/rack_chooser.h"

#include "cutlists/list_manager.h"
#include "optimizer/drop_racks.h"
#include "optimizer/frm_dropbins.h"
#include "platform/db/database.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "shell/builds.h"

namespace {

bool stockHidden(Station& st) {
  return st.shell.machineRecord.Mfg_Number == Build::Site25 && Operator_Level(st) < 5;
}

}  // namespace

QStringList Offered_Racks(Station& st) {
  Database db;
  if (!openDropBinsDatabase(st, db)) return {};
  QStringList racks = List_Racks(db);
  if (stockHidden(st)) racks.removeIf([](const QString& r) { return r.toUpper() == "STOCK"; });
  return racks;
}

// The name is put in upper case before the comparison, so "rack1" copied from "RACK1" counts as a
// copy onto itself.
QString Copy_Rack(Station& st, const QString& selected, const QString& newName) {
  QString name = newName.toUpper();
  if (name == selected.toUpper()) {
    MsgBox(st.dialogs(), QStringLiteral("Cannot copy ") + name + QStringLiteral(" onto itself."));
    return {};
  }
  return Copy_DROPBIN(st, name, selected);
}

RackDelete Delete_Rack(Station& st, const QString& rack) {
  {
    // This connection lives only for the checks. It goes out of scope before the screen releases
    // the rack, and the table is dropped through a new one.
    Database db;
    if (!openDropBinsDatabase(st, db) || !rackExists(db, rack)) return RackDelete::Failed;
    const auto settings = Read_Rack_Settings(db, rack);
    if (rack.toUpper() == QLatin1String("STOCK") ||
        (settings && settings->Acceptable_Products == QLatin1String("STOCK,")))
      return RackDelete::Stock;
  }
  if (st.shell.CURRENT_SCREEN != 6)
    for (DropRail& rail : st.optimizer.drops.rail) rail.DataDrop.clear();
  if (auto* screen = static_cast<frmDROP*>(st.optimizer.drops.screen.data())) screen->releaseRack();
  Database db;
  return openDropBinsDatabase(st, db) && db.dropTable(rack) ? RackDelete::Deleted
                                                            : RackDelete::Failed;
}

bool Rack_Binds(Station& st, const QString& rack) {
  return !(stockHidden(st) && rack.toUpper() == QLatin1String("STOCK"));
}
