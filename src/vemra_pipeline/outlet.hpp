// Where a pool worker's output for one file goes while the file is in work:
// the worker's buffer hands what it holds to the main thread once it holds
// a chunk's worth, so a file's output is written while it is made when the
// file is the one written next, and a file further ahead stops growing once
// what is held back for all files reaches the driver's budget (see
// vemra_pipeline::driver::Ledger).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vemra_pipeline::driver {

class Ledger;

class Outlet {
 public:
  // What a buffer holds before it is handed on.
  static constexpr size_t CHUNK = 64u << 10;

  // Goes nowhere: the buffer keeps all it is given.
  Outlet() = default;
  Outlet(Ledger& ledger, size_t file) : ledger_(&ledger), file_(file) {}

  // Called with the file's buffer after each write: once it holds a chunk,
  // hands it on (leaving it empty), and may block while the file is ahead
  // of the one written next and the budget is spent. False once the pass
  // has stopped (a write of the output failed): nothing more of the file's
  // output is wanted, and what the buffer held is dropped.
  bool wrote(std::string& buffer) { return ledger_ == nullptr || buffer.size() < CHUNK || flow(buffer); }

 private:
  bool flow(std::string& buffer);
  Ledger* ledger_ = nullptr;
  size_t file_ = 0;
};

}  // namespace vemra_pipeline::driver
