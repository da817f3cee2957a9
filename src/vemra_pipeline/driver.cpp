#include "vemra_pipeline/driver.hpp"

#include <sys/stat.h>

namespace vemra_pipeline::driver {

Flight::Flight(std::span<const uint64_t> sizes, size_t workers) : cap_(UINT64_MAX) {
  if (sizes.empty()) return;
  uint64_t largest = 0, total = 0;
  for (uint64_t s : sizes) {
    largest = std::max(largest, s);
    total += s;
  }
  const uint64_t large = workers > 4 ? 2 : 1;
  cap_ = large * largest + workers * (total / sizes.size());
}

std::vector<size_t> take_order(std::span<const uint64_t> sizes, size_t workers) {
  const size_t n = sizes.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  uint64_t total = 0;
  for (uint64_t s : sizes) total += s;
  if (n == 0 || total == 0 || workers < 2) return order;
  // Where each file is taken, in files from the start; a file's lead is
  // counted in average files.
  const double average = static_cast<double>(total) / static_cast<double>(n);
  std::vector<double> start(n);
  for (size_t i = 0; i < n; ++i) {
    double lead = static_cast<double>(workers - 1) * (static_cast<double>(sizes[i]) / average - 1);
    start[i] = static_cast<double>(i) - std::max(0.0, lead);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start[a] < start[b]; });
  return order;
}

std::vector<uint64_t> sizes_of(Pool& pool, std::span<const std::string> paths) {
  std::vector<uint64_t> sizes(paths.size());
  pool.run(paths.size(), [&](size_t i) {
    struct stat st;
    if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes[i] = static_cast<uint64_t>(st.st_size);
  });
  return sizes;
}

uint64_t total_size(std::span<const std::string> paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
  }
  return total;
}

Pool* Workers::pool(uint64_t jobs, size_t files, const Told& told) {
  if (kept_ && kept_->workers() == std::min(Pool::wanted(jobs, files), most_)) return kept_.get();
  kept_.reset();
  kept_ = Pool::start(jobs, files, most_);
  if (const auto& refused = kept_->refused()) {
    most_ = refused->started;
    if (told && !told(*refused)) return nullptr;
  }
  return kept_.get();
}

std::string Spares::take() {
  std::lock_guard lock(m_);
  if (spare_.empty()) return {};
  std::string b = std::move(spare_.back());
  spare_.pop_back();
  bytes_ -= b.capacity();
  return b;
}

void Spares::give(std::string&& buffer) {
  std::lock_guard lock(m_);
  if (buffer.capacity() == 0 || spare_.size() >= most_ || bytes_ + buffer.capacity() > budget_) return;
  buffer.clear();
  bytes_ += buffer.capacity();
  spare_.push_back(std::move(buffer));
}

}  // namespace vemra_pipeline::driver
