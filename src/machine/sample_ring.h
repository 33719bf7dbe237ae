#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <vector>

// The last encoder samples of a watch, reached by how many samples ago.
class SampleRing {
 public:
  explicit SampleRing(size_t size) : ring_(size, 0) {}
  void clear() { taken_ = 0; }
  void push(qint32 v) { ring_[size_t(taken_++ % qint64(ring_.size()))] = v; }
  qint64 taken() const { return taken_; }
  // The sample taken `back` samples before the last one (0: the last); 0 before the first.
  qint32 ago(int back) const {
    if (back >= taken_) return 0;
    return ring_[size_t((taken_ - 1 - back) % qint64(ring_.size()))];
  }

 private:
  std::vector<qint32> ring_;
  qint64 taken_ = 0;
};

// The settle counter of a watch turn: grows while the axis holds still (within `still`
// counts of the sample 50 before, and equal to the one before), and restarts on any
// movement.
inline void Settle(qint32& s, const SampleRing& ring, qint32 still) {
  const qint32 now = ring.ago(0);
  if (ring.taken() > 50) s = std::abs(qint64(now) - ring.ago(50)) < still ? s + 1 : 0;
  s = ring.taken() > 1 && ring.ago(1) == now ? s + 1 : 0;
}
