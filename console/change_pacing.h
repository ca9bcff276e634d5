// How often the Console tells its screen sink of a change. A long listing changes the screen
// several times for each record, microseconds apart, and a sink shows a change only once a frame:
// the first change after a flush is told, then one in every kChangesPerTelling. A change that is
// not told shows with the next that is, or with the flush before the next wait.
#pragma once

namespace vemra {

class ChangePacing {
 public:
  static constexpr int kChangesPerTelling = 32;

  // Whether this change is to be told; ask it at every change.
  bool tellsChange() {
    if (changesUntold_ == 0) {
      changesUntold_ = kChangesPerTelling - 1;
      return true;
    }
    --changesUntold_;
    return false;
  }
  // The screen was flushed: the next change is told.
  void flushed() { changesUntold_ = 0; }

 private:
  int changesUntold_ = 0;
};

}  // namespace vemra
