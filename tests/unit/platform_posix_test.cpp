// Files and devices on a Unix system: the error codes of a failed open and
// of a failed write, as the programs report them, from the tables and from
// real files, devices and pipes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "bounds/printer.hpp"
#include "child_process.hpp"
#include "foundation/output_file.hpp"
#include "foundation/runtime_error.hpp"
#include "platform/posix/file_errors.hpp"
#include "platform/posix/translation.hpp"

namespace {

TEST(Language, PolishUnlessGettextWouldChooseACatalogOrLanguageAsksForOne) {
  struct Case {
    const char* language_list;  // LANGUAGE
    const char* messages_locale;
    bool polish;
  };
  const Case cases[] = {
      {"", "C", true},
      {"", "POSIX", true},
      {"", "C.UTF-8", true},
      {"", "pl_PL.UTF-8", true},
      {"", "pl_PL", true},
      {"", "en_US.UTF-8", false},
      {"", "en_GB.ISO-8859-1", false},
      {"", "de_DE.UTF-8", true},  // no German catalog
      // LANGUAGE counts under C as well.
      {"en", "C", false},
      {"en_GB:de", "C.UTF-8", false},
      // A Polish entry ends the list: no English for a Polish user's "pl:en".
      {"pl:en", "pl_PL.UTF-8", true},
      {"pl_PL:en", "en_US.UTF-8", true},
      {"de:pl:en", "de_DE.UTF-8", true},
      {"de:fr", "de_DE.UTF-8", true},
      {"de::en", "pl_PL.UTF-8", false},
      {"C", "en_US.UTF-8", true},
  };
  const auto has_catalog = [](std::string_view name) { return name == "en"; };
  for (const Case& c : cases) {
    EXPECT_EQ(speaks_polish(c.language_list, c.messages_locale, has_catalog), c.polish)
        << "LANGUAGE=" << c.language_list << " locale " << c.messages_locale;
  }
}

TEST(FileErrors, AFailedOpenAsTheProgramsReportIt) {
  struct Case {
    int system_error;
    int code;
  };
  const Case cases[] = {
      // The file is created when missing: a name not found is a path not found.
      {ENOENT, 3},  {ENOTDIR, 3}, {ELOOP, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5},  {EPERM, 5},   {EROFS, 5},  {EISDIR, 5},       {ETXTBSY, 5},
      {ENOSPC, ENOSPC},
      // A FIFO without a reader, a device that is not there: not ready.
      {ENXIO, 152}, {ENODEV, 152}, {EBUSY, 152}, {EAGAIN, 152},
  };
  for (const Case& c : cases) EXPECT_EQ(open_error_code(c.system_error), c.code) << "errno " << c.system_error;
}

// pi_bounds: 150 plus the printer's status.  The log of pi_montecarlo
// reports any failed write as 101.
TEST(FileErrors, AFailedWriteToThePrinterAsRunTimeError) {
  struct Case {
    int system_error;
    WriteFailure failure;
    int runtime_error;
  };
  const Case cases[] = {
      {EAGAIN, write_not_ready, 152}, {EBUSY, write_not_ready, 152},  {ENXIO, write_not_ready, 152},
      {ENODEV, write_not_ready, 152}, {EPIPE, write_not_ready, 152},  {ENOSPC, write_no_room, 159},
      {EFBIG, write_no_room, 159},    {EDQUOT, write_no_room, 159},   {EIO, write_device_fault, 160},
      {EINVAL, write_failed, 162},    {EBADF, write_failed, 162},     {EACCES, write_failed, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_failure_of(c.system_error), c.failure) << "errno " << c.system_error;
    EXPECT_EQ(150 + printer_status_code(write_failure_of(c.system_error)), c.runtime_error) << "errno " << c.system_error;
  }
  EXPECT_EQ(write_failure_of(0), write_done);
}

std::string scratch_directory() {
  char path[] = "/tmp/platform_test_XXXXXX";
  return mkdtemp(path) != nullptr ? path : "";
}

TEST(OutputFiles, OpeningWhatCannotBeWritten) {
  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  OutputFile file;
  const std::string name = dir + "/ipi.dat";
  EXPECT_EQ(open_output_file(file, (dir + "/missing/ipi.dat").c_str()), 3) << "a missing folder: path not found";
  EXPECT_EQ(open_output_file(file, dir.c_str()), 5) << "a directory: access denied";
  EXPECT_EQ(file.fd, -1);
  ASSERT_EQ(open_output_file(file, name.c_str()), 0);
  EXPECT_EQ(write_output(file, "old text"), write_done);
  close_output_file(file);
  EXPECT_EQ(open_output_file(file, (name + "/ipi.dat").c_str()), 3) << "a file as a folder: path not found";
  ASSERT_EQ(open_output_file(file, name.c_str()), 0);
  EXPECT_EQ(write_output(file, "new"), write_done);
  close_output_file(file);
  FILE* in = std::fopen(name.c_str(), "rb");
  char text[16] = {};
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(std::fread(text, 1, sizeof text, in), 3u) << "a file is emptied when opened";
  std::fclose(in);
  std::remove(name.c_str());
  rmdir(dir.c_str());
}

std::string file_text(const std::string& path) {
  std::string text;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[64];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  return text;
}

// Another user's link or file in a sticky, world-writable folder (as /tmp)
// is refused; the user's own, the folder owner's, and anything in another
// folder are opened as before.  The other user is nobody (65534), which
// only root can make own something.
TEST(OutputFiles, ASharedFolderKeepsOtherUsersLinksAndFilesOut) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  constexpr uid_t other = 65534;
  enum Entry { link_to_victim, file_of_owner, nothing };
  struct Case {
    mode_t folder_mode;
    uid_t folder_owner;
    Entry entry;
    uid_t entry_owner;
    int code;
    OpenRefusal refusal;
  };
  const Case cases[] = {
      {01777, 0, link_to_victim, other, 5, OpenRefusal::others_link},
      {01777, 0, file_of_owner, other, 5, OpenRefusal::others_file},
      {01777, 0, link_to_victim, 0, 0, OpenRefusal::none},           // the user's own link
      {01777, other, link_to_victim, other, 0, OpenRefusal::none},   // the folder owner's link
      {01777, other, file_of_owner, other, 0, OpenRefusal::none},    // the folder owner's file
      {01777, 0, file_of_owner, 0, 0, OpenRefusal::none},
      {01777, 0, nothing, 0, 0, OpenRefusal::none},
      {00777, 0, link_to_victim, other, 0, OpenRefusal::none},       // not sticky
      {01775, 0, link_to_victim, other, 0, OpenRefusal::none},       // not writable by all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "folder " << std::oct << c.folder_mode << std::dec << " of " << c.folder_owner
                                    << ", entry " << c.entry << " of " << c.entry_owner);
    const std::string dir = scratch_directory();
    ASSERT_FALSE(dir.empty());
    const std::string shared = dir + "/shared", victim = dir + "/victim", name = shared + "/ipi.dat";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    FILE* out = std::fopen(victim.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("the victim's own text\n", out);
    std::fclose(out);
    if (c.entry == link_to_victim) {
      ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
      ASSERT_EQ(lchown(name.c_str(), c.entry_owner, c.entry_owner), 0);
    } else if (c.entry == file_of_owner) {
      out = std::fopen(name.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      std::fputs("planted\n", out);
      std::fclose(out);
      ASSERT_EQ(chown(name.c_str(), c.entry_owner, c.entry_owner), 0);
    }
    OutputFile file;
    EXPECT_EQ(open_output_file(file, name.c_str()), c.code);
    EXPECT_EQ(file.refusal, c.refusal);
    if (c.code == 0) {
      EXPECT_EQ(write_output(file, "log\n"), write_done);
      close_output_file(file);
      EXPECT_EQ(file_text(name), "log\n");
    } else {
      EXPECT_EQ(file.fd, -1);
      EXPECT_EQ(file_text(victim), "the victim's own text\n");
      EXPECT_EQ(file_text(name), c.entry == link_to_victim ? "the victim's own text\n" : "planted\n");
    }
    std::remove(name.c_str());
    std::remove(victim.c_str());
    rmdir(shared.c_str());
    rmdir(dir.c_str());
  }
}

TEST(OutputFiles, AFifoWithoutAReaderIsNotReadyAtOnce) {
  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  const std::string name = dir + "/printer";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  OutputFile file;
  EXPECT_EQ(open_output_file(file, name.c_str()), 152);
  EXPECT_EQ(file.fd, -1);
  std::remove(name.c_str());
  rmdir(dir.c_str());
}

// A regular file that takes only part of a write keeps its whole lines only.
TEST(OutputFiles, AFileAtItsSizeLimitIsCutBackToItsLastLine) {
  struct Case {
    rlim_t limit;
    const char* first;
    const char* second;  // runs into the limit
    const char* kept;
  };
  const Case cases[] = {
      {10, "line 1\r\n", "line 2\r\n", "line 1\r\n"},
      {20, "", "aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n", "aaaa\r\nbbbb\r\ncccc\r\n"},
      {4, "", "no line end at all", ""},
      {12, "abc", "de\r\nfghij\r\n", "abcde\r\n"},
  };
  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  const std::string name = dir + "/limited";
  for (const Case& c : cases) {
    const ChildResult result = run_in_child([&name, &c] {
      rlimit limit{c.limit, c.limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(90);
      OutputFile file;
      if (open_output_file(file, name.c_str()) != 0) std::_Exit(92);
      if (write_output(file, c.first) != write_done) std::_Exit(93);
      std::_Exit(write_output(file, c.second) == write_no_room ? 0 : 91);
    });
    EXPECT_EQ(result.exit_code, 0) << c.second;
    FILE* in = std::fopen(name.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char text[64] = {};
    const std::size_t length = std::fread(text, 1, sizeof text, in);
    std::fclose(in);
    EXPECT_EQ(std::string(text, length), c.kept) << c.second;
  }
  std::remove(name.c_str());
  rmdir(dir.c_str());
}

TEST(OutputFiles, AFullDeviceIsOutOfRoom) {
  OutputFile file;
  ASSERT_EQ(open_output_file(file, "/dev/full"), 0);
  EXPECT_EQ(write_output(file, "x"), write_no_room);
  close_output_file(file);
}

// A vanished reader and a size limit are failed writes, not signals that end
// the program.
TEST(OutputFiles, APipeWithoutReaderAndTheSizeLimitAreReportedNotSignalled) {
  const ChildResult pipe_result = run_in_child([] {
    int fds[2];
    if (pipe(fds) != 0) std::_Exit(90);
    close(fds[0]);
    OutputFile file{fds[1]};
    std::_Exit(write_output(file, "line\r\n") == write_not_ready ? 0 : 91);
  });
  EXPECT_EQ(pipe_result.exit_code, 0) << "a closed pipe: not ready (152)";

  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  const std::string name = dir + "/limited";
  const ChildResult limit_result = run_in_child([&name] {
    rlimit limit{4, 4};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(90);
    OutputFile file;
    if (open_output_file(file, name.c_str()) != 0) std::_Exit(92);
    if (write_output(file, "abcd") != write_done) std::_Exit(93);
    std::_Exit(write_output(file, "e") == write_no_room ? 0 : 91);
  });
  EXPECT_EQ(limit_result.exit_code, 0) << "past the size limit: out of paper (159)";
  std::remove(name.c_str());
  rmdir(dir.c_str());
}

// A signal that ends the program while another thread writes a log: the
// system would cut that write where it stands, so the end waits for it.
TEST(OutputFiles, ASignalThatEndsTheProgramLeavesWholeLines) {
  const std::string dir = scratch_directory();
  ASSERT_FALSE(dir.empty());
  const std::string name = dir + "/log";
  constexpr std::size_t line_length = 51;
  const std::string lines = [] {
    std::string line(line_length - 2, 'x');
    line += "\r\n";
    std::string all;
    for (int i = 0; i < 5000; ++i) all += line;
    return all;
  }();
  for (int round = 0; round < 10; ++round) {
    run_in_child([&] {
      static OutputFile file;
      if (open_output_file(file, name.c_str()) != 0) std::_Exit(92);
      // As the programs' handler does: the emergency actions, then the end.
      std::signal(SIGTERM, [](int sig) {
        run_emergency_actions();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
      });
      sigset_t all;
      sigfillset(&all);
      sigset_t saved;
      pthread_sigmask(SIG_BLOCK, &all, &saved);
      std::thread writer([&lines] {
        for (;;) write_output(file, lines);
      });
      pthread_sigmask(SIG_SETMASK, &saved, nullptr);
      struct stat info{};
      while (stat(name.c_str(), &info) == 0 && info.st_size < 4 * static_cast<off_t>(lines.size())) {
      }
      kill(getpid(), SIGTERM);
      writer.join();
    });
    struct stat info{};
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0);
    EXPECT_EQ(info.st_size % line_length, 0u) << "round " << round << ": " << info.st_size << " bytes";
  }
  std::remove(name.c_str());
  rmdir(dir.c_str());
}

}  // namespace
