#include "records/server_transfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QUuid>

#include "services/clock.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kMark = QStringLiteral("strTEMP");
const QString kSent = QStringLiteral("SENT");
const QString kClaimPrefix = QStringLiteral("SENDING ");

// How long a send waits for another send of the same station before it gives up.
constexpr int kTurnTries = 100;
constexpr double kTurnWait = 0.1;

// The turn of one send among the station's processes: an exclusive lock of a file beside
// the report database, let go when the send ends or its process dies.
class SendTurn {
 public:
  explicit SendTurn(Station& st, const QString& database) {
    fd_ = ::open(QFile::encodeName(database + ".sending").constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                 0600);
    for (int i = 0; fd_ >= 0 && i < kTurnTries; ++i) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      Delay(st.clock(), kTurnWait);
    }
  }
  ~SendTurn() {
    if (fd_ >= 0) ::close(fd_);  // also lets the lock go
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

QList<ColumnDef> Ledger_Columns() {
  return {{"TOKEN", ColumnType::Text, 50, {}},
          {"TABLE_NAME", ColumnType::Text, 255, {}},
          {"Machine_No", ColumnType::Text, 50, {}},
          {"ROWS", ColumnType::Long, 0, {}},
          {"xDATE", ColumnType::DateTime, 0, {}}};
}

// A date and time as Jet turned one into text: the time alone on the day zero.
QString Date_Text(const QVariant& value) {
  const QDateTime when = fromDbDateTime(value);
  if (!when.isValid()) return value.toString();
  if (when.date() == QDate(1899, 12, 30)) return LongTimeText(when);
  return ShortDateText(when) + ' ' + LongTimeText(when);
}

// A local value as the server column takes it.
QVariant Server_Value(const QVariant& value, const ColumnDef& local, const ColumnDef& server) {
  if (value.isNull()) return value;
  if (server.type == ColumnType::Text || server.type == ColumnType::Memo) {
    const QString text = local.type == ColumnType::DateTime ? Date_Text(value) : value.toString();
    return server.type == ColumnType::Text ? text.left(server.size > 0 ? server.size : 255) : text;
  }
  if (server.type == ColumnType::DateTime) {
    const QDateTime when = fromDbDateTime(value);
    return when.isValid() ? QVariant(toDbDateTime(when)) : QVariant();
  }
  return value;
}

struct ColumnPair {
  ColumnDef local, server;
};

// The columns both tables have, matched by name without regard to case; the server mark
// stays behind.
QList<ColumnPair> Common_Columns(const QList<ColumnDef>& local, const QList<ColumnDef>& server) {
  QList<ColumnPair> pairs;
  for (const ColumnDef& l : local) {
    if (l.name.compare(kMark, Qt::CaseInsensitive) == 0) continue;
    for (const ColumnDef& s : server)
      if (s.name.compare(l.name, Qt::CaseInsensitive) == 0) pairs.push_back({l, s});
  }
  return pairs;
}

class Sender {
 public:
  Sender(Station& st, Database& local, const QString& localTable, ServerDatabase& server,
         const QString& serverTable)
      : st_(st), local_(local), table_(localTable), server_(server), serverTable_(serverTable) {}

  SendResult run() {
    SendTurn turn(st_, local_.path());
    if (!turn.held()) {
      return fail(
          {dberr::OpenedExclusively, QStringLiteral("Another send of this station does not end.")},
          "TURN " + table_);
    }
    ledger_ = server_.ensureTable(kSendLedgerTable, Ledger_Columns());
    if (ledger_.isEmpty()) return failServer("CREATE " + kSendLedgerTable);
    if (!settleClaims()) return result_;
    const QString claim = kClaimPrefix + QUuid::createUuid().toString(QUuid::Id128);
    if (!local_.exec("UPDATE " + quoteIdentifier(table_) + " SET " + quoteIdentifier(kMark) +
                         " = ? WHERE " + quoteIdentifier(kMark) + " IS NULL",
                     {claim}))
      return failLocal("UPDATE [" + table_ + "] SET strTEMP = '" + claim + "'");
    if (local_.rowsAffected() == 0) return result_;
    switch (copyClaim(claim)) {
      case Copy::Done:
        if (!mark(claim, kSent)) failLocal("UPDATE [" + table_ + "] SET strTEMP = 'SENT'");
        break;
      case Copy::NotDone:
        mark(claim, QVariant());
        break;
      case Copy::Unknown:
        settle(claim);
        break;
    }
    return result_;
  }

 private:
  SendResult fail(const DbError& e, const QString& statement) {
    result_.error = e;
    result_.statement = statement;
    return result_;
  }
  SendResult failLocal(const QString& statement) { return fail(local_.lastError(), statement); }
  SendResult failServer(const QString& statement) { return fail(server_.lastError(), statement); }

  bool mark(const QString& claim, const QVariant& to) {
    return local_.exec("UPDATE " + quoteIdentifier(table_) + " SET " + quoteIdentifier(kMark) +
                           " = ? WHERE " + quoteIdentifier(kMark) + " = ?",
                       {to, claim});
  }

  enum class Copy { Done, NotDone, Unknown };

  // Copies the claimed rows and records the claim in the ledger, in one server transaction.
  // Unknown when the commit failed and its transaction is gone: the server may have kept
  // the rows or not.
  Copy copyClaim(const QString& claim) {
    const QList<ColumnPair> pairs =
        Common_Columns(local_.columns(table_), server_.columns(serverTable_));
    QStringList localNames, serverNames;
    for (const ColumnPair& p : pairs) {
      localNames << quoteIdentifier(p.local.name);
      serverNames << p.server.name;
    }
    const QString statement = "INSERT INTO [" + serverTable_ + "] SELECT * from [" + table_ +
                              "] WHERE [" + table_ + "].[strTEMP] is null;";
    if (pairs.isEmpty()) {
      fail({dberr::InputMissing, "No column of " + table_ + " is in " + serverTable_ + "."},
           statement);
      return Copy::NotDone;
    }
    auto q = local_.select("SELECT " + localNames.join(", ") + " FROM " + quoteIdentifier(table_) +
                               " WHERE " + quoteIdentifier(kMark) + " = ?",
                           {claim});
    if (!q) {
      failLocal(statement);
      return Copy::NotDone;
    }
    QList<QVariantList> rows;
    while (q->next()) {
      QVariantList row;
      for (int i = 0; i < pairs.size(); ++i)
        row << Server_Value(q->value(i), pairs[i].local, pairs[i].server);
      rows << row;
    }
    q.reset();
    const bool copied =
        server_.transaction() && server_.insertRows(serverTable_, serverNames, rows) &&
        server_.insertRows(ledger_, {"TOKEN", "TABLE_NAME", "Machine_No", "ROWS", "xDATE"},
                           {{claim, serverTable_, st_.shell.STATION_NAME.left(50), int(rows.size()),
                             toDbDateTime(st_.clock().now())}});
    if (!copied) {
      failServer(statement);
      server_.rollback();
      return Copy::NotDone;
    }
    if (!server_.commit()) {
      failServer(statement + " COMMIT");
      // A commit refused while another station reads the server file leaves the
      // transaction open: taken back, the rows were surely not kept (and the ledger must
      // not be read through it, where they look kept). Only a commit that cannot be taken
      // back any more may have kept them.
      return server_.rollback() ? Copy::NotDone : Copy::Unknown;
    }
    result_.rows = rows.size();
    return Copy::Done;
  }

  // Settles one claim from the ledger: "SENT" when the server recorded it, null when not.
  // A server that cannot be asked leaves it for a later send.
  bool settle(const QString& claim) {
    const QVariant found = server_.scalar("SELECT count(*) FROM " + quoteIdentifier(ledger_) +
                                              " WHERE " + quoteIdentifier("TOKEN") + " = ?",
                                          {claim});
    if (found.isNull()) {
      if (!result_.error) failServer("SELECT [" + kSendLedgerTable + "] " + claim);
      return false;
    }
    if (!mark(claim, found.toInt() > 0 ? QVariant(kSent) : QVariant())) {
      if (!result_.error) failLocal("UPDATE [" + table_ + "] SETTLE " + claim);
      return false;
    }
    return true;
  }

  // The claims of earlier sends whose end was not known.
  bool settleClaims() {
    auto q = local_.select("SELECT DISTINCT " + quoteIdentifier(kMark) + " FROM " +
                               quoteIdentifier(table_) + " WHERE " + quoteIdentifier(kMark) +
                               " LIKE ? ESCAPE '\\'",
                           {likePrefix(kClaimPrefix)});
    if (!q) {
      failLocal("SELECT [" + table_ + "] claims");
      return false;
    }
    QStringList claims;
    while (q->next()) claims << q->value(0).toString();
    q.reset();
    for (const QString& claim : claims) {
      if (!settle(claim)) return false;
      Write_Error_Log(st_, "SERVER SEND SETTLED -- " + table_ + " " + claim);
    }
    return true;
  }

  Station& st_;
  Database& local_;
  QString table_;
  ServerDatabase& server_;
  QString serverTable_;
  QString ledger_;
  SendResult result_;
};

}  // namespace

SendResult Send_Unsent_Rows(Station& st, Database& local, const QString& localTable,
                            ServerDatabase& server, const QString& serverTable) {
  return Sender(st, local, localTable, server, serverTable).run();
}
