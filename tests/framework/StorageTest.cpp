#include "framework/Storage.h"

#include "framework/Game.h"
#include "framework/PersistenceLayer.h"
#include "framework/ResourceManager.h"
#include "framework/XmlFile.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinStorage.h"
#include "platform/Clock.h"
#include "support/Fifo.h"
#include "support/IdleGame.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <tinyxml.h>
#include <vector>

namespace {

using Tarn::Storage;

// Reads a document through the installed hooks as the resource manager reads its files.
Tarn::XmlRead loadXml(TiXmlDocument& document, const std::string& path) {
    std::string reason;
    return Tarn::loadXmlFile(document, path.c_str(), Tarn::kResourceFileLimit, reason);
}

class StorageTest : public testing::Test {
protected:
    int open(const std::string& name, int mode) {
        int handle = 0;
        return storage.open(folder.file(name).c_str(), mode, &handle) == 0 ? handle : 0;
    }
    std::string contents(const std::string& name) { return zeltest::readFile(folder.file(name)); }

    zeltest::TempDir folder;
    Tarn::WinStorage storage;
};

TEST_F(StorageTest, HandlesCountFromOneAndAreNeverReused) {
    folder.write("a.txt", "abc");
    const int first = open("a.txt", Storage::kReadOnly);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(storage.close(first), 0);
    EXPECT_EQ(open("a.txt", Storage::kReadOnly), 2);
    // A closed handle is gone for every operation.
    char byte = 0;
    EXPECT_EQ(storage.read(first, &byte, 1), 1);
    EXPECT_EQ(storage.write(first, &byte, 1), 1);
    EXPECT_EQ(storage.getSize(first), -1);
    EXPECT_EQ(storage.close(first), 1);
    EXPECT_EQ(storage.close(0), 1);
}

TEST_F(StorageTest, ModesAndRefusals) {
    struct Case {
        int mode;
        bool exists;
        bool opens;
        const char* contentAfter; // nullptr: the file must not exist afterwards
    };
    const Case cases[] = {
        {Storage::kReadOnly, true, true, "old"},
        {Storage::kReadOnly, false, false, nullptr},
        {Storage::kReadWrite, true, true, "old"},
        {Storage::kReadWrite, false, false, nullptr},
        {Storage::kCreate, true, true, ""},
        {Storage::kCreate, false, true, ""},
        {0, true, false, "old"},
        {33, true, false, "old"},
        {33, false, false, nullptr},
        {0x13, true, false, "old"},
        {0x21, true, false, "old"},
        {0x12 | 0x100, true, false, "old"},
        {0x10, true, false, "old"},
        {0x02, true, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.exists ? " existing" : ""));
        std::filesystem::remove(folder.file("f.bin"));
        if (c.exists) {
            folder.write("f.bin", "old");
        }
        int handle = -7;
        const int result = storage.open(folder.file("f.bin").c_str(), c.mode, &handle);
        EXPECT_EQ(result, c.opens ? 0 : 1);
        if (c.opens) {
            EXPECT_GT(handle, 0);
            EXPECT_EQ(storage.close(handle), 0);
        } else {
            EXPECT_EQ(handle, -7); // the out-parameter is left alone
        }
        EXPECT_EQ(std::filesystem::exists(folder.file("f.bin")), c.contentAfter != nullptr);
        if (c.contentAfter != nullptr) {
            EXPECT_EQ(contents("f.bin"), c.contentAfter);
        }
    }
    // No out-parameter, and a folder, are refused too.
    folder.write("f.bin", "old");
    EXPECT_EQ(storage.open(folder.file("f.bin").c_str(), Storage::kReadOnly, nullptr), 1);
    int handle = 0;
    EXPECT_EQ(storage.open(folder.path().c_str(), Storage::kReadOnly, &handle), 1);
    // So is a named pipe in a file's place (config.txt, say), in every mode: it would block
    // the open.
    const zeltest::Fifo pipe(folder.path() / "config.txt");
    ASSERT_TRUE(pipe.made());
    for (const int mode : {Storage::kReadOnly, Storage::kReadWrite, Storage::kCreate}) {
        EXPECT_EQ(storage.open(folder.file("config.txt").c_str(), mode, &handle), 1) << mode;
    }
}

TEST_F(StorageTest, ReadsAndWritesAreExact) {
    folder.write("four.bin", "abcd");
    const int handle = open("four.bin", Storage::kReadOnly);
    char buffer[16] = {};
    EXPECT_EQ(storage.read(handle, buffer, 10), 1); // only 4 bytes there
    EXPECT_EQ(storage.getSize(handle), 4);          // a short read doesn't spoil the handle
    EXPECT_EQ(storage.read(handle, buffer, 0), 0);
    EXPECT_EQ(storage.read(handle, nullptr, 0), 1);
    EXPECT_EQ(storage.read(handle, buffer, -1), 1);
    EXPECT_EQ(storage.write(handle, "x", 1), 1); // read only
    EXPECT_EQ(storage.close(handle), 0);
    EXPECT_EQ(contents("four.bin"), "abcd");

    // Read and write mixed on one handle, sizes seen before the file is closed.
    const int both = open("new.bin", Storage::kCreate);
    EXPECT_EQ(storage.write(both, "hello world", 11), 0);
    EXPECT_EQ(storage.getSize(both), 11);
    EXPECT_EQ(storage.write(both, nullptr, 1), 1);
    EXPECT_EQ(storage.read(both, buffer, 1), 1); // at the end
    EXPECT_EQ(storage.close(both), 0);
    const int again = open("new.bin", Storage::kReadWrite);
    EXPECT_EQ(storage.read(again, buffer, 6), 0);
    EXPECT_EQ(std::string(buffer, 6), "hello ");
    EXPECT_EQ(storage.write(again, "WORLD", 5), 0);
    EXPECT_EQ(storage.close(again), 0);
    EXPECT_EQ(contents("new.bin"), "hello WORLD");
}

TEST_F(StorageTest, GetSizeKeepsThePosition) {
    folder.write("twenty.bin", "0123456789abcdefghij");
    const int handle = open("twenty.bin", Storage::kReadOnly);
    char buffer[5];
    ASSERT_EQ(storage.read(handle, buffer, 5), 0);
    EXPECT_EQ(storage.getSize(handle), 20);
    ASSERT_EQ(storage.read(handle, buffer, 5), 0);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    storage.close(handle);
}

TEST_F(StorageTest, TwoThreadsOpenReadAndCloseAtOnce) {
    folder.write("shared.txt", "shared content");
    constexpr int kRounds = 300;
    std::vector<int> handles[2];
    int failures[2] = {0, 0};
    auto work = [&](int t) {
        for (int i = 0; i < kRounds; ++i) {
            int handle = 0;
            char buffer[14];
            if (storage.open(folder.file("shared.txt").c_str(), Storage::kReadOnly, &handle) != 0 ||
                storage.getSize(handle) != 14 || storage.read(handle, buffer, 14) != 0 ||
                storage.close(handle) != 0) {
                ++failures[t];
            }
            handles[t].push_back(handle);
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(failures[0] + failures[1], 0);
    std::set<int> distinct(handles[0].begin(), handles[0].end());
    distinct.insert(handles[1].begin(), handles[1].end());
    EXPECT_EQ(distinct.size(), 2u * kRounds);
    EXPECT_EQ(*distinct.rbegin(), 2 * kRounds);
}

// The XML reader steps over a UTF-8 character by the length its first byte announces, and used
// to step over the end of a text that ends inside one and read on. Bytes that end so are a
// parse error, and nothing after them is read: fresh heap memory in these tests holds '&' (see
// __asan_default_options below), so a reader that strays meets a character reference, whose
// comparison AddressSanitizer sees even though the system's XML library is not instrumented.
TEST(XmlFileTest, BytesEndingInsideAUtf8CharacterAreAnError) {
    const char* const endings[] = {
        "\xef\xbb\xbf<config>text\xd3",
        "\xef\xbb\xbf<config><s name=\"k\" value=\"ab\xd3",
        "\xef\xbb\xbf<config><!-- note \xd3",
        "\xef\xbb\xbf<config>&amp;\xf0",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><s name=\"k\" value=\"ab\xe2",
    };
    zeltest::TempDir folder;
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        TiXmlDocument document;
        EXPECT_EQ(Tarn::parseXml(document, ending), Tarn::XmlRead::Malformed);
        EXPECT_TRUE(document.Error());

        const std::string path = folder.write("config.txt", ending);
        EXPECT_EQ(loadXml(document, path), Tarn::XmlRead::Malformed);
    }
}

// The parser descends once per level of nesting: 40,000 levels (120 KB) overflowed its stack.
// A document nested deeper than the files need is refused before the parser sees it, whatever
// hides its depth from a simple count: a '>' or "/>" inside a quoted attribute value does not end
// a start tag, and the depth of a comment, a CDATA section or a declaration's text is none. Nor
// may anything the parser reads otherwise hide it: a '>' in a quoted value of the declaration
// that seemed to end it before a comment's start, a comment's start taken into a UTF-8
// character or a character reference, a zero byte taken into a UTF-8 character.
TEST(XmlFileTest, NestingDeeperThanTheLimitIsRefusedUnparsed) {
    const auto repeated = [](int times, const std::string& part) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += part;
        }
        return text;
    };
    const auto nested = [&repeated](int levels, const std::string& open,
                                    const std::string& inside = "") {
        return repeated(levels, open) + inside + repeated(levels, "</a>");
    };
    const int limit = Tarn::kMaxXmlDepth;
    struct Case {
        const char* what;
        std::string text;
        Tarn::XmlRead read;
    };
    const Case cases[] = {
        {"the files' own depth", "<r><g><i a=\"1\"/></g></r>", Tarn::XmlRead::Read},
        {"at the limit", nested(limit, "<a>"), Tarn::XmlRead::Read},
        {"one past it", nested(limit + 1, "<a>"), Tarn::XmlRead::TooDeep},
        {"40,000 levels", nested(40000, "<a>"), Tarn::XmlRead::TooDeep},
        {"40,000 levels never closed", repeated(40000, "<a>"), Tarn::XmlRead::TooDeep},
        {"quoted ends of tags", nested(limit + 1, "<a x='/>' y=\">\">"), Tarn::XmlRead::TooDeep},
        {"empty elements do not nest", "<r>" + repeated(200, "<e/>") + "</r>", Tarn::XmlRead::Read},
        {"markup in a comment and in CDATA",
         nested(limit, "<a>",
                "<!--" + repeated(10, "<b>") + "--><![CDATA[" + repeated(10, "<b>") + "]]>"),
         Tarn::XmlRead::Read},
        {"a zero byte ends the text", nested(limit, "<a>") + std::string(1, '\0') + "<b><b>",
         Tarn::XmlRead::Read},
        {"a '>' in a quoted value of the declaration",
         "<?xml version=\"><!--\" ?>" + nested(limit + 1, "<a>"), Tarn::XmlRead::TooDeep},
        {"a comment's start inside a UTF-8 character",
         "<?xml version=\"1.0\"?><r>\xe0<!--" + nested(limit, "<a>") + "--></r>",
         Tarn::XmlRead::TooDeep},
        {"a comment's start inside a character reference",
         "<r>&#<!--#5;" + nested(limit, "<a>") + "--></r>", Tarn::XmlRead::TooDeep},
        {"UTF-8 named through a character reference",
         "<?xml encoding=\"&#85;TF-8\"?><r>\xe0<!--" + nested(limit, "<a>") + "--></r>",
         Tarn::XmlRead::TooDeep},
        {"UTF-8 by an encoding of a lone '&', which names none",
         "<?xml encoding=\"&\"?><r>\xe0<!--" + nested(limit, "<a>") + "--></r>",
         Tarn::XmlRead::TooDeep},
        {"a zero byte inside a UTF-8 character ends the text",
         "<?xml version=\"1\"?><r a=\"\xf0" + std::string(1, '\0') + "xy\">" +
             nested(limit + 1, "<a>") + "</r>",
         Tarn::XmlRead::Malformed},
    };
    zeltest::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        EXPECT_EQ(Tarn::parseXml(document, c.text), c.read);
        EXPECT_EQ(document.Error(), c.read != Tarn::XmlRead::Read);
        const std::string path = folder.write("deep.xml", c.text);
        EXPECT_EQ(loadXml(document, path), c.read);
    }
    EXPECT_EQ(Tarn::xmlNestingDepth("<r><g><i/><i></i></g><g/></r>"), 3);
}

// A file of outside input holds at most what its kind may: a larger one is refused before it is
// read, its size asked of the open file, and the reason names the size; a size too large for
// the hooks to tell is refused as well, never read as a smaller one.
TEST(XmlFileTest, AFileLargerThanItsLimitIsRefusedUnread) {
    zeltest::TempDir folder;
    const std::string doc = "<config><s name=\"a\" value=\"1\"/></config>";
    const std::size_t limit = 1000;
    struct Case {
        std::uintmax_t size; // the document and zero bytes after it, sparse
        Tarn::HookedRead hooked;
        Tarn::XmlRead xml;
        std::string reason;
    };
    const Case cases[] = {
        {limit, Tarn::HookedRead::Read, Tarn::XmlRead::Read, ""},
        {limit + 1, Tarn::HookedRead::TooLarge, Tarn::XmlRead::TooLarge,
         "it holds 1001 bytes, more than the 1000 such a file may hold"},
        {(std::uintmax_t{1} << 32) + doc.size(), Tarn::HookedRead::TooLarge,
         Tarn::XmlRead::TooLarge, "it holds more than the 1000 bytes such a file may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = folder.write("config.txt", doc);
        std::filesystem::resize_file(path, c.size);
        std::string bytes;
        std::string reason;
        EXPECT_EQ(
            Tarn::readHookedFile(Tarn::standardXmlFileHooks(), path.c_str(), limit, bytes, reason),
            c.hooked);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(bytes.size(), c.hooked == Tarn::HookedRead::Read ? c.size : 0u);
        TiXmlDocument document;
        EXPECT_EQ(Tarn::loadXmlFile(document, path.c_str(), limit, reason), c.xml);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(document.RootElement() != nullptr, c.xml == Tarn::XmlRead::Read);
    }
}

} // namespace

// Fresh heap memory of the framework tests holds '&' instead of AddressSanitizer's usual filler.
extern "C" const char* __asan_default_options() {
    return "malloc_fill_byte=38";
}

namespace {

// The environment points the XML reader at its storage from init to destroy, and makes the
// persistence layer in the data folder.
class EnvironmentStorageTest : public testing::Test {
protected:
    EnvironmentStorageTest() { platform::setClock(&clock); }
    ~EnvironmentStorageTest() override { platform::setClock(nullptr); }

    zeltest::TempDir folder{true};
    zeltest::ScopedEnv home{"HOME", folder.path().c_str()};
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "data").c_str()};
    platform::ManualClock clock;
    zeltest::IdleGame game;
};

TEST_F(EnvironmentStorageTest, XmlHooksGoThroughTheStorageWhileTheEnvironmentLives) {
    folder.write("doc.xml", "<root><item/></root>");
    folder.write("data/Tarn/zelvane.dat",
                 std::string("10,fullscreen5,false,0.") + std::string(9, '\0'));
    Tarn::winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"),
                        nullptr);
    EXPECT_EQ(Tarn::env().getPersistenceLayer()->getValue("fullscreen"), "false");

    // Opening through the hooks takes storage handles, so the storage sees the files.
    const int handle = Tarn::storageOpen("doc.xml");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(Tarn::env().getStorage()->getSize(handle), 20);
    EXPECT_EQ(Tarn::storageSize(handle), 20);
    char buffer[20];
    EXPECT_EQ(Tarn::storageRead(handle, buffer, 20), 1);
    EXPECT_EQ(Tarn::storageRead(handle, buffer, 1), 0); // past the end
    EXPECT_EQ(Tarn::storageClose(handle), 0);
    EXPECT_EQ(Tarn::storageClose(handle), 1);
    EXPECT_EQ(Tarn::storageOpen("missing.xml"), 0);
    EXPECT_EQ(Tarn::storageOpen("."), 0);

    TiXmlDocument document;
    EXPECT_EQ(loadXml(document, "doc.xml"), Tarn::XmlRead::Read);
    EXPECT_EQ(loadXml(document, "missing.xml"), Tarn::XmlRead::Unopened);
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);

    Tarn::winEnv().destroy();
    EXPECT_EQ(Tarn::storageOpen("doc.xml"), 0); // no storage any more ...
    // ... and the reader no longer uses it.
    EXPECT_EQ(loadXml(document, "doc.xml"), Tarn::XmlRead::Read);
}

} // namespace
