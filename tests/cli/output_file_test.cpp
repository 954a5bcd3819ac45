// What `lumvex-extract` does to whatever sits at its output, run as a user runs it.
// Device nodes are made inside each test's folder; nothing outside it is touched.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "file_bytes.h"
#include "temp_dir.h"
#include "tool_process.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;

// 1536 header bytes, then text: the tool's defaults keep "Text\r\n".
std::string input() {
    // The header is exactly 1536 bytes, so the six bytes after it are all the defaults keep.
    return std::string(1536, 'H') + "Text\r\n";
}
constexpr char kExtract[] = "Text\r\n";

// lstat describes a symbolic link itself, not its target; if the call fails the zero-initialised
// struct comes back, and mode checks on it fail.
struct stat statOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// Temporary files that a run left in the folder.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (auto const& entry : fs::directory_iterator(folder)) {
        // The tool's temporary files carry the ".lumvex-" prefix; any such name after a run means
        // one was left behind.
        if (entry.path().filename().string().starts_with(".lumvex-")) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

bool makeNode(const fs::path& path, unsigned major, unsigned minor) {
    // The mode given to mknod is cut by the umask, so chmod sets 0666 afterwards; false comes back
    // where making nodes is not permitted, which callers use as a probe.
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(major, minor)) == 0 &&
           ::chmod(path.c_str(), 0666) == 0;
}

// A file whose full scan would take minutes: a run that ends at once read none of it.
fs::path hugeSparseFile(const TempDir& dir) {
    auto const path = dir.path() / "huge.bin";
    int const fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    // Growing to 1 << 40 bytes makes a 1 TiB file of holes that takes no disk space; EXPECT is
    // used rather than ASSERT because gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(::ftruncate(fd, off_t{1} << 40), 0) << "a sparse file of 1 TiB";
    ::close(fd);
    return path;
}

// The folder of a test, open to the unprivileged user of some rows.
void openToEveryone(const TempDir& dir) {
    // perms::all gives the folder 0777, so a user other than its owner can enter it and create
    // files in it.
    fs::permissions(dir.path(), fs::perms::all);
}

TEST(OutputKinds, EachKindOfOutputIsWrittenAsCatWould) {
    struct Row {
        const char* name;
        bool needsDeviceNodes;
        // Makes whatever stands at OUT; returns OUT as passed to the tool.
        std::function<std::string(const TempDir&)> prepare;
        int exitCode;
        std::function<void(const TempDir&, const ToolRun&)> check;
    };
    // Paths in the rows are relative: the tool and these lambdas work in the current folder, the
    // one of the row's TempDir.
    std::vector<Row> const rows = {
        {"new file", false, [](const TempDir&) { return std::string("neu.txt"); }, 0,
         [](const TempDir&, const ToolRun&) { EXPECT_EQ(fileBytes("neu.txt"), kExtract); }},
        {"regular file is replaced", false,
         [](const TempDir& dir) {
             // The earlier content is longer than the new text, so a file overwritten in place
             // without truncation would keep a tail of it.
             dir.write("alt.txt", "earlier content, longer than the new");
             return std::string("alt.txt");
         },
         0, [](const TempDir&, const ToolRun&) { EXPECT_EQ(fileBytes("alt.txt"), kExtract); }},
        {"device node stays a device", true,
         [](const TempDir& dir) {
             // The pair (1, 3) is the node this row calls null; the check proves the tool wrote
             // into it, leaving its type, numbers and 0666 mode untouched instead of putting a
             // regular file there.
             makeNode(dir.path() / "null", 1, 3);
             return std::string("null");
         },
         0,
         [](const TempDir&, const ToolRun&) {
             auto const info = statOf("null");
             EXPECT_TRUE(S_ISCHR(info.st_mode));
             EXPECT_EQ(info.st_rdev, ::makedev(1, 3));
             EXPECT_EQ(info.st_mode & 07777, 0666u);
         }},
        {"full device reports the full disk in German", true,
         [](const TempDir& dir) {
             // Writes to the node this row calls full fail for lack of space; the tool ends with 1
             // and the German reason, and the node stays a character device.
             makeNode(dir.path() / "full", 1, 7);
             return std::string("full");
         },
         1,
         [](const TempDir&, const ToolRun& run) {
             EXPECT_TRUE(S_ISCHR(statOf("full").st_mode));
             EXPECT_NE(run.err.find("Kein Speicherplatz mehr"), std::string::npos) << run.err;
         }},
        {"link to a device stays a link to the device", true,
         [](const TempDir& dir) {
             makeNode(dir.path() / "null", 1, 3);
             // A link's target is relative to the link's own folder, so "null" names the node just
             // made.
             fs::create_symlink("null", "stdout-link");
             return std::string("stdout-link");
         },
         0,
         [](const TempDir&, const ToolRun&) {
             EXPECT_TRUE(fs::is_symlink("stdout-link"));
             EXPECT_TRUE(S_ISCHR(statOf("null").st_mode));
         }},
        {"link to a file elsewhere: the target is replaced, the link stays", false,
         [](const TempDir& dir) {
             fs::create_directory("elsewhere");
             dir.write("elsewhere/target.txt", "old");
             // The target lies in another folder, where its replacement has to be made, which is
             // why that folder is checked for leftovers too.
             fs::create_symlink("elsewhere/target.txt", "link.txt");
             return std::string("link.txt");
         },
         0,
         [](const TempDir& dir, const ToolRun&) {
             EXPECT_TRUE(fs::is_symlink("link.txt"));
             EXPECT_EQ(fileBytes("elsewhere/target.txt"), kExtract);
             EXPECT_TRUE(leftovers(dir.path() / "elsewhere").empty());
         }},
        {"chain of links to a missing file creates the file", false,
         [](const TempDir&) {
             // first leads to second, which leads to the missing made.txt: the tool follows the
             // whole chain, creates the file at its end and leaves both links as they are.
             fs::create_symlink("second", "first");
             fs::create_symlink("made.txt", "second");
             return std::string("first");
         },
         0,
         [](const TempDir&, const ToolRun&) {
             EXPECT_TRUE(fs::is_symlink("first"));
             EXPECT_TRUE(fs::is_symlink("second"));
             EXPECT_EQ(fileBytes("made.txt"), kExtract);
         }},
        {"link loop is refused", false,
         [](const TempDir&) {
             // Two links naming each other never resolve; the tool reports the system's
             // too-many-links error in German and ends with 1.
             fs::create_symlink("loop-b", "loop-a");
             fs::create_symlink("loop-a", "loop-b");
             return std::string("loop-a");
         },
         1,
         [](const TempDir&, const ToolRun& run) {
             EXPECT_NE(run.err.find("Zu viele symbolische Verkn\u00FCpfungen"), std::string::npos)
                 << run.err;
         }},
        {"socket is no ordinary file", false,
         [](const TempDir&) {
             // Binding a Unix socket leaves a socket file named sock after the descriptor is
             // closed; standard error must be exactly the one line that refuses it.
             int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, "sock");
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
             return std::string("sock");
         },
         1,
         [](const TempDir&, const ToolRun& run) {
             EXPECT_TRUE(S_ISSOCK(statOf("sock").st_mode));
             EXPECT_EQ(run.err,
                       "lumvex-extract: \u201Esock\u201C ist keine gew\u00F6hnliche Datei "
                       "(Ger\u00E4t, Pipe oder Socket).\n");
         }},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.write("in.bin", input());
        // One probe node per row decides whether device rows can run; the skip is printed by hand,
        // since GTEST_SKIP would end the whole test and not just this row.
        if (row.needsDeviceNodes && !makeNode(dir.path() / "probe", 1, 3)) {
            std::printf("[  SKIPPED ] %s: making device nodes needs root\n", row.name);
            continue;
        }
        auto const out = row.prepare(dir);
        auto const run = runTool({"-o", out, "in.bin"});
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        // With -o given, nothing goes to standard output, whatever stands at OUT.
        EXPECT_EQ(run.out, "");
        row.check(dir, run);
        // Every row also checks that the input is unchanged and that no temporary file is left in
        // the row's folder.
        EXPECT_EQ(fileBytes("in.bin"), input());
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

// A FIFO is written as a stream: the reader gets the text and the FIFO stays one. The
// reader is open before the tool starts, so the tool never waits, and a FIFO wrongly
// replaced by a file shows as missing text instead of a test that hangs.
TEST(OutputKinds, FifoIsWrittenNotReplaced) {
    TempDir dir;
    dir.write("in.bin", input());
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    // Opening the read end with O_NONBLOCK succeeds without a writer; with a reader already there,
    // the tool's open for writing does not block.
    int const reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto const run = runTool({"-o", "pipe", "in.bin"});
    char buffer[64] = {};
    // The text stays in the FIFO after the tool has closed it, because this reader still holds it
    // open; the max with 0 below turns a failed read's -1 into an empty string.
    auto const got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), kExtract);
    EXPECT_TRUE(S_ISFIFO(statOf("pipe").st_mode));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// Standard output named as a file, as scripts do: the text goes to what the descriptor
// is, as `cat > /dev/stdout` sends it, also when that is a pipe or a socket (which /proc
// names "pipe:[…]", "socket:[…]") or a file deleted meanwhile ("… (deleted)").
TEST(OutputKinds, StandardOutputByItsNamesIsWrittenWhereItLeads) {
    // Three names for descriptor 1, each tried with three kinds of stream: nine runs in all.
    for (auto const* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"}) {
        for (auto const* kind : {"pipe", "socket", "deleted file"}) {
            SCOPED_TRACE(std::string(name) + " as " + kind);
            TempDir dir;
            dir.write("in.bin", input());
            int ends[2] = {-1, -1};
            if (std::string(kind) == "pipe") {
                // O_CLOEXEC keeps the original descriptors from being inherited across exec.
                ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            } else if (std::string(kind) == "socket") {
                ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            } else {
                // The deleted file holds 12 earlier bytes, the descriptor's offset stands after
                // them, and /proc names it with " (deleted)".
                ends[1] = ::open("del.txt", O_CREAT | O_RDWR | O_CLOEXEC, 0644);
                ASSERT_GE(ends[1], 0);
                ASSERT_EQ(::write(ends[1], "earlier text", 12), 12);
                ASSERT_EQ(::unlink("del.txt"), 0);
            }
            ToolSetup setup;
            setup.stdoutDescriptor = ends[1];
            auto const run = runTool({"-o", name, "in.bin"}, setup);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            std::string written(64, '\0');
            if (ends[0] >= 0) {
                ::close(ends[1]);
                written.resize(static_cast<std::size_t>(
                    std::max<ssize_t>(0, ::read(ends[0], written.data(), written.size()))));
                ::close(ends[0]);
            } else {
                // pread from offset 0 sees the whole file; getting exactly the six bytes means the
                // earlier 12 were truncated away, as a fresh open of the same file by cat >
                // /dev/stdout would do.
                written.resize(static_cast<std::size_t>(
                    std::max<ssize_t>(0, ::pread(ends[1], written.data(), written.size(), 0))));
                ::close(ends[1]);
            }
            EXPECT_EQ(written, kExtract);
            // One entry means no temporary file was made and the deleted file did not come back
            // under a name.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1)
                << "nothing made beside the input";
        }
    }
}

TEST(SameFile, OutputThatIsTheInputIsRefusedBeforeReading) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        ToolSetup setup;
    };
    ToolSetup appendToInput;
    appendToInput.stdoutPath = "huge.bin";
    // Standard output is huge.bin opened for appending, so writing any text would grow the input
    // while it is being read.
    appendToInput.stdoutFlags = O_WRONLY | O_APPEND;
    ToolSetup appendThroughLink = appendToInput;
    appendThroughLink.stdoutPath = "sub/link.bin";
    // Each row reaches huge.bin another way: the same name, a path through sub/.., a hard link, a
    // symbolic link, or standard output opened on it directly or through the link.
    std::vector<Row> const rows = {
        {"-o names the input", {"-o", "huge.bin", "huge.bin"}, {}},
        {"-o spells it differently", {"-o", "sub/../huge.bin", "./huge.bin"}, {}},
        {"-o is a hard link to it", {"-o", "sub/hard.bin", "huge.bin"}, {}},
        {"-o is a symbolic link to it", {"-o", "sub/link.bin", "huge.bin"}, {}},
        {"standard output appends to it", {"huge.bin"}, appendToInput},
        {"standard output appends through a link", {"--all-bytes", "huge.bin"}, appendThroughLink},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // Rows run against the 1 TiB sparse file, so a run that ends at once shows the refusal
        // came before any reading.
        auto const huge = hugeSparseFile(dir);
        fs::create_directory("sub");
        fs::create_hard_link("huge.bin", "sub/hard.bin");
        fs::create_symlink("../huge.bin", "sub/link.bin");
        auto const run = runTool(row.arguments, row.setup);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("ist zugleich die Eingabedatei."), std::string::npos) << run.err;
        // The size is still 1 TiB and the link count still 2 (huge.bin and sub/hard.bin); a
        // replacement renamed over huge.bin would be a new inode with a count of 1.
        EXPECT_EQ(fs::file_size(huge), std::uintmax_t{1} << 40);
        EXPECT_EQ(fs::hard_link_count(huge), 2u);
        EXPECT_TRUE(leftovers(dir.path()).empty());
        EXPECT_TRUE(leftovers(dir.path() / "sub").empty());
    }
    // Another regular file as standard output is fine.
    TempDir dir;
    dir.write("in.bin", input());
    ToolSetup other;
    other.stdoutPath = "other.txt";
    other.stdoutFlags = O_WRONLY | O_CREAT | O_TRUNC;
    // A different regular file opened with O_TRUNC as standard output is not taken for the input.
    EXPECT_EQ(runTool({"in.bin"}, other).exitCode, 0);
    EXPECT_EQ(fileBytes("other.txt"), kExtract);
}

TEST(Permissions, ReplacedFilesKeepModeAndOwnerNewFilesTakeTheUmask) {
    struct Row {
        const char* name;
        bool needsRoot;
        int umask;
        int existingMode;  // -1: no file at OUT yet
        uid_t existingOwner;
        unsigned expectedMode;
    };
    auto const me = ::geteuid();
    // A new file gets 0666 minus the umask: 022 gives 0644, 077 gives 0600, 002 gives 0664; a
    // replaced file keeps its earlier mode whatever the umask, but without set-user-ID and
    // set-group-ID, so 06755 becomes 0755.
    std::vector<Row> const rows = {
        {"new file under umask 022", false, 022, -1, me, 0644},
        {"new file under umask 077", false, 077, -1, me, 0600},
        {"new file under umask 002", false, 002, -1, me, 0664},
        {"replaced file keeps 0640 whatever the umask", false, 077, 0640, me, 0640},
        {"replaced file keeps 0604", false, 022, 0604, me, 0604},
        {"set-user-ID and set-group-ID are dropped", false, 022, 06755, me, 0755},
        {"another user's 0600 file stays theirs", true, 022, 0600, 65534, 0600},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && me != 0) {
            std::printf("[  SKIPPED ] %s: giving a file to another user needs root\n", row.name);
            continue;
        }
        TempDir dir;
        dir.write("in.bin", input());
        if (row.existingMode >= 0) {
            dir.write("out.txt", "earlier");
            // A group of -1 leaves the file's group as it is; giving the file to another owner
            // only works as root, hence the row's needsRoot.
            ASSERT_EQ(::chown("out.txt", row.existingOwner, static_cast<gid_t>(-1)), 0);
            ASSERT_EQ(::chmod("out.txt", static_cast<mode_t>(row.existingMode)), 0);
        }
        ToolSetup setup;
        setup.umask = row.umask;
        auto const run = runTool({"-o", "out.txt", "in.bin"}, setup);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(fileBytes("out.txt"), kExtract);
        auto const info = statOf("out.txt");
        EXPECT_EQ(info.st_mode & 07777, row.expectedMode);
        // For a new file the owner expected is the effective user of this process, the value the
        // rows put in existingOwner.
        EXPECT_EQ(info.st_uid, row.existingOwner);
    }
}

// As a user without root's power over file rights, like a plain `>` redirection.
TEST(Permissions, FilesTheUserMayNotWriteAreRefused) {
    struct Row {
        const char* name;
        const char* out;
        mode_t mode;
    };
    for (auto const& row : {
             Row{"read-only file of the user's own folder", "ro.txt", 0444},
             Row{"root's file that others may only read", "roots.txt", 0644},
         }) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // The unprivileged run has to reach the files at all, so the folder is opened to everyone
        // and only the file's own mode decides.
        openToEveryone(dir);
        dir.write("in.bin", input());
        dir.write(row.out, "earlier");
        ASSERT_EQ(::chmod(row.out, row.mode), 0);
        ToolSetup setup;
        setup.unprivileged = true;
        auto const run = runTool({"-o", row.out, "in.bin"}, setup);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // Standard error is exactly one German line naming the file; the file keeps its earlier
        // content and mode.
        EXPECT_EQ(run.err, std::string("lumvex-extract: Die Datei \u201E") + row.out +
                               "\u201C konnte nicht geschrieben werden: Zugriff verweigert.\n");
        EXPECT_EQ(fileBytes(row.out), "earlier");
        EXPECT_EQ(statOf(row.out).st_mode & 07777, row.mode);
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
}

// A file the user may write, in a folder where the user may not make files: `>` would
// write it, but its replacement cannot be made there, and the message says so.
TEST(Permissions, AWritableFileInAReadOnlyFolderNamesTheFolder) {
    TempDir dir;
    openToEveryone(dir);
    dir.write("in.bin", input());
    fs::create_directory("ro");
    dir.write("ro/out.txt", "earlier");
    // The file is writable by anyone, but ro is 0755 and owned by this process, so the
    // unprivileged run may write the file but not create the replacement beside it; the message
    // names that folder.
    ASSERT_EQ(::chmod("ro/out.txt", 0666), 0);
    ASSERT_EQ(::chmod("ro", 0755), 0);
    ToolSetup setup;
    setup.unprivileged = true;
    auto const run = runTool({"-o", "ro/out.txt", "in.bin"}, setup);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "lumvex-extract: Die Datei \u201Ero/out.txt\u201C konnte nicht geschrieben werden: "
              "Zugriff verweigert: Im Ordner \u201Ero\u201C d\u00FCrfen keine Dateien angelegt "
              "werden, und die Datei wird \u00FCber eine neue Datei dort ersetzt.\n");
    EXPECT_EQ(fileBytes("ro/out.txt"), "earlier");
}

// The temporary name must fit wherever OUT fits.
TEST(Names, OutputNamesUpToTheLongestAllowedWork) {
    struct Row {
        std::size_t length;
        bool existing;
    };
    long const nameMax = ::pathconf(".", _PC_NAME_MAX);
    // Lengths just under and at 255, with and without an existing file; lengths above the folder's
    // NAME_MAX are skipped.
    for (auto const& row : {Row{249, false}, Row{252, true}, Row{255, false}, Row{255, true}}) {
        if (static_cast<long>(row.length) > nameMax) {
            continue;
        }
        SCOPED_TRACE(row.length);
        TempDir dir;
        dir.write("in.bin", input());
        std::string const name(row.length, 'n');
        if (row.existing) {
            dir.write(name, "earlier");
        }
        auto const run = runTool({"-o", name, "in.bin"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(fileBytes(name), kExtract);
        // The output arrives and no ".lumvex-" name remains, even when OUT uses the whole allowed
        // length.
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
    TempDir dir;
    dir.write("in.bin", input());
    auto const tooLong =
        runTool({"-o", std::string(static_cast<std::size_t>(nameMax) + 1, 'n'), "in.bin"});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_NE(tooLong.err.find("Der Pfad ist zu lang"), std::string::npos) << tooLong.err;
}

TEST(Arguments, OutputErrorsComeBeforeAnyWork) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    // Usage errors (an empty OUT, an unknown option) end with 2, unusable output paths with 1;
    // every row names the 1 TiB input, so getting the message at once shows no reading came first.
    std::vector<Row> const rows = {
        {"empty OUT", {"-o", "", "huge.bin"}, 2, "braucht einen Dateinamen"},
        {"empty --output", {"--output", "", "huge.bin"}, 2, "braucht einen Dateinamen"},
        {"folder as OUT", {"-o", "sub", "huge.bin"}, 1, "\u201Esub\u201C ist ein Ordner"},
        {"folder as OUT, with a slash", {"-o", "sub/", "huge.bin"}, 1, "ist ein Ordner"},
        {"missing folder", {"-o", "fehlt/x.txt", "huge.bin"}, 1, "Der Ordner existiert nicht"},
        {"a file where a folder should be",
         {"-o", "sub/file/x.txt", "huge.bin"},
         1,
         "Ein Teil des Pfades ist kein Ordner"},
        {"--help after an unknown option", {"--bogus", "--help"}, 2, "Unbekannte Option"},
        {"--help before an unknown option", {"--help", "--bogus"}, 2, "Unbekannte Option"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        hugeSparseFile(dir);
        // Each row gets a folder sub and a regular file sub/file, so sub/file/x.txt runs into a
        // file where a folder is needed.
        fs::create_directory("sub");
        dir.write("sub/file", "x");
        // An unknown option gives 2 whether --help comes before or after it, so --help does not
        // cut argument checking short.
        auto const run = runTool(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(leftovers(dir.path()).empty());
        EXPECT_TRUE(leftovers(dir.path() / "sub").empty());
    }
}

TEST(Arguments, DashIsStandardOutputAndDotSlashDashAFile) {
    TempDir dir;
    dir.write("in.bin", input());
    // "-" as OUT means standard output and creates no file, while "./-" is the path of a file
    // named -.
    auto const toStdout = runTool({"-o", "-", "in.bin"});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, kExtract);
    EXPECT_FALSE(fs::exists("-"));
    auto const toFile = runTool({"-o", "./-", "in.bin"});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(fileBytes("-"), kExtract);
}

TEST(Arguments, HelpThatCannotBeWrittenFails) {
    struct Row {
        const char* name;
        bool needsDeviceNodes;
        ToolSetup setup;
        const char* reason;
    };
    ToolSetup closed;
    closed.closeStdout = true;
    // The full row opens the node without O_CREAT, so that node must be made first, as the loop
    // does.
    ToolSetup full;
    full.stdoutPath = "full";
    full.stdoutFlags = O_WRONLY;
    for (auto const& row :
         {Row{"closed standard output", false, closed, "Der Datenkanal ist nicht ge\u00F6ffnet"},
          Row{"full device", true, full, "Kein Speicherplatz mehr"}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        if (row.needsDeviceNodes && !makeNode(dir.path() / "full", 1, 7)) {
            std::printf("[  SKIPPED ] %s: making device nodes needs root\n", row.name);
            continue;
        }
        auto const run = runTool({"--help"}, row.setup);
        // Help that cannot be written ends with 1 and the reason instead of 0.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
    }
    auto const help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The help must list the exit statuses, among them 128 + N for a signal N, and 130 and 143,
    // which are 128 + 2 and 128 + 15 for SIGINT and SIGTERM.
    for (auto const* status :
         {"0 bei Erfolg", "1 bei einem Fehler", "2 bei falschem Aufruf", "128 + N", "130", "143"}) {
        EXPECT_NE(help.out.find(status), std::string::npos) << status;
    }
}

TEST(Messages, FileNamesAndReasonsReachTheUserSafelyAndInGerman) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        ToolSetup setup;
        std::string expected;  // the whole of standard error
    };
    ToolSetup closed;
    closed.closeStdout = true;
    std::vector<Row> const rows = {
        {"escape sequence in the input's name",
         {"fehlt-\033]0;Titel\a.bin"},
         {},
         "lumvex-extract: Die Datei \u201Efehlt-\\x1B]0;Titel\\x07.bin\u201C konnte nicht "
         "ge\u00F6ffnet werden: Datei oder Ordner nicht gefunden.\n"},
        {"invalid UTF-8 and a C1 control in OUT's folder",
         {"-o", "fehlt\xFF\xC2\x9B/x", "in.bin"},
         {},
         "lumvex-extract: Die Datei \u201Efehlt\\xFF\\u009B/x\u201C konnte nicht geschrieben "
         "werden: Der Ordner existiert nicht.\n"},
        {"escape sequence in the minimum length",
         {"--recover", "--min-length", "1\033[2J", "in.bin"},
         {},
         "lumvex-extract: Die Mindestl\u00E4nge \u201E1\\x1B[2J\u201C ist keine ganze Zahl von 1 "
         "bis 1000000.\nHilfe: lumvex-extract --help\n"},
        {"line break in an unknown option",
         {"--a\nb"},
         {},
         "lumvex-extract: Unbekannte Option \u201E--a\\x0Ab\u201C.\nHilfe: lumvex-extract "
         "--help\n"},
        {"closed standard output",
         {"in.bin"},
         closed,
         "lumvex-extract: Die Datei \u201EStandardausgabe\u201C konnte nicht geschrieben werden: "
         "Der Datenkanal ist nicht ge\u00F6ffnet.\n"},
    };
    // Usage errors add the line "Hilfe: lumvex-extract --help"; file errors do not.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.write("in.bin", input());
        auto const run = runTool(row.arguments, row.setup);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.err, row.expected);
    }
}

// The input is cut short while the tool waits on a full pipe: the text ends where the
// file now ends, and the tool says so.
TEST(ShrinkingInput, WarnsInGermanAndSucceeds) {
    TempDir dir;
    auto const big = dir.path() / "big.bin";
    {
        int const fd = ::open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // 64 GiB of holes is far more than the pipe holds, so the tool is still reading when the
        // file is cut.
        ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
        ::close(fd);
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ToolSetup intoPipe;
    intoPipe.stdoutDescriptor = pipeEnds[1];
    // --all-bytes and --keep-footer, with the ansi encoding, give output from the start of the
    // file on, so the pipe fills while most of the file is still unread.
    ToolProcess tool({"--all-bytes", "--keep-footer", "--encoding", "ansi", "big.bin"}, intoPipe);
    ::close(pipeEnds[1]);
    int const capacity = ::fcntl(pipeEnds[0], F_GETPIPE_SZ);
    // Waits until the queued bytes reach the pipe's capacity, when the tool is blocked in a write;
    // only then is the file cut to zero.
    ASSERT_TRUE(waitFor([&] {
        int queued = 0;
        return ::ioctl(pipeEnds[0], FIONREAD, &queued) == 0 && queued >= capacity;
    }));
    fs::resize_file(big, 0);
    std::uintmax_t received = 0;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        received += static_cast<std::uintmax_t>(got);
    }
    ::close(pipeEnds[0]);
    auto const run = tool.wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(received, 0u);
    // Some output, but far less than 64 GiB, arrived: the text ended where the file now ends, and
    // the run still succeeds with the warning as its only message.
    EXPECT_LT(received, std::uintmax_t{64} << 30);
    EXPECT_EQ(run.err,
              "lumvex-extract: Warnung: Die Datei \u201Ebig.bin\u201C ist w\u00E4hrend des Lesens "
              "k\u00FCrzer geworden; der Text ist k\u00FCrzer, als die Datei zu Beginn war.\n");
}

// The same under --recover: the tool is stopped while it reads, the file cut short, and
// the tool let go on.
TEST(ShrinkingInput, WarnsUnderRecoverToo) {
    TempDir dir;
    auto const big = dir.path() / "big.bin";
    {
        int const fd = ::open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
        ::close(fd);
    }
    ToolProcess tool({"--recover", "-o", "out.txt", "big.bin"});
    // A ".lumvex-" temporary appearing is the sign the tool is at work; SIGSTOP holds it while the
    // file is cut, and SIGCONT lets it read on into the shorter file.
    ASSERT_TRUE(waitFor([&] { return !leftovers(dir.path()).empty(); })) << "the tool reads";
    ::kill(tool.pid(), SIGSTOP);
    fs::resize_file(big, 0);
    ::kill(tool.pid(), SIGCONT);
    auto const run = tool.wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "lumvex-extract: Warnung: Die Datei \u201Ebig.bin\u201C ist w\u00E4hrend des Lesens "
              "k\u00FCrzer geworden; der Text ist k\u00FCrzer, als die Datei zu Beginn war.\n");
}

// Files of the system's own file systems: /sys gives a length of 4096 for a few bytes,
// which is no shrinking; a file of /proc that may only be written fails with what the
// system says, not as a bad name.
TEST(SystemFiles, LengthsOfSysAndReadErrorsOfProc) {
    char const* const sysFile = "/sys/kernel/mm/transparent_hugepage/enabled";
    // Under both --keep-header and --recover the run must succeed with no shrink warning and show
    // the file's text, although its reported length is larger than what a read returns.
    if (::access(sysFile, R_OK) != 0) {
        GTEST_SKIP() << sysFile << " is not there";
    }
    for (auto const& arguments : {std::vector<std::string>{"--keep-header", sysFile},
                                  std::vector<std::string>{"--recover", sysFile}}) {
        SCOPED_TRACE(arguments[0]);
        auto const run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("never"), std::string::npos) << run.out;
    }
    // Only root may open it for reading, and only its read fails.
    int const fd = ::open("/proc/self/clear_refs", O_RDONLY);
    if (fd < 0) {
        GTEST_SKIP() << "/proc/self/clear_refs cannot be opened to read";
    }
    ::close(fd);
    auto const run = runTool({"--keep-header", "/proc/self/clear_refs"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "lumvex-extract: Die Datei \u201E/proc/self/clear_refs\u201C konnte nicht gelesen "
              "werden: Ung\u00FCltiges Argument (die Datei l\u00E4sst sich nicht lesen).\n");
}

}  // namespace
}  // namespace lumvex::testing
