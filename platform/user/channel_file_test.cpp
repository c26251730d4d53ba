// The sealed files that carry long answers: a caller reads only a memory
// file whose size cannot change under it, and no more than it allows.
#include "platform/user/channel_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/testing/temp_machine.h"

namespace korla::user {
namespace {

// The bound given to ReadSealedFile; the first answer is exactly this long, so a file at the bound
// is read and one a byte longer is refused.
constexpr std::size_t kMax = 1000;

// Makes a memory file holding the bytes and adds only `seals`, so each refused case can leave out
// one of the seals the reader requires.
Descriptor MemoryFile(const std::string& bytes, int seals) {
  Descriptor file(::memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  EXPECT_EQ(::write(file.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (seals) {
    EXPECT_EQ(::fcntl(file.get(), F_ADD_SEALS, seals), 0);
  }
  return file;
}

class ChannelFileTest : public korla::testing::MachineTest {};

TEST_F(ChannelFileTest, OnlyASealedMemoryFileWithinTheBoundIsRead) {
  const std::string answer(kMax, 'a');
  Descriptor sealed = SealedFileOf(std::span<const char>(answer.data(), answer.size()));
  ASSERT_TRUE(sealed);
  // The write fails only because SealedFileOf added F_SEAL_WRITE.
  EXPECT_EQ(::write(sealed.get(), "x", 1), -1) << "sealed against writing";
  auto read = ReadSealedFile(sealed.get(), kMax);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()), answer);

  constexpr int kFixed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  Descriptor pipeRead(pipe[0]), pipeWrite(pipe[1]);
  const auto onDisk = machine_.root() / "answer";
  struct Case {
    const char* what;
    std::function<Descriptor()> file;
  };
  // Each case breaks one condition of ReadSealedFile: a seal is missing, the size is over kMax, or
  // the descriptor is a disk file or a pipe, for which getting the seals fails.
  const Case refused[] = {
      {"a memory file that may still change", [&] { return MemoryFile("answer", 0); }},
      {"a memory file that may still be written", [&] { return MemoryFile("answer", F_SEAL_SHRINK | F_SEAL_GROW); }},
      {"a memory file that may still grow", [&] { return MemoryFile("answer", F_SEAL_SHRINK | F_SEAL_WRITE); }},
      {"a sealed file beyond the bound", [&] { return MemoryFile(std::string(kMax + 1, 'a'), kFixed); }},
      {"a file of the file system", [&] { return Descriptor(::open(onDisk.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)); }},
      {"a pipe no one writes to", [&] { return Descriptor(::dup(pipeRead.get())); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    Descriptor file = c.file();
    // Checked first, so that each refusal comes from ReadSealedFile and not from a descriptor that
    // could not be made.
    ASSERT_TRUE(file);
    EXPECT_FALSE(ReadSealedFile(file.get(), kMax));
  }
}

}  // namespace
}  // namespace korla::user
