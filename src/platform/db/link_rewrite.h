#pragma once

#include <QList>
#include <QString>

// Linked tables live in attached database files; the engine reaches them only under the
// attached file's schema name. The SQL a caller writes names the link itself, so every
// statement has the link names replaced by their targets before it runs.
struct LinkTarget {
  QString name;         // the link name, matched without regard to case
  QString replacement;  // schema-qualified source table, e.g. cl_link1."ORDER1"
};

// Replaces every table name token that equals a link name (bare, "quoted", [bracketed]
// or `backticked`) and is not itself qualified; string literals and comments stay as
// they are.
QString rewriteLinkNames(const QString& sql, const QList<LinkTarget>& links);
