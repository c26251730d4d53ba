// spoolsv.exe of the machine: the spooler's retry program. It tries the jobs
// that did not reach their port again when their time comes, on the
// machine's clock, and ends when no job waits for a try. One runs at a time.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/kernel/clock.h"
#include "platform/kernel/machine.h"
#include "platform/spooler/job_retries.h"

namespace {

using namespace korla;

// Holds the machine's retry lock, or fails when another retry program holds it.
class RetryLock {
 public:
  RetryLock() {
    const auto path = machine::RuntimeDir() / "spooler-retries.lock";
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RetryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  RetryLock(const RetryLock&) = delete;
  RetryLock& operator=(const RetryLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

void RetryUntilNoneWaits() {
  while (const auto next = spooler::NextRetry()) {
    const std::uint64_t now = clock::NowMs();
    if (*next > now) clock::SleepMs(std::min(*next - now, spooler::kRetryIntervalMs));
    else spooler::RetryDueJobs();
  }
}

}  // namespace

int main() {
  // Detached from the program that started it, whose output may be a pipe someone reads to its end.
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd : {0, 1, 2}) ::dup2(null, fd);
  if (null > 2) ::close(null);
  // A job that failed while the last holder was letting the lock go finds it
  // taken; the holder looks once more after letting go.
  do {
    const RetryLock lock;
    if (!lock.held()) return 0;
    RetryUntilNoneWaits();
  } while (korla::spooler::NextRetry());
  return 0;
}
