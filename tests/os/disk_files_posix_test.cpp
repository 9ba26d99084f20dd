#include "os/disk_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace {

// Everything `source` delivers up to its end, in reads of `size` bytes.
std::string read_all(ByteSource& source, std::size_t size) {
  std::string text;
  std::vector<char> buffer(size);
  while (const std::size_t n = source.read(buffer.data(), size)) text.append(buffer.data(), n);
  return text;
}

std::atomic<int> g_signals{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void count_signal(int) { g_signals.fetch_add(1); }

// The state of thread `tid` of this process ('S' while it waits in a read),
// or '?' where the system does not show it.
char thread_state(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

// A FIFO that a writer fills slowly, interrupting the reader with a signal
// whose handler is installed without SA_RESTART: a read that waits for the
// writer then ends with EINTR, as it does under a job-control or timer
// signal in a real run.
class InterruptedReads : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = testing::TempDir() + "tavrin-fifo-XXXXXX";
    ASSERT_NE(::mkdtemp(directory_.data()), nullptr) << std::strerror(errno);
    path_ = directory_ + "/relay.log";
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0) << std::strerror(errno);
    struct sigaction action {};
    action.sa_handler = count_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous_), 0);
    installed_ = true;
  }

  void TearDown() override {
    if (installed_) ::sigaction(SIGUSR1, &previous_, nullptr);
    ::unlink(path_.c_str());
    ::rmdir(directory_.c_str());
  }

  // Runs `read_fifo` on this thread while another writes `parts` one at a
  // time; before each part it waits until this thread sleeps in its read
  // and interrupts it, twice. `read_fifo` sets `opened` once it has the
  // FIFO open, so that no signal meets the open itself.
  std::string read_while_interrupted(
      const std::vector<std::string>& parts,
      const std::function<std::string(std::atomic<bool>&)>& read_fifo) {
    const pthread_t reader = ::pthread_self();
    const pid_t reader_tid = ::gettid();
    std::atomic<bool> opened{false};
    std::thread writer([&] {
      const int fd = ::open(path_.c_str(), O_WRONLY);  // waits for the reader
      while (!opened) std::this_thread::yield();
      for (const std::string& part : parts) {
        for (int k = 0; k < 2; ++k) {
          for (int wait = 0; wait < 2000 && thread_state(reader_tid) != 'S'; ++wait) ::usleep(500);
          ::pthread_kill(reader, SIGUSR1);
          ::usleep(2000);
        }
        if (fd >= 0 && ::write(fd, part.data(), part.size()) != static_cast<ssize_t>(part.size())) {
          ADD_FAILURE() << "short write to the FIFO";
        }
      }
      if (fd >= 0) ::close(fd);
    });
    std::string text;
    try {
      text = read_fifo(opened);
    } catch (const ReadFailure& failure) {
      ADD_FAILURE() << "the read failed: " << failure.what();
    }
    // A writer still waiting for a reader that never came is let go.
    opened = true;
    const int release = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) ::close(release);
    return text;
  }

  std::string directory_;
  std::string path_;
  struct sigaction previous_ {};
  bool installed_ = false;
};

TEST_F(InterruptedReads, AreRetriedUntilTheWholeFileIsRead) {
  const std::vector<std::string> parts = {
      "01/05/92  14:05  Session Started, caller ALPHA\n",
      "01/05/92  14:05  RX #00042 ALPHA    Packet Received from     : 1200\n",
      std::string(100, '-') + "\n",
      "01/05/92  14:20  Session Complete",
  };
  std::string whole;
  for (const std::string& part : parts) whole += part;

  // First the system's own read, to see that the signals interrupt it here.
  int interrupted = 0;
  const std::string plain = read_while_interrupted(parts, [&](std::atomic<bool>& opened) {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    opened = true;
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) {
        ++interrupted;
        continue;
      }
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
  });
  ASSERT_EQ(plain, whole);
  if (interrupted == 0) GTEST_SKIP() << "a signal does not interrupt a waiting read here";

  const int signals_before = g_signals.load();
  const std::string got = read_while_interrupted(parts, [&](std::atomic<bool>& opened) {
    std::string reason;
    std::unique_ptr<ByteSource> source = DiskFiles().open(path_, reason);
    opened = true;
    if (source == nullptr) {
      ADD_FAILURE() << "the FIFO did not open: " << reason;
      return std::string();
    }
    return read_all(*source, 4096);
  });
  EXPECT_EQ(got, whole);
  EXPECT_GE(g_signals.load() - signals_before, static_cast<int>(parts.size()));
}

// Reading this process's memory from address 0, which is never mapped, is
// refused with an I/O error.
TEST(DiskFiles, ReadThatFailsRaisesReadFailure) {
  std::string reason;
  const std::unique_ptr<ByteSource> source = DiskFiles().open("/proc/self/mem", reason);
  if (source == nullptr) GTEST_SKIP() << "/proc/self/mem does not open here: " << reason;
  char buffer[4096];
  try {
    const std::size_t n = source->read(buffer, sizeof buffer);
    ADD_FAILURE() << "a read of address 0 gave " << n << " bytes";
  } catch (const ReadFailure& failure) {
    EXPECT_STREQ(failure.what(), std::strerror(EIO));
  }
}

// The memory map of a thread reads while the thread lives; once it has
// ended, the system refuses the rest of the file.
TEST(DiskFiles, ReadRefusedPartWayRaisesReadFailure) {
  std::promise<pid_t> started;
  std::promise<void> finish;
  std::thread thread([&] {
    started.set_value(::gettid());
    finish.get_future().wait();
  });
  const pid_t tid = started.get_future().get();
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  const std::string path = task + "/smaps";

  std::string reason;
  const std::unique_ptr<ByteSource> source = DiskFiles().open(path, reason);
  const int plain = ::open(path.c_str(), O_RDONLY);
  if (plain >= 0) {
    EXPECT_NE(source, nullptr) << "the file opens, but not for the program: " << reason;
  }
  char buffer[64];
  std::size_t first = 0;
  try {
    if (source != nullptr) first = source->read(buffer, sizeof buffer);
  } catch (const ReadFailure& failure) {
    ADD_FAILURE() << "the first read failed while the thread lives: " << failure.what();
  }
  const ssize_t plain_first = plain >= 0 ? ::read(plain, buffer, sizeof buffer) : -1;
  finish.set_value();
  thread.join();
  // The thread's entry goes soon after the join returns.
  struct stat info {};
  for (int wait = 0; wait < 1000 && ::stat(task.c_str(), &info) == 0; ++wait) ::usleep(1000);

  // The system's own reads, to see that it refuses them here.
  ssize_t n = plain_first;
  while (n > 0) n = ::read(plain, buffer, sizeof buffer);
  const int plain_error = n < 0 ? errno : 0;
  if (plain >= 0) ::close(plain);
  if (source == nullptr || plain_first <= 0 || plain_error == 0) {
    GTEST_SKIP() << "the memory map of an ended thread reads to an end here (" << reason << ")";
  }

  EXPECT_GT(first, 0u);
  std::size_t more = 0;
  try {
    while (const std::size_t got = source->read(buffer, sizeof buffer)) more += got;
    ADD_FAILURE() << "read " << first + more << " bytes and an end";
  } catch (const ReadFailure& failure) {
    EXPECT_STREQ(failure.what(), std::strerror(plain_error));
  }
}

// A name in the current directory in other letters: files only, never
// the name itself, the first in byte order of several.
TEST(DiskFiles, NameInOtherCaseInTheCurrentDirectory) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::string found;
  };
  const Case cases[] = {
      {"small letters", {"tavrin.cfg", "hub.log"}, {}, "tavrin.cfg"},
      {"mixed", {"Tavrin.Cfg"}, {}, "Tavrin.Cfg"},
      {"the name itself", {"TAVRIN.CFG"}, {}, ""},
      {"a directory", {}, {"tavrin.cfg"}, ""},
      {"another name", {"tavrin.conf", "tavrin_cfg"}, {}, ""},
      {"two of them", {"tavrin.cfg", "Tavrin.cfg"}, {}, "Tavrin.cfg"},
      {"none", {}, {}, ""},
  };
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  for (const Case& c : cases) {
    std::string directory = testing::TempDir() + "tavrin-case-XXXXXX";
    ASSERT_NE(::mkdtemp(directory.data()), nullptr) << std::strerror(errno);
    for (const std::string& file : c.files) std::ofstream(directory + "/" + file) << "x\n";
    for (const std::string& sub : c.directories) {
      ASSERT_EQ(::mkdir((directory + "/" + sub).c_str(), 0700), 0);
    }
    ASSERT_EQ(::chdir(directory.c_str()), 0);
    DiskFiles files;
    EXPECT_EQ(files.name_in_other_case("TAVRIN.CFG"), c.found) << c.what;
    ASSERT_EQ(::chdir(here), 0);
    std::filesystem::remove_all(directory);
  }
}

}  // namespace
}  // namespace tavrin
