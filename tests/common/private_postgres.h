#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of the test's own: a cluster made in a temporary folder, reached only
// through a Unix socket in that folder (no TCP port, nothing system-wide), with a password
// login. Run as root (CI), the server runs as the unprivileged user "postgres" that the
// postgresql package makes, since PostgreSQL refuses to run as root. Stopped when destroyed.
class PrivatePostgres {
 public:
  PrivatePostgres() = default;
  ~PrivatePostgres();
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  // Makes the cluster on the first call and starts the server. Empty when it runs, else
  // why it does not.
  QString start();
  // Stops the server at once, as a crash would; start() brings it back with its data.
  void stop();

  QString host() const { return root_.path(); }  // the folder of the socket
  int port() const { return 5432; }              // names the socket; no TCP port is open
  QString database() const { return QStringLiteral("postgres"); }
  QString user() const { return QStringLiteral("cutline"); }
  QString password() const { return password_; }

 private:
  QString makeCluster();
  // Runs a server program as the server's user; empty when it succeeded, else its output.
  QString run(const QString& program, const QStringList& arguments);

  QTemporaryDir root_;
  QString bin_;
  QString runuser_;  // runs the server programs as postgres; empty: as this process
  QString password_;
  bool running_ = false;
};
