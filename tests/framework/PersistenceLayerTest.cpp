#include "framework/FileCipher.h"
#include "framework/windows/WinPersistenceLayer.h"
#include "framework/windows/WinStorage.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kOpening =
    "---------------- loading persistent data ----------------------------\n";
const std::string kPersisting =
    "------------------------ persisting data ----------------------------\n";
const std::string kClosing =
    "---------------------------------------------------------------------\n";

// Each test runs with HOME in a fresh folder and XDG_DATA_HOME unset, so the store's file is
// <home>/.local/share/Tarn/zelvane.dat.
class PersistenceLayerTest : public testing::Test {
protected:
    std::unique_ptr<Tarn::WinPersistenceLayer> makeLayer(const char* key = nullptr) {
        return std::make_unique<Tarn::WinPersistenceLayer>(Tarn::WideString("zelvane.dat"), key,
                                                           storage);
    }
    // Makes a layer and answers what it logged, time prefixes removed.
    std::string loadLogged(std::unique_ptr<Tarn::WinPersistenceLayer>& layer,
                           const char* key = nullptr) {
        zeltest::StdoutCapture capture;
        layer = makeLayer(key);
        return zeltest::withoutTimePrefixes(capture.text());
    }
    std::string storeFile() const { return (dataFolder() / "zelvane.dat").string(); }
    std::filesystem::path dataFolder() const { return home.path() / ".local/share/Tarn"; }
    std::string stored() const { return zeltest::readFile(storeFile()); }
    void writeStore(const std::string& bytes) const {
        home.write(".local/share/Tarn/zelvane.dat", bytes);
    }

    zeltest::TempDir home;
    zeltest::ScopedEnv homeVariable{"HOME", home.path().c_str()};
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
    Tarn::WinStorage storage;
};

TEST_F(PersistenceLayerTest, RoundTripWritesTheExactBytes) {
    auto layer = makeLayer();
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder())); // made at construction
    EXPECT_EQ(layer->getNumValues(), 0);                      // no file yet
    EXPECT_EQ(layer->getValue("fullscreen"), "");

    zeltest::StdoutCapture capture;
    layer->setValue("fullscreen", "false", true);
    EXPECT_EQ(zeltest::withoutTimePrefixes(capture.text()),
              kPersisting + "fullscreen = false\n" + kClosing);
    EXPECT_EQ(stored(), std::string("10,fullscreen5,false,0.") + std::string(9, '\0'));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataFolder()),
                            std::filesystem::directory_iterator()),
              1);

    std::unique_ptr<Tarn::WinPersistenceLayer> next;
    EXPECT_EQ(loadLogged(next), kOpening + "fullscreen = false\n" + kClosing);
    EXPECT_EQ(next->getValue("fullscreen"), "false");
}

// The folders made for the store hold the user's own data: only the user reads them, whatever
// the umask (000 would let any user of the computer plant files in them); the home that was there
// keeps its mode.
TEST_F(PersistenceLayerTest, TheFoldersItMakesAreTheUsersOnlyWhateverTheUmask) {
    ::chmod(home.path().c_str(), 0755);
    const mode_t umask = ::umask(0);
    const auto layer = makeLayer();
    ::umask(umask);
    const auto modeOf = [](const std::filesystem::path& folder) {
        struct stat status {};
        return ::stat(folder.c_str(), &status) == 0 ? status.st_mode & 0777u : 0u;
    };
    EXPECT_EQ(modeOf(home.path()), 0755u);
    for (const auto& folder :
         {home.path() / ".local", home.path() / ".local/share", dataFolder()}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
}

TEST_F(PersistenceLayerTest, RecordsHoldAnyBytesInKeyOrder) {
    auto layer = makeLayer();
    const std::string odd("1,2\0z", 5); // digits, a comma and a zero byte inside a value
    layer->setValue("b", "two", false);
    layer->setValue("ab", odd, false);
    layer->setValue("a", "one", false);
    layer->setValue("", "held in memory", false);
    layer->setValue("gone", "soon", false);
    EXPECT_FALSE(layer->removeValue("absent", true));
    EXPECT_TRUE(layer->removeValue("gone", false));
    layer->setValue("a", "", false); // an empty value can't be stored: the key goes
    layer->setValue("a", "one", false);
    layer->save();

    const std::string records = std::string("1,a3,one2,ab5,") + odd + "1,b3,two,0.";
    EXPECT_EQ(stored(), records + std::string(32 - records.size(), '\0'));
    EXPECT_EQ(layer->getNumValues(), 4);
    EXPECT_EQ(layer->getKeyAt(-3), "");
    EXPECT_EQ(layer->getKeyAt(1), "a");
    EXPECT_EQ(layer->getKeyAt(3), "b");
    EXPECT_EQ(layer->getKeyAt(4), "");
    EXPECT_EQ(layer->getValue(""), "held in memory");

    auto next = makeLayer();
    EXPECT_EQ(next->getNumValues(), 3);
    EXPECT_EQ(next->getValue("ab"), odd);
    EXPECT_EQ(next->getValue("b"), "two");
}

TEST_F(PersistenceLayerTest, UnchangedValuesAreNotSavedAgain) {
    auto layer = makeLayer();
    layer->setValue("fullscreen", "false", true);
    std::filesystem::remove(storeFile());

    zeltest::StdoutCapture capture;
    layer->setValue("fullscreen", "false", true);
    layer->setValue("never", "", true); // removing an absent key saves nothing either
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(std::filesystem::exists(storeFile()));

    layer->setValue("fullscreen", "true", false); // changed, but not saved yet
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(PersistenceLayerTest, BadDataKeepsWhatWasReadBeforeAndTheDamagedFile) {
    const std::string pad(13, '\0');
    struct Case {
        const char* name;
        std::string content;
        int position; // where the bad-data line points, inside the file; -1: reads cleanly
        const char* reason;
        int valuesKept; // the pairs read before it ("a" = "x" first)
    };
    const Case cases[] = {
        {"zero value length", "3,abc0,,0.", 6, "zero length value", 0},
        {"value length not a number", "1,a1,x1,bz", 9, "zero length value", 1},
        {"value length missing", "1,a1,x3,abc", 6, "record runs past the end", 1},
        {"value cut off", "1,a1,x2,bc8,abcd", 6, "record runs past the end", 1},
        {"key cut off", "1,a1,x99,abc", 6, "record runs past the end", 1},
        {"cut inside a length", "1,a1,x12", 6, "record runs past the end", 1},
        {"huge length", "1,a1,x99999999999999999999999999,a", 6, "record runs past the end", 1},
        {"zero key length", "1,a1,x0,1,b1,y,0.", 6, "zero length key", 1},
        {"damaged record start", "1,a1,xX,b1,y,0.", 6, "not a record or the end marker", 1},
        {"damaged comma after a key length", "1,a1,x1;b1,y,0.", 7, "no comma after the key length",
         1},
        {"damaged comma after a value length", "1,a1;x,0.", 4, "no comma after the value length",
         0},
        {"damaged length digit", "2,a1,x,0.", 4, "zero length value", 0},
        {"damaged end marker", "1,a1,x,1." + pad, 6, "not a record or the end marker", 1},
        {"no end marker", "1,a1,x", 6, "no end marker", 1},
        {"empty file", "", 0, "no end marker", 0},
        {"a byte in the padding", "1,a1,x,0." + std::string(3, '\0') + "z" + pad, 12,
         "bytes after the end marker", 1},
        {"clean, padded", "1,a1,x,0." + std::string(7, '\0'), -1, "", 1},
        {"clean, unpadded", "1,a1,x,0.", -1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dataFolder());
        writeStore(c.content);
        std::unique_ptr<Tarn::WinPersistenceLayer> layer;
        const std::string logged = loadLogged(layer);
        std::string expected = kOpening + (c.valuesKept > 0 ? "a = x\n" : "");
        if (c.position >= 0) {
            ASSERT_LE(static_cast<std::size_t>(c.position), c.content.size());
            expected += "bad data in " + storeFile() + " at position " +
                        std::to_string(c.position) + " (" + c.reason + ")\n" +
                        "the damaged file is kept as " + storeFile() + ".bad\n";
            EXPECT_EQ(zeltest::readFile(storeFile() + ".bad"), c.content);
        } else {
            expected += kClosing;
            EXPECT_FALSE(std::filesystem::exists(storeFile() + ".bad"));
        }
        EXPECT_EQ(logged, expected);
        EXPECT_EQ(layer->getNumValues(), c.valuesKept);
        // The next save replaces the file; the damaged copy stays.
        layer->setValue("k", "v", true);
        EXPECT_EQ(makeLayer()->getNumValues(), c.valuesKept + 1);
        if (c.position >= 0) {
            EXPECT_EQ(zeltest::readFile(storeFile() + ".bad"), c.content);
        }
    }
}

TEST_F(PersistenceLayerTest, TheSameDamageIsKeptOnceAndANewOneBesideIt) {
    writeStore("1,a1,x!");
    std::unique_ptr<Tarn::WinPersistenceLayer> layer;
    EXPECT_NE(loadLogged(layer).find("kept as " + storeFile() + ".bad\n"), std::string::npos);
    EXPECT_NE(loadLogged(layer).find("kept as " + storeFile() + ".bad\n"), std::string::npos);
    writeStore("1,a1,x?");
    EXPECT_NE(loadLogged(layer).find("kept as " + storeFile() + ".bad.2\n"), std::string::npos);
    EXPECT_EQ(zeltest::readFile(storeFile() + ".bad"), "1,a1,x!");
    EXPECT_EQ(zeltest::readFile(storeFile() + ".bad.2"), "1,a1,x?");
    EXPECT_FALSE(std::filesystem::exists(storeFile() + ".bad.3"));
}

// The store holds a few short values: a file far larger (64 KiB and one byte, or too large for
// the storage to tell its size) is refused unread, with its size, and set aside.
TEST_F(PersistenceLayerTest, AFileTooLargeToReadIsMovedAsideNotOverwritten) {
    struct Case {
        std::uintmax_t size; // sparse: no disk used
        std::string reason;
    };
    const Case cases[] = {
        {65537, "it holds 65537 bytes, more than the 65536 such a file may hold"},
        {(std::uintmax_t{1} << 31) + 16, "it holds more than the 65536 bytes such a file may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove(storeFile() + ".bad");
        writeStore("1,a1,x,0.");
        std::filesystem::resize_file(storeFile(), c.size);
        std::unique_ptr<Tarn::WinPersistenceLayer> layer;
        EXPECT_EQ(loadLogged(layer), "persistent data in " + storeFile() + " cannot be read (" +
                                         c.reason + ")\nthe damaged file is kept as " +
                                         storeFile() + ".bad\n");
        EXPECT_EQ(layer->getNumValues(), 0);
        EXPECT_EQ(std::filesystem::file_size(storeFile() + ".bad"), c.size);
        layer->setValue("k", "v", true);
        EXPECT_EQ(makeLayer()->getValue("k"), "v");
        EXPECT_EQ(std::filesystem::file_size(storeFile() + ".bad"), c.size);
    }
}

TEST_F(PersistenceLayerTest, AMissingFileLeavesTheStoreEmptySilently) {
    std::unique_ptr<Tarn::WinPersistenceLayer> layer;
    EXPECT_EQ(loadLogged(layer), "");
    EXPECT_EQ(layer->getNumValues(), 0);
    // An index at or below 0 asks for the first key; an empty store has none.
    EXPECT_EQ(layer->getKeyAt(-1), "");
    EXPECT_EQ(layer->getKeyAt(0), "");
}

TEST_F(PersistenceLayerTest, AFailedSaveSaysWhyAndTheNextSaveWritesTheValues) {
    struct Case {
        const char* name;
        std::function<void()> block;   // makes the save fail
        std::function<void()> unblock; // lets the next one through
        const char* failure;
        bool superuserWrites = false; // the superuser gets past the block
    };
    const Case cases[] = {
        {"a folder where the file should be",
         [&] { std::filesystem::create_directories(storeFile()); },
         [&] { std::filesystem::remove(storeFile()); }, "cannot replace the file (Is a directory)"},
        {"a file where the folder should be",
         [&] {
             std::filesystem::remove_all(dataFolder());
             home.write(".local/share/Tarn", "not a folder");
         },
         [&] {
             std::filesystem::remove(dataFolder());
             std::filesystem::create_directories(dataFolder());
         },
         "cannot create the new file (Not a directory)"},
        {"an unwritable folder",
         [&] {
             std::filesystem::permissions(dataFolder(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         },
         [&] {
             std::filesystem::permissions(dataFolder(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
         },
         "cannot create the new file (Permission denied)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dataFolder());
        auto layer = makeLayer();
        c.block();
        // What the failing save logs, and the value the layer keeps.
        const auto failingSave = [&layer] {
            layer->setValue("k", "v", true);
            std::printf("kept: %s\n", layer->getValue("k").c_str());
            std::fflush(stdout);
        };
        std::string logged;
        if (c.superuserWrites && zeltest::isSuperuser()) {
            // The superuser writes whatever the permissions say: the save runs as an ordinary
            // user, in a child process, and this process's layer saves the value afterwards.
            // (The last case: the cases before it have run.)
            std::string why;
            if (!zeltest::ordinaryUserAvailable(why)) {
                GTEST_SKIP() << why;
            }
            zeltest::handToOrdinaryUser(home.path());
            const zeltest::ChildRun run = zeltest::runInChild([&] {
                zeltest::becomeOrdinaryUser();
                failingSave();
            });
            EXPECT_TRUE(run.exited);
            logged = run.output;
        } else {
            zeltest::StdoutCapture capture;
            failingSave();
            logged = capture.text();
        }
        EXPECT_EQ(zeltest::withoutTimePrefixes(logged),
                  kPersisting + "k = v\n" + kClosing + "persisting data to " + storeFile() +
                      " failed: " + c.failure + "; the values are kept for the next save\n" +
                      "kept: v\n");
        c.unblock();
        // The same value asked to be saved again is written now.
        layer->setValue("k", "v", true);
        EXPECT_EQ(makeLayer()->getValue("k"), "v");
        // No temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataFolder()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(PersistenceLayerTest, TemporariesOfUnfinishedSavesAreRemovedAtLoad) {
    std::filesystem::create_directories(dataFolder());
    // A process id no process has (above the system's limit), one that runs (this one's
    // parent), and files that are not temporaries of this store.
    const std::string gone = storeFile() + ".999999999.tmp";
    const std::string running = storeFile() + "." + std::to_string(::getppid()) + ".tmp";
    const std::string other = (dataFolder() / "other.dat.999999999.tmp").string();
    const std::string notPid = storeFile() + ".x1.tmp";
    for (const std::string& path : {gone, running, other, notPid}) {
        std::ofstream(path) << "partial";
    }
    makeLayer();
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(notPid));
}

// A save's temporary file is made new: a symbolic link planted under its name (where another
// user could put one) is removed as a link, and the file it points to is never written.
TEST_F(PersistenceLayerTest, ASaveNeverWritesThroughALinkPlantedAsItsTemporaryFile) {
    auto layer = makeLayer();
    const std::string elsewhere = home.write("elsewhere.txt", "kept\n");
    const std::string temporary = storeFile() + "." + std::to_string(::getpid()) + ".tmp";
    std::filesystem::create_symlink(elsewhere, temporary);
    layer->setValue("fullscreen", "false", true);
    EXPECT_EQ(zeltest::readFile(elsewhere), "kept\n");
    EXPECT_EQ(makeLayer()->getValue("fullscreen"), "false");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
}

// A save cut short: the system takes only the first 16 bytes of the new file (a limit on the size
// of the files the process writes, as a full disk would stop it), and the old file stays whole.
TEST_F(PersistenceLayerTest, AnInterruptedSaveLeavesTheOldFile) {
    auto layer = makeLayer();
    layer->setValue("fullscreen", "false", true);
    const std::string before = stored();

    // The limit binds every file the child writes, its captured output too: the save logs into
    // a pipe meanwhile, copied to the output once the limit is lifted.
    const zeltest::ChildRun cut = zeltest::runInChild([&] {
        int logged[2];
        const int output = ::dup(STDOUT_FILENO);
        if (::pipe(logged) != 0 || output < 0 || ::dup2(logged[1], STDOUT_FILENO) < 0) {
            ::_exit(99);
        }
        ::close(logged[1]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        layer->setValue("fullscreen", "true", true);
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::fflush(stdout);
        ::dup2(output, STDOUT_FILENO);
        char text[4096];
        for (ssize_t n; (n = ::read(logged[0], text, sizeof text)) > 0;) {
            [[maybe_unused]] const ssize_t written =
                ::write(STDOUT_FILENO, text, static_cast<std::size_t>(n));
        }
    });
    EXPECT_TRUE(cut.exited);
    EXPECT_NE(zeltest::withoutTimePrefixes(cut.output)
                  .find("persisting data to " + storeFile() +
                        " failed: cannot write the new file (File too large)"),
              std::string::npos)
        << cut.output;
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(makeLayer()->getValue("fullscreen"), "false");
    // Nothing of the cut save is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataFolder()),
                            std::filesystem::directory_iterator()),
              1);

    // The next save goes through and replaces the file whole.
    layer->setValue("fullscreen", "maybe", true);
    EXPECT_EQ(makeLayer()->getValue("fullscreen"), "maybe");
}

TEST_F(PersistenceLayerTest, TheDataFolderFollowsXdgDataHome) {
    struct Case {
        const char* name;
        const char* dataHome; // relative to the temporary home when it doesn't start with '/'
        bool absolute;
        std::filesystem::path expected; // below the home folder
    };
    const Case cases[] = {
        {"absolute, folders made", "xdg/deep/data/", true, "xdg/deep/data/Tarn/zelvane.dat"},
        {"relative is ignored", "relative/data", false, ".local/share/Tarn/zelvane.dat"},
        {"empty is ignored", "", false, ".local/share/Tarn/zelvane.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string value =
            c.absolute ? (home.path() / c.dataHome).string() : std::string(c.dataHome);
        zeltest::ScopedEnv variable("XDG_DATA_HOME", value.c_str());
        auto layer = makeLayer();
        const std::filesystem::path expected = home.path() / c.expected;
        EXPECT_EQ(layer->filePath(), expected.string());
        layer->setValue("k", "v", true);
        EXPECT_TRUE(std::filesystem::exists(expected));
    }
}

TEST_F(PersistenceLayerTest, WithoutAnyDataFolderTheStoreLivesInMemory) {
    zeltest::ScopedEnv noHome("HOME", nullptr);
    std::unique_ptr<Tarn::WinPersistenceLayer> layer;
    EXPECT_EQ(loadLogged(layer), "persistent data is kept in memory only: neither XDG_DATA_HOME "
                                 "nor HOME names an absolute folder\n");
    EXPECT_EQ(layer->filePath(), "");
    zeltest::StdoutCapture capture;
    layer->setValue("fullscreen", "true", true);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(layer->getValue("fullscreen"), "true");
}

TEST_F(PersistenceLayerTest, WithACipherKeyTheFileIsEnciphered) {
    const char* key = "twenty-four byte key....";
    auto layer = makeLayer(key);
    layer->setValue("fullscreen", "false", true);
    const std::string file = stored();
    ASSERT_EQ(file.size(), 32u);
    EXPECT_EQ(file.find("fullscreen"), std::string::npos);

    std::vector<unsigned char> plain;
    ASSERT_TRUE(Tarn::decryptBuffer(file.data(), file.size(), key, plain));
    EXPECT_EQ(std::string(plain.begin(), plain.end()),
              std::string("10,fullscreen5,false,0.") + std::string(9, '\0'));
    EXPECT_EQ(makeLayer(key)->getValue("fullscreen"), "false");

    // A key too short to use is refused: nothing is read and nothing is written.
    zeltest::StdoutCapture capture;
    auto refused = makeLayer("short");
    EXPECT_EQ(refused->getNumValues(), 0);
    refused->setValue("fullscreen", "true", true);
    EXPECT_EQ(stored(), file);
    EXPECT_NE(capture.text().find("decryptBuffer: cipher key shorter than 24 bytes"),
              std::string::npos);
}

} // namespace
