/*
 * Runs a PostgreSQL server of its own in a temporary folder, reached through a socket there.
 * start() finds the server programs, makes the cluster if there is none yet and launches it
 * through pg_ctl; stop() ends it. The steps report by a string that is empty on success and
 * otherwise says what failed. Under root, makeCluster sets runuser_, and from then on run() starts
 * the programs as the postgres user.
 */
#include "common/private_postgres.h"

#include <pwd.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

// The newest server programs of Debian's packages, else those on the PATH.
QString ServerPrograms() {
  QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QCollator numeric;
  // Numeric mode compares runs of digits as numbers, so 16 ranks above 9.6; the loop below then
  // goes from the newest down and passes over versions without initdb.
  numeric.setNumericMode(true);
  std::sort(versions.begin(), versions.end(), numeric);
  for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
    const QString bin = "/usr/lib/postgresql/" + *v + "/bin";
    if (QFileInfo(bin + "/initdb").isExecutable()) return bin;
  }
  const QString initdb = QStandardPaths::findExecutable("initdb");
  return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

bool Give_To(const QString& path, const passwd* user) {
  return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

}  // namespace

// The body runs before the members are destroyed, so the server is told to stop while its folder
// still exists.
PrivatePostgres::~PrivatePostgres() {
  stop();
}

QString PrivatePostgres::run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.setWorkingDirectory(root_.path());  // the server's user may not enter ours
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (runuser_.isEmpty()) {
    p.start(bin_ + "/" + program, arguments);
  } else {
    // The "--" ends runuser's own options; those after it belong to the program.
    p.start(runuser_, QStringList{"-u", "postgres", "--", bin_ + "/" + program} + arguments);
  }
  if (!p.waitForStarted(10000)) return program + " did not start: " + p.errorString();
  // Longer than the 30 seconds pg_ctl is given to wait, so a slow server start is reported by
  // pg_ctl itself and not cut off here.
  if (!p.waitForFinished(60000)) {
    p.kill();
    return program + " did not end within a minute";
  }
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
  return program + " failed (" + QString::number(p.exitCode()) +
         "): " + QString::fromLocal8Bit(p.readAll()).trimmed();
}

QString PrivatePostgres::start() {
  if (!root_.isValid()) return "no temporary folder";
  bin_ = ServerPrograms();
  if (bin_.isEmpty())
    return "the PostgreSQL server programs are missing: scripts/setup installs the postgresql "
           "package";
  // A start after stop() finds the data folder and reuses the cluster, with its data and password.
  if (!QFileInfo::exists(root_.filePath("data"))) {
    if (QString e = makeCluster(); !e.isEmpty()) return e;
  }
  // Only the socket in the temporary folder; no durability needed for a test's data.
  const QString options = QStringLiteral(
                              "-c listen_addresses='' -k %1 -p %2 -c fsync=off "
                              "-c full_page_writes=off -c synchronous_commit=off")
                              .arg(root_.path())
                              .arg(port());
  if (QString e = run("pg_ctl", {"-D", root_.filePath("data"), "-w", "-t", "30", "-s", "-l",
                                 root_.filePath("server.log"), "-o", options, "start"});
      !e.isEmpty()) {
    // The server writes its reason for not starting to this log, so its text is added to pg_ctl's
    // message.
    QFile log(root_.filePath("server.log"));
    const QString text = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : "";
    return e + "\n" + text.trimmed();
  }
  running_ = true;
  return {};
}

QString PrivatePostgres::makeCluster() {
  if (::geteuid() == 0) {
    // PostgreSQL refuses to run as root: its folder and files go to the package's user.
    const passwd* user = ::getpwnam("postgres");
    if (!user)
      return "running as root needs the system user postgres, which the postgresql package "
             "makes";
    runuser_ = QStandardPaths::findExecutable("runuser", {"/usr/sbin", "/sbin", "/usr/bin"});
    if (runuser_.isEmpty()) return "runuser (util-linux) is missing";
    if (!Give_To(root_.path(), user)) return "cannot give the temporary folder to postgres";
  }
  password_ = QString::number(QRandomGenerator::global()->generate64(), 36) + "Pw";
  const QString pwfile = root_.filePath("pwfile");
  {
    // The block closes the file, which writes out its buffer before initdb reads it.
    QFile f(pwfile);
    if (!f.open(QIODevice::WriteOnly)) return "cannot write the password file";
    f.write(password_.toUtf8() + "\n");
  }
  QFile::setPermissions(pwfile, QFile::ReadOwner | QFile::WriteOwner);
  // The file is readable by its owner alone, so initdb running as postgres must own it. The lookup
  // succeeded before, or runuser_ would be empty.
  if (!runuser_.isEmpty() && !Give_To(pwfile, ::getpwnam("postgres")))
    return "cannot give the password file to postgres";

  if (QString e =
          run("initdb", {"-D", root_.filePath("data"), "-N", "-U", user(), "--auth=scram-sha-256",
                         "--pwfile=" + pwfile, "-E", "UTF8", "--locale=C"});
      !e.isEmpty())
    return e;
  QFile::remove(pwfile);
  return {};
}

void PrivatePostgres::stop() {
  if (!running_) return;
  // Cleared first, so the destructor does nothing after an explicit stop. The immediate mode skips
  // the shutdown checkpoint; a later start recovers from the write-ahead log.
  running_ = false;
  run("pg_ctl", {"-D", root_.filePath("data"), "-m", "immediate", "-s", "stop"});
}
