#include "platform/kernel/pipe.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/process.h"

namespace korla::kernel {
namespace {

DWORD ErrorOf(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
      return ERROR_NO_DATA;  // the reading end is closed
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

class PipeEnd : public KernelObject {
 public:
  explicit PipeEnd(int fd) : fd_(fd) {}
  ~PipeEnd() override { ::close(fd_); }
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;

  bool Read(void* buffer, DWORD size, DWORD* done) override {
    if (size == 0) return true;
    ssize_t n;
    do n = ::read(fd_, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
      *done = static_cast<DWORD>(n);
      return true;
    }
    // End of data: the writing end is closed.
    SetLastError(n == 0 || errno == ECONNRESET ? ERROR_BROKEN_PIPE : ErrorOf(errno));
    return false;
  }

  bool Write(const void* buffer, DWORD size, DWORD* done) override {
    const char* data = static_cast<const char*>(buffer);
    DWORD written = 0;
    while (written < size) {
      ssize_t n = ::send(fd_, data + written, size - written, MSG_NOSIGNAL);
      if (n < 0 && errno == ENOTSOCK) n = ::write(fd_, data + written, size - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *done = written;
        SetLastError(ErrorOf(errno));
        return false;
      }
      written += static_cast<DWORD>(n);
    }
    *done = written;
    return true;
  }

  bool Peek(void* buffer, DWORD size, DWORD* read, DWORD* available) {
    int pending = 0;
    if (::ioctl(fd_, FIONREAD, &pending) != 0) {
      SetLastError(ErrorOf(errno));
      return false;
    }
    if (pending == 0) {
      // Nothing to read: tell an open pipe from one whose writer is gone.
      char probe;
      const ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTSOCK)) {
        SetLastError(ERROR_BROKEN_PIPE);
        return false;
      }
    }
    DWORD copied = 0;
    if (buffer && size && pending > 0) {
      const ssize_t n = ::recv(fd_, buffer, size, MSG_PEEK | MSG_DONTWAIT);
      if (n > 0) copied = static_cast<DWORD>(n);
    }
    if (read) *read = copied;
    if (available) *available = static_cast<DWORD>(pending);
    return true;
  }

  int InheritableFd() const override { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::shared_ptr<KernelObject> AdoptPipeEnd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return nullptr;
  return std::make_shared<PipeEnd>(fd);
}

}  // namespace korla::kernel

using namespace korla::kernel;

WINAPI_EXPORT BOOL WINAPI CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD) {
  if (!readPipe || !writePipe) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return FALSE;
  }
  ::shutdown(fds[0], SHUT_WR);
  ::shutdown(fds[1], SHUT_RD);
  const bool inheritable = attributes && attributes->bInheritHandle;
  *readPipe = InsertHandle(std::make_shared<PipeEnd>(fds[0]), inheritable);
  *writePipe = InsertHandle(std::make_shared<PipeEnd>(fds[1]), inheritable);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, LPDWORD totalBytesAvail,
                                        LPDWORD bytesLeftThisMessage) {
  if (bytesLeftThisMessage) *bytesLeftThisMessage = 0;
  auto end = Lookup<PipeEnd>(pipe);
  return end && end->Peek(buffer, bufferSize, bytesRead, totalBytesAvail) ? TRUE : FALSE;
}

WINAPI_EXPORT BOOL WINAPI SetHandleInformation(HANDLE object, DWORD mask, DWORD flags) {
  if (!LookupHandle(object)) return FALSE;
  if (mask & HANDLE_FLAG_INHERIT) SetInheritable(object, (flags & HANDLE_FLAG_INHERIT) != 0);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetHandleInformation(HANDLE object, LPDWORD flags) {
  if (!LookupHandle(object)) return FALSE;
  if (flags) *flags = IsInheritable(object) ? HANDLE_FLAG_INHERIT : 0;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, PHANDLE target, DWORD,
                                          BOOL inheritHandle, DWORD options) {
  // Handles are duplicated within this process only.
  if (!IsCurrentProcess(sourceProcess) || !IsCurrentProcess(targetProcess)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto object = LookupObject(source);
  if (!object) return FALSE;
  if (target) *target = InsertHandle(object, inheritHandle != FALSE);
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return TRUE;
}
