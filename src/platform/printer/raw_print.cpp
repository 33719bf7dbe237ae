#include "platform/printer/raw_print.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "services/codepage.h"
#include "services/station.h"

#ifdef CUTLINE_HAVE_CUPS
#include <cups/cups.h>
#endif

QString CupsPrintSink::send(const RawPrintJob& job) {
#ifdef CUTLINE_HAVE_CUPS
  const QByteArray queue = job.queue.toUtf8();
  const QByteArray title = job.title.toUtf8();
  http_t* http = CUPS_HTTP_DEFAULT;
  const int id = cupsCreateJob(http, queue.constData(), title.constData(), 0, nullptr);
  if (id == 0) return QString::fromUtf8(cupsLastErrorString());
  auto refuse = [&] {
    const QString why = QString::fromUtf8(cupsLastErrorString());
    cupsCancelJob2(http, queue.constData(), id, 0);
    return why.isEmpty() ? QStringLiteral("job refused") : why;
  };
  if (cupsStartDocument(http, queue.constData(), id, title.constData(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE)
    return refuse();
  if (!job.bytes.isEmpty() &&
      cupsWriteRequestData(http, job.bytes.constData(), size_t(job.bytes.size())) !=
          HTTP_STATUS_CONTINUE)
    return refuse();
  if (cupsFinishDocument(http, queue.constData()) != IPP_STATUS_OK) return refuse();
  return {};
#else
  Q_UNUSED(job);
  return QStringLiteral("this program was built without CUPS");
#endif
}

namespace {

// The number after the highest of the queue's files in the folder.
int nextFileNumber(const QString& folder, const QString& queue) {
  int next = 1;
  const QRegularExpression numbered("^" + QRegularExpression::escape(queue) + "-(\\d+)\\b");
  for (const QString& name : QDir(folder).entryList({queue + "-*.prn"}, QDir::Files)) {
    const auto m = numbered.match(name);
    if (m.hasMatch()) next = std::max(next, m.captured(1).toInt() + 1);
  }
  return next;
}

}  // namespace

QString FilePrintSink::send(const RawPrintJob& job) {
  if (!QDir().mkpath(folder_)) return "cannot make the folder " + folder_;
  // Names come from order data: keep letters, digits and a few marks only.
  static const QRegularExpression unsafe("[^A-Za-z0-9._-]+");
  QString queue = job.queue;
  queue.replace(unsafe, "_");
  QString title = job.title;
  title.replace(unsafe, "_");
  const auto fileOf = [&](int number) {
    return QDir(folder_).filePath(
        QString("%1-%2 %3.prn").arg(queue).arg(number, 6, 10, QChar('0')).arg(title.left(60)));
  };
  const auto known = next_.find(queue);
  int next = known != next_.end() ? known->second : nextFileNumber(folder_, queue);
  // Another writer in the folder took the number meanwhile: the folder says which is next.
  if (known != next_.end() && QFileInfo::exists(fileOf(next)))
    next = nextFileNumber(folder_, queue);
  const QString file = fileOf(next);
  if (!writeFileAtomic(file, job.bytes)) return "cannot write " + file;
  next_[queue] = next + 1;
  return {};
}

QString CapturingPrintSink::send(const RawPrintJob& job) {
  if (missingQueues.contains(job.queue)) return "The printer or class does not exist.";
  jobs.push_back(job);
  return {};
}

QString labelQueue(Station& st, const QString& printerPort) {
  if (printerPort == QLatin1String("LPT1"))
    return st.settings.value("printer/queue1", QStringLiteral("VRO1")).toString();
  return st.settings.value("printer/queue2", QStringLiteral("VRO2")).toString();
}

QString stationPrintFolder(Station& st) {
  const QString folder = st.settings.value("printer/folder").toString();
  if (folder.isEmpty()) return {};
  return QFileInfo(folder).isAbsolute() ? folder : QDir(st.files.root()).filePath(folder);
}
