#pragma once

#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Makes a file unchangeable for the life of the object (not even replaceable by a rename), as
// a file held open by another program is on the plant's PC. Setting the flag needs root and a
// file system that keeps it: callers skip where `held()` is false.
class UnchangeableFile {
 public:
  explicit UnchangeableFile(const QString& path)
      : fd_(::open(path.toLocal8Bit().constData(), O_RDONLY)) {
    if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags_) != 0) {
      flags_ = -1;
      return;
    }
    int set = flags_ | FS_IMMUTABLE_FL;
    if (ioctl(fd_, FS_IOC_SETFLAGS, &set) != 0) flags_ = -1;
  }
  UnchangeableFile(const UnchangeableFile&) = delete;
  UnchangeableFile& operator=(const UnchangeableFile&) = delete;
  ~UnchangeableFile() {
    if (held()) ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
    if (fd_ >= 0) ::close(fd_);
  }

  bool held() const { return fd_ >= 0 && flags_ >= 0; }

 private:
  int fd_ = -1;
  int flags_ = 0;
};
