/*
 * Composes a mail as MIME text and delivers it by SMTP, one command for each reply of the server.
 * SendMail creates a sender under the application and returns without waiting for delivery. From
 * then on the event loop drives the sender: each accepted reply moves the step on and triggers the
 * next command. Errors, a closed connection and normal completion all end in finish(), which
 * signals done once.
 */
#include "platform/desktop/mail.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>

namespace {

// Header values keep to one line.
QString oneLine(const QString& text) {
  QString out = text;
  // A line break inside a name or subject would otherwise start a new header line, so control
  // characters become blanks.
  out.replace(QRegularExpression("[\\x00-\\x1F\\x7F]"), " ");
  return out.trimmed();
}

// An address inside angle brackets: no brackets, blanks or control characters.
QString bareAddress(const QString& address) {
  QString out = oneLine(address);
  out.remove(QRegularExpression("[<>\\s]"));
  return out;
}

QByteArray encodedWord(const QString& text) {
  const QString line = oneLine(text);
  bool ascii = true;
  for (const QChar c : line) ascii = ascii && c.unicode() < 128;
  // Plain ASCII is sent as it is; other text is wrapped as base64 of its UTF-8 bytes, "Käse"
  // becoming "=?UTF-8?B?S8Okc2U=?=".
  if (ascii) return line.toLatin1();
  return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

QByteArray crlfLines(const QString& text) {
  QString normal = text;
  // CRLF pairs are reduced first; otherwise the lone "\r" step would turn each pair into two line
  // breaks.
  normal.replace("\r\n", "\n").replace('\r', '\n');
  QByteArray out;
  for (const QString& line : normal.split('\n')) {
    QByteArray bytes = line.toUtf8();
    if (bytes.startsWith('.')) bytes.prepend('.');  // a lone "." would end the mail
    out += bytes + "\r\n";
  }
  return out;
}

}  // namespace

QByteArray ComposeMail(const MailMessage& mail, const QByteArray& attachment) {
  QByteArray out;
  // The name stands inside quotes in the header, so quotes and backslashes that would disturb the
  // quoting are dropped.
  const QString name = oneLine(mail.senderDisplayName).remove('"').remove('\\');
  out +=
      "From: \"" + encodedWord(name) + "\" <" + bareAddress(mail.senderAddress).toUtf8() + ">\r\n";
  out += "To: <" + bareAddress(mail.address).toUtf8() + ">\r\n";
  out += "Reply-To: <" + bareAddress(mail.senderAddress).toUtf8() + ">\r\n";
  out += "Subject: " + encodedWord(mail.subject) + "\r\n";
  out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  const QString attachName = QFileInfo(mail.attachPath.trimmed()).fileName();
  if (attachName.isEmpty()) {
    out += "Content-Type: text/plain; charset=UTF-8\r\n\r\n";
    out += crlfLines(mail.body);
    return out;
  }
  // Base64 uses neither "-" nor "_", so the encoded attachment cannot contain this boundary.
  const QByteArray boundary = "=_cutline_" + QByteArray::number(qHash(attachment), 16);
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n";
  out += crlfLines(mail.body);
  QString fileName = oneLine(attachName).remove('"').remove('\\');
  out += "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "Content-Disposition: attachment; filename=\"" + encodedWord(fileName) + "\"\r\n\r\n";
  const QByteArray data = attachment.toBase64();
  // MIME limits base64 lines to 76 characters: 200 bytes become 268 characters, in lines of 76,
  // 76, 76 and 40.
  for (qsizetype i = 0; i < data.size(); i += 76) out += data.mid(i, 76) + "\r\n";
  out += "--" + boundary + "--\r\n";
  return out;
}

MailSender::MailSender(const MailMessage& mail, QObject* parent)
    : QObject(parent), mail_(mail), socket_(this) {
  connect(&socket_, &QTcpSocket::readyRead, this, &MailSender::onReadyRead);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &MailSender::finish);
  connect(&socket_, &QTcpSocket::disconnected, this, &MailSender::finish);
}

void MailSender::start() {
  QString host = mail_.server.trimmed();
  quint16 port = 25;
  const int colon = host.lastIndexOf(':');
  // "mailhost:587" gives port 587, and a name without a colon keeps 25. Text after the colon that
  // is not a number gives 0, which ends the sending below.
  if (colon > 0) {
    port = quint16(host.mid(colon + 1).toUInt());
    host = host.left(colon);
  }
  // This signals done before start() returns, so a receiver must be connected before the call.
  if (host.isEmpty() || port == 0) return finish();
  socket_.connectToHost(host, port);
}

void MailSender::send(const QByteArray& line) {
  socket_.write(line + "\r\n");
}

void MailSender::finish() {
  if (finished_) return;
  // Set before the abort, because aborting an open connection emits disconnected, which leads back
  // here.
  finished_ = true;
  socket_.abort();
  emit done();
}

void MailSender::onReadyRead() {
  // A reply may arrive in pieces; an unfinished line stays in the buffer until the rest comes.
  pending_ += socket_.readAll();
  // Replies may span lines ("250-..."); act on the last line of a complete reply.
  for (;;) {
    const qsizetype end = pending_.indexOf("\r\n");
    if (end < 0) return;
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 2);
    // In "250-SIZE" the dash announces more lines, while "250 OK" ends the reply.
    if (line.size() >= 4 && line[3] == '-') continue;
    const int code = line.left(3).toInt();
    // The range includes 354, the server's go-ahead after DATA. A line without a leading number
    // gives 0 and fails.
    const bool ok = code >= 200 && code < 400;
    if (!ok) {
      send("QUIT");
      return finish();
    }
    // The step is the number of replies accepted before this one: step 0 handles the server's
    // greeting, and each later step the reply to what was sent last.
    switch (step_++) {
      case 0:
        send("EHLO " + QHostInfo::localHostName().toUtf8());
        break;
      case 1:
        send("MAIL FROM:<" + bareAddress(mail_.senderAddress).toUtf8() + ">");
        break;
      case 2:
        send("RCPT TO:<" + bareAddress(mail_.address).toUtf8() + ">");
        break;
      case 3:
        send("DATA");
        break;
      case 4: {
        QByteArray attachment;
        QFile file(mail_.attachPath.trimmed());
        if (!mail_.attachPath.trimmed().isEmpty() && file.open(QIODevice::ReadOnly))
          attachment = file.readAll();
        MailMessage mail = mail_;
        // When the file cannot be opened, the mail goes out as plain text without an attachment.
        if (attachment.isNull()) mail.attachPath.clear();
        // The composed mail ends with a line break, so this dot stands alone on its line, which
        // tells the server that the mail is complete.
        socket_.write(ComposeMail(mail, attachment) + ".\r\n");
        break;
      }
      case 5:
        send("QUIT");
        break;
      default:
        return finish();
    }
  }
}

void SendMail(const QString& ServerName, const QString& SenderAddress,
              const QString& SenderDisplayName, const QString& Address, const QString& Subject,
              const QString& msg, const QString& AttachPath, const QString&) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The sender of the previous mail goes once it is done; the last one stays.
  for (MailSender* old : qApp->findChildren<MailSender*>("SendMail", Qt::FindDirectChildrenOnly))
    if (old->finished()) delete old;
  // The application owns the sender, because the exchange goes on after this function has
  // returned.
  auto* sender = new MailSender(
      {ServerName, SenderAddress, SenderDisplayName, Address, Subject, msg, AttachPath}, qApp);
  sender->setObjectName("SendMail");
  sender->start();
  QApplication::restoreOverrideCursor();
}
